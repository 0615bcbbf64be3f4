/*
 * Keeps paths as normalized text and runs POSIX file operations on them. The public constructors
 * and operator+ bring paths into one form, which the comparisons and the splitting into parent,
 * name and extension rely on. Operations that answer an FSysError translate errno through
 * ErrnoToFSys. CopyTo moves data first and metadata after it, and MoveTo falls back on CopyTo when
 * a rename would cross file systems. FileStat takes a snapshot of one entry and converts its time
 * to local time on first request.
 */
#include <tulk/fsys.hxx>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
    // Whether the path is already in the form Normalize gives: no empty part (beside the root's
    // leading "/") and no "." part; with bNoParent also no ".." part. One pass, no copies: most
    // paths joined and looked at are of this form.
    bool IsNormal(const String& rPath, bool bNoParent)
    {
        const char* p = rPath.GetStr();
        const uint16_t nLen = rPath.Len();
        // The empty path is not normal, since Normalize turns it into ".".
        if (nLen == 0)
            return false;
        if (nLen == 1 && (p[0] == '/' || p[0] == '.'))
            return !bNoParent || p[0] == '/';
        uint16_t nStart = p[0] == '/' ? 1 : 0;
        // Runs one step past the last character so that the final part is checked as well. For
        // "a/" the step i = 2 finds an empty part and answers false; for "/a//b" the empty part
        // shows at i = 3.
        for (uint16_t i = nStart; i <= nLen; ++i)
        {
            if (i < nLen && p[i] != '/')
                continue;
            uint16_t nPart = i - nStart;
            if (nPart == 0 || (nPart == 1 && p[nStart] == '.'))
                return false;
            if (bNoParent && nPart == 2 && p[nStart] == '.' && p[nStart + 1] == '.')
                return false;
            nStart = i + 1;
        }
        return true;
    }

    // Doubled and trailing "/" and "." parts go; ".." stays.
    String Normalize(const String& rPath)
    {
        if (IsNormal(rPath, false))
            return rPath;
        // The leading "/" yields an empty token that the loop drops, so it is remembered here and
        // put back at the end: "/a//./b/" becomes "/a/b".
        bool bAbs = rPath.Len() && rPath.GetChar(0) == '/';
        String aResult;
        uint16_t nCount = rPath.GetTokenCount('/');
        for (uint16_t i = 0; i < nCount; ++i)
        {
            String aPart = rPath.GetToken(i, '/');
            if (aPart.Len() == 0 || aPart == ".")
                continue;
            if (aResult.Len())
                aResult += '/';
            aResult += aPart;
        }
        if (bAbs)
            return String("/") + aResult;
        // A relative path with nothing left, such as "" or "./", names the current folder.
        return aResult.Len() ? aResult : String(".");
    }

    // Resolves ".." by name in an absolute path.
    String Resolve(const String& rAbs)
    {
        if (rAbs.GetChar(0) == '/' && IsNormal(rAbs, true))
            return rAbs;
        std::vector<String> aParts;
        uint16_t nCount = rAbs.GetTokenCount('/');
        for (uint16_t i = 0; i < nCount; ++i)
        {
            String aPart = rAbs.GetToken(i, '/');
            if (aPart.Len() == 0 || aPart == ".")
                continue;
            if (aPart == "..")
            {
                // ".." at the root stays at the root: "/a/../../b" pushes a, pops it, ignores the
                // second ".." and gives "/b".
                if (!aParts.empty())
                    aParts.pop_back();
                continue;
            }
            aParts.push_back(aPart);
        }
        String aResult;
        for (const String& r : aParts)
            aResult += String("/") + r;
        return aResult.Len() ? aResult : String("/");
    }

    FSysError ErrnoToFSys(int nErrno)
    {
        switch (nErrno)
        {
            case 0: return FSYS_ERR_OK;
            case ENOENT: return FSYS_ERR_NOTEXISTS;
            case EEXIST: return FSYS_ERR_ALREADYEXISTS;
            case EACCES:
            case EPERM:
            case EROFS:
            case EBUSY:
            case ETXTBSY: return FSYS_ERR_ACCESSDENIED;
            case ENOTDIR: return FSYS_ERR_NOTADIRECTORY;
            case EISDIR: return FSYS_ERR_NOTAFILE;
            case ENOTEMPTY: return FSYS_ERR_NOTEMPTY;
            case ENOSPC:
            case EDQUOT: return FSYS_ERR_VOLUMEFULL;
            case ENAMETOOLONG:
            case EINVAL: return FSYS_ERR_INVALIDNAME;
            default: return FSYS_ERR_UNKNOWN;
        }
    }

    // Inode numbers are unique only within one device, so both must match. This recognizes hard
    // links, which a comparison of names would miss.
    bool SameFile(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    // Copies the open file nIn into nOut; answers 0 or an errno value.
    int CopyData(int nIn, int nOut)
    {
        std::vector<char> aBuf(65536);
        for (;;)
        {
            ssize_t n = read(nIn, aBuf.data(), aBuf.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return 0;
            ssize_t nDone = 0;
            // A write may take only part of the buffer; the rest is offered again from nDone on.
            while (nDone < n)
            {
                ssize_t w = write(nOut, aBuf.data() + nDone, static_cast<size_t>(n - nDone));
                if (w < 0 && errno == EINTR)
                    continue;
                // A write that answers 0 sets no errno, so EIO stands in to keep the result from
                // reading as success.
                if (w <= 0)
                    return w < 0 ? errno : EIO;
                nDone += w;
            }
        }
    }

    // The extended attributes of nIn onto nOut; answers 0 or an errno value. The user.*
    // attributes hold what the file is about (title, topic, keywords): a copy without them
    // is no copy. Those of other name spaces (security labels, ACLs) are taken along where the
    // file system and the process's rights let them, as cp does, and are not missed otherwise.
    int CopyAttributes(int nIn, int nOut)
    {
        ssize_t nNames = flistxattr(nIn, nullptr, 0);
        // A file system without extended attributes has none to copy, which counts as success.
        if (nNames < 0)
            return errno == ENOTSUP ? 0 : errno;
        // The extra byte keeps the size above 0: a call with size 0 would only ask for the length
        // again. aValue below gets one for the same reason, as an attribute may be empty.
        std::vector<char> aNames(static_cast<size_t>(nNames) + 1);
        nNames = flistxattr(nIn, aNames.data(), aNames.size());
        if (nNames < 0)
            return errno;
        std::vector<char> aValue;
        // The names lie back to back, each ended by a zero byte. With "user.a" and "user.b" the
        // list is 14 bytes long and i takes the values 0 and 7.
        for (ssize_t i = 0; i < nNames; i += static_cast<ssize_t>(std::strlen(aNames.data() + i)) + 1)
        {
            const char* pName = aNames.data() + i;
            const bool bUser = std::strncmp(pName, "user.", 5) == 0;
            ssize_t nSize = fgetxattr(nIn, pName, nullptr, 0);
            if (nSize >= 0)
            {
                aValue.resize(static_cast<size_t>(nSize) + 1);
                nSize = fgetxattr(nIn, pName, aValue.data(), aValue.size());
            }
            if (nSize < 0 || fsetxattr(nOut, pName, aValue.data(), static_cast<size_t>(nSize), 0) != 0)
            {
                // errno still belongs to the get or set call that failed, as nothing was called
                // since.
                if (bUser)
                    return errno;
            }
        }
        return 0;
    }

    bool GiveOwner(int nFd, const struct stat& rSrc)
    {
        // Tries owner and group together, then the group alone; a user id of -1 leaves the owner
        // unchanged.
        return fchown(nFd, rSrc.st_uid, rSrc.st_gid) == 0 || fchown(nFd, static_cast<uid_t>(-1), rSrc.st_gid) == 0;
    }

    // What cp -p keeps beside the contents: attributes, mode, owner where the process may set
    // it, and the times; the times last, since the rest would not change them but writing would.
    int CopyMetadata(int nIn, int nOut, const struct stat& rSrc)
    {
        if (int nErr = CopyAttributes(nIn, nOut))
            return nErr;
        // Only root may give a file away; the copy is then the copier's own.
        GiveOwner(nOut, rSrc);
        // Comes after the change of owner, which can clear the set-user-ID and set-group-ID bits.
        // The mask drops the file type from st_mode.
        if (fchmod(nOut, rSrc.st_mode & 07777) != 0)
            return errno;
        const struct timespec aTimes[2] = {rSrc.st_atim, rSrc.st_mtim};
        if (futimens(nOut, aTimes) != 0)
            return errno;
        return 0;
    }
}

// The three texts are already in the form Normalize gives; any other flag means the current
// folder.
DirEntry::DirEntry(DirEntryFlag nFlag)
{
    switch (nFlag)
    {
        case FSYS_FLAG_ABSROOT: maPath = "/"; break;
        case FSYS_FLAG_PARENT: maPath = ".."; break;
        default: maPath = "."; break;
    }
}

DirEntry::DirEntry(const String& rPath, FSysPathStyle) : maPath(Normalize(rPath)) {}

DirEntry::DirEntry(const char* pPath) : maPath(Normalize(String(pPath))) {}

DirEntry::~DirEntry() = default;

// aName is joined without Normalize, so it has to be a single normal part. A child of "." gets the
// bare name, "a" and not "./a", because that is the normal form and operator== compares text.
DirEntry DirEntry::MakeChild(const DirEntry& rFolder, String aName)
{
    DirEntry aEntry;
    if (rFolder.maPath == ".")
        aEntry.maPath = std::move(aName);
    else if (rFolder.maPath == "/")
        aEntry.maPath = String("/") + aName;
    else
        aEntry.maPath = rFolder.maPath + "/" + aName;
    return aEntry;
}

// Looks at the whole path: "../.." is FSYS_FLAG_NORMAL, not FSYS_FLAG_PARENT.
DirEntryFlag DirEntry::GetFlag() const
{
    if (maPath == "/")
        return FSYS_FLAG_ABSROOT;
    if (maPath == ".")
        return FSYS_FLAG_CURRENT;
    if (maPath == "..")
        return FSYS_FLAG_PARENT;
    return FSYS_FLAG_NORMAL;
}

bool DirEntry::IsAbs() const
{
    return maPath.Len() && maPath.GetChar(0) == '/';
}

bool DirEntry::ToAbs()
{
    if (IsAbs())
    {
        maPath = Resolve(maPath);
        return true;
    }
    // getcwd allocates the buffer itself here, so it must be freed. When it fails, maPath stays as
    // it was.
    char* pCwd = getcwd(nullptr, 0);
    if (!pCwd)
        return false;
    String aCwd(pCwd);
    std::free(pCwd);
    // In the folder "/home/u" the path "../x" becomes "/home/x".
    maPath = Resolve(aCwd + "/" + maPath);
    return true;
}

String DirEntry::GetName(FSysPathStyle) const
{
    // The root is its own name; cutting after its slash would leave an empty text.
    if (maPath == "/")
        return maPath;
    uint16_t nSlash = maPath.SearchBackward('/');
    return nSlash == STRING_NOTFOUND ? maPath : maPath.Copy(nSlash + 1);
}

// Cuts at the last separator, so "a.tar.gz" has the base "a.tar" and the extension "gz". A
// separator in first place starts no extension: ".profile" is all base, and GetExtension answers
// the empty text for it.
String DirEntry::GetBase(char cSep) const
{
    String aName = GetName();
    uint16_t nDot = aName.SearchBackward(cSep);
    if (nDot == STRING_NOTFOUND || nDot == 0)
        return aName;
    return aName.Copy(0, nDot);
}

String DirEntry::GetExtension(char cSep) const
{
    String aName = GetName();
    uint16_t nDot = aName.SearchBackward(cSep);
    if (nDot == STRING_NOTFOUND || nDot == 0)
        return String();
    return aName.Copy(nDot + 1);
}

DirEntry DirEntry::GetPath() const
{
    if (maPath == "/")
        return *this;
    // The parent of a path ending in ".." lies one level further up, "../..". Cutting off the last
    // part would lead back down instead.
    if (GetName() == "..")
        return *this + DirEntry(FSYS_FLAG_PARENT);
    uint16_t nSlash = maPath.SearchBackward('/');
    if (nSlash == STRING_NOTFOUND)
        return DirEntry(FSYS_FLAG_CURRENT);
    // "/a" has its only slash at 0, and cutting there would leave an empty path instead of the
    // root.
    if (nSlash == 0)
        return DirEntry(FSYS_FLAG_ABSROOT);
    DirEntry aParent;
    aParent.maPath = maPath.Copy(0, nSlash);
    return aParent;
}

String DirEntry::GetFull(FSysPathStyle, bool bWithDelimiter, uint16_t nMaxChars) const
{
    String aFull = maPath;
    // The delimiter is added before the length limit is applied, so it is the first thing a tight
    // nMaxChars cuts off. The root already ends in one and gets no second.
    if (bWithDelimiter && aFull.GetChar(aFull.Len() - 1) != '/')
        aFull += '/';
    if (aFull.Len() > nMaxChars)
        aFull.Erase(nMaxChars);
    return aFull;
}

// Replaces the last part: "a/b" with "c" gives "a/c". An absolute rName takes the place of the
// whole path, because operator+ answers an absolute right side unchanged.
void DirEntry::SetName(const String& rName, FSysPathStyle)
{
    DirEntry aParent = GetPath();
    if (GetFlag() == FSYS_FLAG_CURRENT)
        aParent = DirEntry(FSYS_FLAG_CURRENT);
    *this = aParent + DirEntry(rName);
}

String DirEntry::GetAccessDelimiter(FSysPathStyle)
{
    return String("/");
}

DirEntry DirEntry::operator+(const DirEntry& r) const
{
    if (r.IsAbs() || GetFlag() == FSYS_FLAG_CURRENT)
        return r;
    if (r.GetFlag() == FSYS_FLAG_CURRENT)
        return *this;
    String aJoined(maPath);
    if (maPath != "/")
        aJoined += '/';
    aJoined += r.maPath;
    DirEntry aResult;
    // ".." parts survive the join: "a" + "../b" is "a/../b", and only ToAbs resolves them.
    aResult.maPath = IsNormal(aJoined, false) ? std::move(aJoined) : Normalize(aJoined);
    return aResult;
}

DirEntry& DirEntry::operator+=(const DirEntry& r)
{
    *this = *this + r;
    return *this;
}

// Compares text without asking the file system. "./a" equals "a" after normalizing, but "a/../b"
// differs from "b", and a relative path differs from its absolute form.
bool DirEntry::operator==(const DirEntry& r) const
{
    return maPath == r.maPath;
}

bool DirEntry::Exists() const
{
    struct stat aStat;
    // lstat doesn't follow a link, so a link whose target is missing still exists.
    return lstat(maPath.GetStr(), &aStat) == 0;
}

// The current folder belongs to the whole process, so this changes what every relative DirEntry
// refers to.
bool DirEntry::SetCWD(bool) const
{
    return chdir(maPath.GetStr()) == 0;
}

bool DirEntry::MakeDir(bool) const
{
    // Grows the path part by part and makes each folder on the way: "/a/b" tries "/a", then
    // "/a/b". Folders made before a failure stay.
    String aSoFar = IsAbs() ? String("/") : String();
    uint16_t nCount = maPath.GetTokenCount('/');
    for (uint16_t i = 0; i < nCount; ++i)
    {
        String aPart = maPath.GetToken(i, '/');
        if (aPart.Len() == 0)
            continue;
        if (aSoFar.Len() && aSoFar.GetChar(aSoFar.Len() - 1) != '/')
            aSoFar += '/';
        aSoFar += aPart;
        if (mkdir(aSoFar.GetStr(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST was accepted above, but what exists may be a plain file, so the result is checked
    // once more at the end.
    struct stat aStat;
    return stat(maPath.GetStr(), &aStat) == 0 && S_ISDIR(aStat.st_mode);
}

FSysError DirEntry::Kill(FSysAction) const
{
    struct stat aStat;
    // lstat makes a link count as itself: unlink removes the link, also when it names a folder. A
    // folder has to be empty, or FSYS_ERR_NOTEMPTY comes back.
    if (lstat(maPath.GetStr(), &aStat) != 0)
        return ErrnoToFSys(errno);
    int n = S_ISDIR(aStat.st_mode) ? rmdir(maPath.GetStr()) : unlink(maPath.GetStr());
    return n == 0 ? FSYS_ERR_OK : ErrnoToFSys(errno);
}

FSysError DirEntry::CopyTo(const DirEntry& rDest, FSysAction nActions) const
{
    // Not blocking, or a FIFO would wait for a writer before it could be refused.
    int nIn = open(maPath.GetStr(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // ENXIO is what opening a socket answers, so it is reported as the wrong kind of file.
    if (nIn < 0)
        return errno == ENXIO ? FSYS_ERR_NOTAFILE : ErrnoToFSys(errno);
    struct stat aSrc;
    // Setting the flags to O_RDONLY clears O_NONBLOCK, which was needed for the open alone.
    if (fstat(nIn, &aSrc) != 0 || !S_ISREG(aSrc.st_mode) || fcntl(nIn, F_SETFL, O_RDONLY) != 0)
    {
        close(nIn);
        return FSYS_ERR_NOTAFILE;
    }
    struct stat aDst;
    // stat follows links, so a destination that is a link to the source is also found to be the
    // same file.
    bool bDestExists = stat(rDest.maPath.GetStr(), &aDst) == 0;
    if (bDestExists && SameFile(aSrc, aDst))
    {
        close(nIn);
        return FSYS_ERR_SAMEFILE;
    }
    bool bReplace = (nActions & FSYS_ACTION_REPLACE) != 0;
    if (!bReplace)
    {
        struct stat aLink;
        // lstat finds a link with a missing target too, which the stat above reports as absent.
        if (lstat(rDest.maPath.GetStr(), &aLink) == 0)
        {
            close(nIn);
            return FSYS_ERR_ALREADYEXISTS;
        }
    }

    // Replacing goes through a temporary file renamed over the old one, so a failed copy never
    // destroys it; a new file is made exclusively, so nothing that appeared meanwhile is hit.
    String aTarget = rDest.maPath;
    String aWrite = aTarget;
    int nOut;
    if (bReplace)
    {
        // The temporary file lies in the destination's own folder because rename can't cross file
        // systems.
        std::string aTemplate = std::string(rDest.GetPath().maPath.GetStr()) + "/.tulkcopyXXXXXX";
        // mkostemp writes the chosen name into aTemplate and makes the file readable and writable
        // for its owner alone; CopyMetadata sets the final mode.
        nOut = mkostemp(aTemplate.data(), O_CLOEXEC);
        aWrite = String(aTemplate.c_str());
    }
    else
        nOut = open(aTarget.GetStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, aSrc.st_mode & 07777);
    if (nOut < 0)
    {
        // Saved first, since close may overwrite errno.
        int nErr = errno;
        close(nIn);
        return ErrnoToFSys(nErr);
    }
    int nErr = CopyData(nIn, nOut);
    if (!nErr)
        nErr = CopyMetadata(nIn, nOut, aSrc);
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!nErr && fsync(nOut) != 0)
        nErr = errno;
    if (close(nOut) != 0 && !nErr)
        nErr = errno;
    close(nIn);
    if (!nErr && bReplace && rename(aWrite.GetStr(), aTarget.GetStr()) != 0)
        nErr = errno;
    if (nErr)
    {
        // aWrite was made by this call in either case, by mkostemp or by O_EXCL, so no file that
        // was there before is removed.
        unlink(aWrite.GetStr());
        return ErrnoToFSys(nErr);
    }
    return FSYS_ERR_OK;
}

FSysError DirEntry::MoveTo(const DirEntry& rDest, FSysAction nActions) const
{
    struct stat aSrc;
    // lstat on both sides: a link is moved as a link, and a link at the destination counts as
    // existing.
    if (lstat(maPath.GetStr(), &aSrc) != 0)
        return ErrnoToFSys(errno);
    struct stat aDst;
    bool bReplace = (nActions & FSYS_ACTION_REPLACE) != 0;
    if (lstat(rDest.maPath.GetStr(), &aDst) == 0)
    {
        // Two hard links to one file stop here as well; rename would report success and leave both
        // names in place.
        if (SameFile(aSrc, aDst))
            return FSYS_ERR_SAMEFILE;
        if (!bReplace)
            return FSYS_ERR_ALREADYEXISTS;
    }
    int n;
    if (bReplace)
        n = rename(maPath.GetStr(), rDest.maPath.GetStr());
    else
    {
        // Lets the kernel refuse an existing destination in the same step as the rename, so a file
        // that appears after the lstat above isn't overwritten.
        n = renameat2(AT_FDCWD, maPath.GetStr(), AT_FDCWD, rDest.maPath.GetStr(), RENAME_NOREPLACE);
        if (n != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            // The file system cannot refuse atomically; the check above has to do.
            n = rename(maPath.GetStr(), rDest.maPath.GetStr());
        }
    }
    if (n == 0)
        return FSYS_ERR_OK;
    if (errno != EXDEV)
        return ErrnoToFSys(errno);

    // Another file system: copy, then delete the source; never leave two copies behind. A
    // source that cannot be deleted is found out before the copy can replace anything.
    if (!S_ISREG(aSrc.st_mode))
        return FSYS_ERR_NOTAFILE;
    // Deleting a name needs write and search rights on its folder, not on the file itself.
    if (access(GetPath().maPath.GetStr(), W_OK | X_OK) != 0)
        return ErrnoToFSys(errno);
    FSysError nErr = CopyTo(rDest, FSYS_ACTION_COPYFILE | (nActions & FSYS_ACTION_REPLACE));
    if (nErr != FSYS_ERR_OK)
        return nErr;
    if (unlink(maPath.GetStr()) != 0)
    {
        // Kept before the copy is removed, as the second unlink may change errno.
        int nUnlinkErr = errno;
        unlink(rDest.maPath.GetStr());
        return ErrnoToFSys(nUnlinkErr);
    }
    return FSYS_ERR_OK;
}

// Zeros are passed explicitly because the default Date and Time would read the clock.
FileStat::FileStat() : maDateModified(0u), maTimeModified(int32_t(0)) {}

FileStat::FileStat(const DirEntry& rEntry) : FileStat()
{
    Update(rEntry);
}

FileStat::~FileStat() = default;

bool FileStat::Update(const DirEntry& rEntry)
{
    struct stat aStat;
    if (stat(rEntry.maPath.GetStr(), &aStat) != 0)
    {
        // Every field is reset so that nothing from an earlier successful Update remains.
        mnError = ErrnoToFSys(errno);
        mnKind = FSYS_KIND_NONE;
        mnSize = 0;
        mnModSec = mnModNsec = 0;
        mbLocalDue = false;
        maDateModified = Date(0u);
        maTimeModified = Time(int32_t(0));
        return false;
    }
    mnError = FSYS_ERR_OK;
    if (S_ISREG(aStat.st_mode))
        mnKind = FSYS_KIND_FILE;
    else if (S_ISDIR(aStat.st_mode))
        mnKind = FSYS_KIND_DIR;
    else
        mnKind = FSYS_KIND_DEV;
    // Sizes above 32 bits stop at the maximum: a 5 GiB file reports 0xFFFFFFFF.
    mnSize = aStat.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(aStat.st_size);
    mnModSec = aStat.st_mtim.tv_sec;
    mnModNsec = aStat.st_mtim.tv_nsec;
    mbLocalDue = true;
    return true;
}

// The local date and time are worked out only when asked for: most statuses are taken for a
// size or a comparison, and the time zone conversion costs more than the status itself.
void FileStat::MakeLocal() const
{
    // Runs from const getters and writes members, so threads sharing one FileStat have to lock
    // even for reading the date.
    mbLocalDue = false;
    struct tm aTm;
    time_t nSec = static_cast<time_t>(mnModSec);
    localtime_r(&nSec, &aTm);
    // tm counts months from 0 and years from 1900: for 5 March 2024 it holds 5, 2 and 124.
    maDateModified = Date(static_cast<uint16_t>(aTm.tm_mday), static_cast<uint16_t>(aTm.tm_mon + 1),
                          static_cast<uint16_t>(aTm.tm_year + 1900));
    // Nanoseconds become hundredths, rounded down: 987654321 gives 98.
    maTimeModified = Time(static_cast<uint32_t>(aTm.tm_hour), static_cast<uint32_t>(aTm.tm_min),
                          static_cast<uint32_t>(aTm.tm_sec), static_cast<uint32_t>(mnModNsec / 10000000));
}

const Date& FileStat::DateModified() const
{
    // Whichever getter is called first converts both date and time; the flag then spares the other
    // one the work.
    if (mbLocalDue)
        MakeLocal();
    return maDateModified;
}

const Time& FileStat::TimeModified() const
{
    if (mbLocalDue)
        MakeLocal();
    return maTimeModified;
}

bool FileStat::IsYounger(const FileStat& rOther) const
{
    // Compares the raw time stamps, so a change to or from summer time can't reverse the order.
    // Equal stamps answer false, and a failed status counts as time 0.
    if (mnModSec != rOther.mnModSec)
        return mnModSec > rOther.mnModSec;
    return mnModNsec > rOther.mnModNsec;
}
