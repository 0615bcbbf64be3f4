// Reading a folder through its information file, and keeping the file up to date.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <tulk/stream.hxx>
#include <tulk/wildcard.hxx>

#include "docbrowser.hxx"
#include "docconfig.hxx"
#include "docmgr.hxx"

namespace
{
const char aMagic[4] = {'Z', 'R', 'K', 'B'};
// As many records as 32-bit stream positions reach.
constexpr uint32_t DOC_MAX_RECORDS = (0xFFFFFFFFu - DOC_HEADER_SIZE) / DOC_RECORD_SIZE;

String FullText(const DirEntry& rEntry)
{
    return rEntry.GetFull(FSYS_STYLE_HOST, false, 0xFFF9);
}

// What lies at the information file's path, links not followed.
enum class InfoFileKind
{
    Absent,
    Regular,
    Other       // a link, a folder, a device: never read, written or deleted
};

InfoFileKind GetInfoFileKind(const String& rPath, mode_t& rMode)
{
    struct stat aStat;
    if (lstat(rPath.GetStr(), &aStat) != 0)
        return InfoFileKind::Absent;
    rMode = aStat.st_mode & 07777;
    return S_ISREG(aStat.st_mode) ? InfoFileKind::Regular : InfoFileKind::Other;
}

// A regular file that begins with the magic: one this manager wrote.
bool IsOurInfoFile(const String& rPath)
{
    int nFd = ::open(rPath.GetStr(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0)
        return false;
    struct stat aStat;
    char aHead[4];
    bool bOurs = fstat(nFd, &aStat) == 0 && S_ISREG(aStat.st_mode) &&
                 ::read(nFd, aHead, sizeof(aHead)) == ssize_t(sizeof(aHead)) &&
                 std::memcmp(aHead, aMagic, sizeof(aMagic)) == 0;
    ::close(nFd);
    return bOurs;
}

// Byte order of names, as Dir lists them.
int CompareName(const String& rName, const char* pOther, uint16_t nOtherLen)
{
    uint16_t nLen = rName.Len();
    int n = std::memcmp(rName.GetStr(), pOther, nLen < nOtherLen ? nLen : nOtherLen);
    if (n != 0)
        return n;
    return nLen < nOtherLen ? -1 : (nLen > nOtherLen ? 1 : 0);
}

// One file of the folder's listing.
struct Listed
{
    String aName;
    DirEntry aEntry;
    bool bDone = false;      // taken care of: its info is in the local list
};

int64_t Nanoseconds(const struct timespec& rTime)
{
    return int64_t(rTime.tv_sec) * 1000000000 + rTime.tv_nsec;
}

// A document's status as the pass needs it. Writing the descriptive attributes moves only the
// change time, so a record is current only while it is younger than both times.
struct DocStatus
{
    uint64_t nSize = 0;
    int64_t nLastChange = 0;

    // The pass runs in the folder, so the name alone finds the file without walking the
    // folder's whole path again.
    explicit DocStatus(const String& rName)
    {
        struct stat aStat;
        if (stat(rName.GetStr(), &aStat) != 0)
            return;
        nSize = S_ISREG(aStat.st_mode) ? uint64_t(aStat.st_size) : 0;
        nLastChange = std::max(Nanoseconds(aStat.st_mtim), Nanoseconds(aStat.st_ctim));
    }
    uint32_t GetDocSize() const
    {
        return nSize >= DOC_NOT_A_DOCUMENT ? DOC_NOT_A_DOCUMENT - 1 : uint32_t(nSize);
    }
};

// The modification time of the information file, links not followed; -1 when absent.
int64_t InfoFileModified(const String& rPath)
{
    struct stat aStat;
    return lstat(rPath.GetStr(), &aStat) == 0 ? Nanoseconds(aStat.st_mtim) : -1;
}

// The kind of an entry as the listing reports it, else from its status (links followed).
DirEntryKind ListedKind(const struct dirent& rEntry)
{
    switch (rEntry.d_type)
    {
    case DT_REG: return FSYS_KIND_FILE;
    case DT_DIR: return FSYS_KIND_DIR;
    case DT_CHR: case DT_BLK: case DT_FIFO: case DT_SOCK: return FSYS_KIND_DEV;
    default: break;
    }
    struct stat aStat;
    if (stat(rEntry.d_name, &aStat) != 0)
        return FSYS_KIND_NONE;
    if (S_ISREG(aStat.st_mode))
        return FSYS_KIND_FILE;
    return S_ISDIR(aStat.st_mode) ? FSYS_KIND_DIR : FSYS_KIND_DEV;
}

// The files of the current folder that match the pattern and, on request, all its subfolders,
// each in byte order of names. The folder's own listing, not Dir's, so that no number of
// files is too many. False when the folder can't be read.
bool ListFolder(const String& rPattern, bool bSubDirs, std::vector<String>& rFiles, std::vector<String>& rSubs)
{
    // "*.*" names every entry, dotted or not, as in Dir.
    WildCard aMatcher(rPattern == "*.*" ? String("*") : rPattern);
    DIR* pDir = opendir(".");
    if (!pDir)
        return false;
    while (struct dirent* pEntry = readdir(pDir))
    {
        String aName(pEntry->d_name);
        bool bMatches = aMatcher.Matches(aName);
        if (!bMatches && !bSubDirs)
            continue;
        DirEntryKind nKind = ListedKind(*pEntry);
        if (nKind == FSYS_KIND_FILE && bMatches)
            rFiles.push_back(std::move(aName));
        else if (nKind == FSYS_KIND_DIR && bSubDirs)
            rSubs.push_back(std::move(aName));
    }
    closedir(pDir);
    auto ByteOrder = [](const String& a, const String& b) {
        return CompareName(a, b.GetStr(), b.Len()) < 0;
    };
    std::sort(rFiles.begin(), rFiles.end(), ByteOrder);
    std::sort(rSubs.begin(), rSubs.end(), ByteOrder);
    return true;
}

void WriteHeader(QelStream& rStream)
{
    uint8_t aHeader[DOC_HEADER_SIZE];
    std::memcpy(aHeader, aMagic, 4);
    aHeader[4] = 0;
    aHeader[5] = uint8_t(DOC_FILE_VERSION & 0xFF);
    aHeader[6] = uint8_t(DOC_FILE_VERSION >> 8);
    uint32_t nCharSet = GetSystemCharSet();
    for (int i = 0; i < 4; i++)
        aHeader[7 + i] = uint8_t(nCharSet >> (8 * i));
    rStream.Write(aHeader, sizeof(aHeader));
}
}

void DocBrowser::WriteDirFileEntry(QelFileStream& rStream, const DocInfo* pInfo)
{
    if (pInfo->aEntry.GetName().Len() > DocRecord::NAME_WIDTH)
        return;
    DocRecord aRecord(*pInfo);
    rStream.Write(&aRecord, DOC_RECORD_SIZE);
}

void DocBrowser::ReadWriteDocInfos(const DirEntry& rFolder, unsigned char bSubDirs)
{
    VisitedFolders aVisited;
    ReadFolder(rFolder, bSubDirs != 0, aVisited);
}

void DocBrowser::ReadFolder(const DirEntry& rFolder, bool bSubDirs, VisitedFolders& rVisited)
{
    DocManager& rMgr = *GetMgr();
    ImplDocConfig& rConfig = *rMgr.GetDocConfig();
    String aPattern = rConfig.GetWork().aFilterFiles;
    if (aPattern.Len() == 0)
        aPattern = String("*");

    DirEntry aOldCwd(FSYS_FLAG_CURRENT);
    aOldCwd.ToAbs();
    // Listing the wrong folder would cache into, or delete from, a folder never asked for.
    if (!rFolder.SetCWD())
    {
        aUnreadFolders.push_back(FullText(rFolder));
        return;
    }
    // A tree that leads back into itself through links is read once.
    struct stat aFolderStat;
    if (stat(".", &aFolderStat) != 0 ||
        !rVisited.insert({uint64_t(aFolderStat.st_dev), uint64_t(aFolderStat.st_ino)}).second)
    {
        aOldCwd.SetCWD();
        return;
    }
    std::vector<String> aFileNames;
    std::vector<String> aSubNames;
    // A folder that can't be listed is not empty: its information file stays as it is.
    if (!ListFolder(aPattern, bSubDirs, aFileNames, aSubNames))
    {
        aUnreadFolders.push_back(FullText(rFolder));
        aOldCwd.SetCWD();
        return;
    }
    nReadFolders++;

    // Every entry is the folder joined with the name, so one folder's rows share one spelling
    // of its path, whatever links lie on the way.
    const String& rInfoFileName = rMgr.GetDirFileName();
    const DirEntry aInfoPath = rFolder + DirEntry(rInfoFileName);
    std::vector<Listed> aList;
    aList.reserve(aFileNames.size());
    for (String& rName : aFileNames)
    {
        if (rName == rInfoFileName)
            continue;
        DirEntry aEntry = rFolder + DirEntry(rName);
        aList.push_back({std::move(rName), std::move(aEntry)});
    }
    aFileNames.clear();
    // Names are unique in a folder and listed in byte order: a record finds its entry by a
    // binary search.
    auto FindName = [&](const char* pName, uint16_t nLen) -> Listed* {
        auto it = std::partition_point(aList.begin(), aList.end(), [&](const Listed& rListed) {
            return CompareName(rListed.aName, pName, nLen) < 0;
        });
        if (it == aList.end() || CompareName(it->aName, pName, nLen) != 0)
            return nullptr;
        return &*it;
    };
    std::vector<std::unique_ptr<DocInfo>> aLocal;

    // A listed entry that has been taken care of is needed no more: its entry moves into the info.
    auto AskHost = [&](Listed& rListed) -> DocInfo* {
        DocStatus aStatus(rListed.aName);
        DocInfo* pInfo = rMgr.CreateDocInfo(rListed.aEntry);
        if (pInfo)
            pInfo->nSize = aStatus.GetDocSize();
        else
        {
            pInfo = new DocInfo;
            pInfo->nSize = DOC_NOT_A_DOCUMENT;
        }
        pInfo->aEntry = std::move(rListed.aEntry);
        aLocal.emplace_back(pInfo);
        rListed.bDone = true;
        return pInfo;
    };
    auto AskHostForAll = [&]() {
        for (Listed& rListed : aList)
            if (!rListed.bDone)
                AskHost(rListed);
    };

    bool bRewrite = false;
    bool bAllFromHost = false;
    // A file we may not write (a read-only medium, another user's file) caches nothing and is
    // never deleted.
    bool bReadOnly = false;
    const String aInfoName = FullText(aInfoPath);
    mode_t nInfoMode = 0;
    InfoFileKind eKind = GetInfoFileKind(aInfoName, nInfoMode);
    if (eKind == InfoFileKind::Other)
    {
        // Not a file of ours to read or write through: list from the host, touch nothing.
        AskHostForAll();
    }
    else if (eKind == InfoFileKind::Absent)
    {
        AskHostForAll();
        bRewrite = true;
    }
    else
    {
        const int64_t nInfoModified = InfoFileModified(aInfoName);
        QelFileStream aStream;
        aStream.SetBufferSize(uint16_t(FileStat(aInfoPath).GetSize()));
        aStream.Open(aInfoName, STREAM_READWRITE);
        uint8_t aHead[7];
        uint32_t nHeadRead = aStream.IsOpen() ? aStream.Read(aHead, sizeof(aHead)) : 0;
        bool bOurMagic = nHeadRead >= sizeof(aMagic) && std::memcmp(aHead, aMagic, sizeof(aMagic)) == 0;
        uint32_t nRecords = 0;
        if (!aStream.IsOpen())
        {
            bReadOnly = true;
            AskHostForAll();
        }
        else if (!bOurMagic)
        {
            // Someone else's file of that name, whatever its length: left as it is.
            AskHostForAll();
        }
        else if (nHeadRead < sizeof(aHead) || uint16_t(aHead[5] | (aHead[6] << 8)) != DOC_FILE_VERSION)
        {
            // Ours, cut short or of another version: read from the host and written anew.
            bAllFromHost = true;
            AskHostForAll();
        }
        else
        {
            uint8_t aCharSet[4];
            aStream.Read(aCharSet, sizeof(aCharSet));
            DocRecord aRecord;
            while (aStream.Read(&aRecord, DOC_RECORD_SIZE) == DOC_RECORD_SIZE)
            {
                nRecords++;
                aRecord.CleanComment();
                Listed* pFound = FindName(aRecord.aName, DocRecord::TextLen(aRecord.aName, DocRecord::NAME_WIDTH));
                if (!pFound || pFound->bDone)
                {
                    bRewrite = true;
                    continue;
                }
                DocStatus aDocStatus(pFound->aName);
                if (nInfoModified > aDocStatus.nLastChange)
                {
                    auto pInfo = std::make_unique<DocInfo>();
                    pInfo->aEntry = std::move(pFound->aEntry);
                    pInfo->nSize = aRecord.IsDocument() ? aDocStatus.GetDocSize() : DOC_NOT_A_DOCUMENT;
                    aRecord.ReadInto(*pInfo);
                    aLocal.push_back(std::move(pInfo));
                    pFound->bDone = true;
                }
                else if (DocInfo* pInfo = rMgr.CreateDocInfo(pFound->aEntry))
                {
                    pInfo->aEntry = std::move(pFound->aEntry);
                    pInfo->nSize = aDocStatus.GetDocSize();
                    if (!bRewrite)
                    {
                        aStream.SeekRel(-int32_t(DOC_RECORD_SIZE));
                        WriteDirFileEntry(aStream, pInfo);
                    }
                    aLocal.emplace_back(pInfo);
                    pFound->bDone = true;
                }
            }
            for (Listed& rListed : aList)
            {
                if (rListed.bDone)
                    continue;
                DocInfo* pInfo = AskHost(rListed);
                if (pInfo->IsDocument() && !bRewrite && nRecords < DOC_MAX_RECORDS)
                {
                    aStream.Seek(STREAM_SEEK_TO_END);
                    WriteDirFileEntry(aStream, pInfo);
                    nRecords++;
                }
            }
        }
        aStream.Close();
    }

    if ((bRewrite || bAllFromHost) && !aLocal.empty())
    {
        // Written beside the old file and renamed over it: a link of that name is replaced,
        // never followed, and a failed write leaves the old file.
        std::string aTemp = std::string(aInfoName.GetStr()) + ".XXXXXX";
        int nFd = mkstemp(aTemp.data());
        if (nFd >= 0)
        {
            if (eKind != InfoFileKind::Regular)
            {
                mode_t nMask = umask(0);
                umask(nMask);
                nInfoMode = 0666 & ~nMask;
            }
            fchmod(nFd, nInfoMode);
            ::close(nFd);
            QelFileStream aOut;
            bool bWritten = false;
            if (aOut.Open(String(aTemp.c_str()), STREAM_WRITE))
            {
                WriteHeader(aOut);
                // The rest of a folder too big for the file is asked from the host each pass.
                uint32_t nRecords = 0;
                for (const auto& pInfo : aLocal)
                {
                    if (nRecords == DOC_MAX_RECORDS)
                        break;
                    if (pInfo->aEntry.GetName().Len() <= DocRecord::NAME_WIDTH)
                    {
                        WriteDirFileEntry(aOut, pInfo.get());
                        nRecords++;
                    }
                }
                aOut.Close();
                bWritten = !aOut.HasError();
            }
            if (!bWritten || std::rename(aTemp.c_str(), aInfoName.GetStr()) != 0)
                ::unlink(aTemp.c_str());
        }
    }

    if (aLocal.empty() && eKind == InfoFileKind::Regular && !bReadOnly && IsOurInfoFile(aInfoName))
        aInfoPath.Kill();

    for (auto& pInfo : aLocal)
        if (pInfo->IsDocument())
            aRows.push_back(std::move(pInfo));

    if (bSubDirs)
    {
        for (const String& rName : aSubNames)
        {
            if (rName == "." || rName == "..")
                continue;
            DirEntry aSub = rFolder + DirEntry(rName);
            if (rConfig.IsExceptionPath(FullText(aSub)))
                continue;
            ReadFolder(aSub, true, rVisited);
        }
    }

    aOldCwd.SetCWD();
}
