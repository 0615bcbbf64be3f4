#include <tulk/filereplace.hxx>

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // As many links as the kernel follows in one path.
    constexpr int MAX_LINKS = 40;

    std::string FolderOf(const std::string& rPath)
    {
        const size_t nSlash = rPath.rfind('/');
        if (nSlash == std::string::npos)
            return ".";
        return nSlash == 0 ? "/" : rPath.substr(0, nSlash);
    }

    std::string NameOf(const std::string& rPath)
    {
        const size_t nSlash = rPath.rfind('/');
        return nSlash == std::string::npos ? rPath : rPath.substr(nSlash + 1);
    }

    // Follows links in the last part of the path, so that the rename replaces the file a link
    // names and not the link. Answers 0 or an errno value; a missing file is no error.
    int FollowLinks(const std::string& rPath, std::string& rTarget)
    {
        rTarget = rPath;
        for (int i = 0; i < MAX_LINKS; ++i)
        {
            struct stat aStat;
            if (lstat(rTarget.c_str(), &aStat) != 0)
                return errno == ENOENT ? 0 : errno;
            if (!S_ISLNK(aStat.st_mode))
                return 0;
            std::string aLink(PATH_MAX, '\0');
            const ssize_t n = readlink(rTarget.c_str(), aLink.data(), aLink.size());
            if (n < 0)
                return errno;
            if (static_cast<size_t>(n) >= aLink.size())
                return ENAMETOOLONG;
            aLink.resize(static_cast<size_t>(n));
            if (aLink.empty())
                return ENOENT;
            rTarget = aLink[0] == '/' ? aLink : FolderOf(rTarget) + "/" + aLink;
        }
        return ELOOP;
    }

    std::string RandomSuffix()
    {
        static const char aChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        unsigned char aBytes[8] = {};
        if (getrandom(aBytes, sizeof(aBytes), 0) != static_cast<ssize_t>(sizeof(aBytes)))
        {
            const unsigned long n = static_cast<unsigned long>(getpid()) ^ static_cast<unsigned long>(time(nullptr));
            for (size_t i = 0; i < sizeof(aBytes); ++i)
                aBytes[i] = static_cast<unsigned char>(n >> (i * 5));
        }
        std::string a;
        for (unsigned char c : aBytes)
            a += aChars[c % (sizeof(aChars) - 1)];
        return a;
    }

    // Only root may give a file away; a member of the file's group may still keep the group.
    bool TakeOwner(int nFd, uid_t nUid, gid_t nGid)
    {
        struct stat aOwn;
        if (fstat(nFd, &aOwn) != 0)
            return false;
        if (aOwn.st_uid == nUid && aOwn.st_gid == nGid)
            return true;
        return fchown(nFd, nUid, nGid) == 0 || fchown(nFd, static_cast<uid_t>(-1), nGid) == 0;
    }

    void SyncFolder(const std::string& rFolder)
    {
        const int nFd = open(rFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (nFd < 0)
            return;
        fsync(nFd);
        close(nFd);
    }
}

FileReplacer::FileReplacer(const String& rPath) : maPath(rPath) {}

FileReplacer::~FileReplacer()
{
    Discard();
}

ErrCode FileReplacer::Begin()
{
    Discard();
    if (maPath.Len() == 0)
        return STREAM_ERROR_FILENOTFOUND;
    std::string aTarget;
    if (const int nErr = FollowLinks(maPath.GetStr(), aTarget))
        return StreamErrorOf(nErr, STREAM_ERROR_WRITE);
    maTarget = String(aTarget.c_str());

    struct stat aStat;
    mbTargetExists = stat(aTarget.c_str(), &aStat) == 0;
    if (mbTargetExists)
    {
        if (S_ISDIR(aStat.st_mode))
            return STREAM_ERROR_ISDIRECTORY;
        if (!S_ISREG(aStat.st_mode))
            return STREAM_ERROR_NOTAFILE;
        // Renaming could replace a file the user may not write: writing it in place could not.
        if (access(aTarget.c_str(), W_OK) != 0)
            return StreamErrorOf(errno, STREAM_ERROR_WRITE);
        mnMode = aStat.st_mode & 07777;
        mnUid = aStat.st_uid;
        mnGid = aStat.st_gid;
    }
    else if (errno != ENOENT)
        return StreamErrorOf(errno, STREAM_ERROR_WRITE);

    // Hidden, so that a folder listing in between shows no stray file. An existing file's
    // contents are never readable by others through the temporary file before its mode is set.
    const std::string aBase = FolderOf(aTarget) + "/." + NameOf(aTarget) + ".";
    for (int nTry = 0; nTry < 100; ++nTry)
    {
        const std::string aTemp = aBase + RandomSuffix();
        const int nFd = open(aTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                             mbTargetExists ? 0600 : 0666);
        if (nFd >= 0)
        {
            mnFd = nFd;
            maTemp = String(aTemp.c_str());
            return ERRCODE_NONE;
        }
        if (errno != EEXIST)
            return StreamErrorOf(errno, STREAM_ERROR_WRITE);
    }
    return STREAM_ERROR_GENERAL;
}

ErrCode FileReplacer::Commit()
{
    if (mnFd < 0)
        return STREAM_ERROR_NOTOPEN;
    int nErr = 0;
    if (mbTargetExists)
    {
        // A file the process may not give back keeps the process's owner or group.
        TakeOwner(mnFd, mnUid, mnGid);
        // After fchown, which clears the set-id bits.
        if (fchmod(mnFd, mnMode) != 0)
            nErr = errno;
    }
    if (!nErr && fsync(mnFd) != 0)
        nErr = errno;
    if (close(mnFd) != 0 && !nErr)
        nErr = errno;
    mnFd = -1;
    if (!nErr && rename(maTemp.GetStr(), maTarget.GetStr()) != 0)
        nErr = errno;
    if (nErr)
    {
        unlink(maTemp.GetStr());
        maTemp = String();
        return nErr == EPERM || nErr == EACCES || nErr == EROFS ? STREAM_ERROR_ACCESSDENIED : STREAM_ERROR_WRITE;
    }
    maTemp = String();
    SyncFolder(FolderOf(maTarget.GetStr()));
    return ERRCODE_NONE;
}

void FileReplacer::Discard()
{
    if (mnFd >= 0)
    {
        close(mnFd);
        mnFd = -1;
    }
    if (maTemp.Len())
    {
        unlink(maTemp.GetStr());
        maTemp = String();
    }
}

QelReplaceStream::QelReplaceStream(const String& rFileName) : maReplacer(rFileName)
{
    const ErrCode nErr = maReplacer.Begin();
    if (nErr != ERRCODE_NONE)
    {
        SetError(nErr);
        return;
    }
    OpenDescriptor(maReplacer.GetFd(), rFileName, STREAM_WRITE);
}

QelReplaceStream::~QelReplaceStream()
{
    Close();
}

bool QelReplaceStream::Commit()
{
    if (!IsOpen())
    {
        if (!HasError())
            SetError(STREAM_ERROR_NOTOPEN);
        return false;
    }
    Flush();
    Close();
    if (HasError())
    {
        maReplacer.Discard();
        return false;
    }
    const ErrCode nErr = maReplacer.Commit();
    if (nErr != ERRCODE_NONE)
    {
        SetError(nErr);
        return false;
    }
    return true;
}
