// Reading a folder through its information file, and keeping the file up to date.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tulk/stream.hxx>

#include "docbrowser.hxx"
#include "docconfig.hxx"
#include "docmgr.hxx"

namespace
{
const char aMagic[4] = {'Z', 'R', 'K', 'B'};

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

    // The status of the file. The pass runs in the folder, so the name alone finds the file
    // without walking the folder's whole path again.
    FileStat GetStat() const { return FileStat(DirEntry(aName)); }
};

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
        return;
    // A tree that leads back into itself through links is read once.
    struct stat aFolderStat;
    if (stat(".", &aFolderStat) != 0 ||
        !rVisited.insert({uint64_t(aFolderStat.st_dev), uint64_t(aFolderStat.st_ino)}).second)
    {
        aOldCwd.SetCWD();
        return;
    }

    // Every entry is the folder joined with the name, so one folder's rows share one spelling
    // of its path, whatever links lie on the way.
    const DirEntry aInfoPath = rFolder + DirEntry(rMgr.GetDirFileName());
    std::vector<Listed> aList;
    std::vector<String> aSubNames;
    // A pattern that names every entry lists the subfolders too: one listing serves both.
    bool bOneListing = bSubDirs && (aPattern == "*" || aPattern == "*.*");
    {
        std::optional<Dir> oDir(std::in_place, DirEntry(aPattern),
                                bOneListing ? FSYS_KIND_FILE | FSYS_KIND_DIR : FSYS_KIND_FILE);
        // A listing cut at its limit may lack entries of either kind: then each kind alone.
        if (bOneListing && oDir->Count() == 0xFFFF)
        {
            bOneListing = false;
            oDir.emplace(DirEntry(aPattern), FSYS_KIND_FILE);
        }
        const Dir& rDir = *oDir;
        aList.reserve(rDir.Count());
        for (uint16_t i = 0; i < rDir.Count(); i++)
        {
            String aName = rDir[i].GetName();
            if (rDir.GetKind(i) != FSYS_KIND_FILE)
            {
                aSubNames.push_back(std::move(aName));
                continue;
            }
            DirEntry aEntry = rFolder + DirEntry(aName);
            if (aEntry == aInfoPath)
                continue;
            aList.push_back({std::move(aName), std::move(aEntry)});
        }
    }
    // Names are unique in a folder, and Dir lists them in byte order: a record finds its entry
    // by a binary search.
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
        const DirEntry& rEntry = rListed.aEntry;
        FileStat aStat = rListed.GetStat();
        DocInfo* pInfo = rMgr.CreateDocInfo(rEntry);
        if (pInfo)
            pInfo->nSize = GetDocSize(aStat);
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
    bool bUnusable = false;
    bool bAllFromHost = false;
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
        FileStat aInfoStat(aInfoPath);
        QelFileStream aStream;
        aStream.SetBufferSize(uint16_t(aInfoStat.GetSize()));
        aStream.Open(aInfoName, STREAM_READWRITE);
        bool bHeaderRead = false;
        uint16_t nVersion = 0;
        if (!aStream.IsOpen())
            bUnusable = true;
        else
        {
            uint8_t aHead[5];
            uint8_t aVersion[2];
            if (aStream.Read(aHead, 5) != 5 || aStream.Read(aVersion, 2) != 2)
            {
                bUnusable = true;
                aStream.Close();
            }
            else
            {
                bHeaderRead = true;
                nVersion = uint16_t(aVersion[0] | (aVersion[1] << 8));
                if (std::memcmp(aHead, aMagic, sizeof(aMagic)) != 0)
                {
                    bUnusable = true;
                    aStream.Close();
                }
            }
        }
        if (bHeaderRead && (nVersion != DOC_FILE_VERSION || bUnusable))
        {
            bAllFromHost = true;
            AskHostForAll();
        }
        else if (bHeaderRead)
        {
            uint8_t aCharSet[4];
            aStream.Read(aCharSet, sizeof(aCharSet));
            DocRecord aRecord;
            while (aStream.Read(&aRecord, DOC_RECORD_SIZE) == DOC_RECORD_SIZE)
            {
                aRecord.CleanComment();
                Listed* pFound = FindName(aRecord.aName, DocRecord::TextLen(aRecord.aName, DocRecord::NAME_WIDTH));
                if (!pFound || pFound->bDone)
                {
                    bRewrite = true;
                    continue;
                }
                FileStat aDocStat = pFound->GetStat();
                if (aInfoStat.IsYounger(aDocStat))
                {
                    auto pInfo = std::make_unique<DocInfo>();
                    pInfo->aEntry = std::move(pFound->aEntry);
                    pInfo->nSize = aRecord.IsDocument() ? GetDocSize(aDocStat) : DOC_NOT_A_DOCUMENT;
                    aRecord.ReadInto(*pInfo);
                    aLocal.push_back(std::move(pInfo));
                    pFound->bDone = true;
                }
                else if (DocInfo* pInfo = rMgr.CreateDocInfo(pFound->aEntry))
                {
                    pInfo->aEntry = std::move(pFound->aEntry);
                    pInfo->nSize = GetDocSize(aDocStat);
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
                if (pInfo->IsDocument() && !bRewrite)
                {
                    aStream.Seek(STREAM_SEEK_TO_END);
                    WriteDirFileEntry(aStream, pInfo);
                }
            }
        }
        aStream.Close();
    }

    if ((bRewrite || (bAllFromHost && !bUnusable)) && !aLocal.empty())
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
                for (const auto& pInfo : aLocal)
                    WriteDirFileEntry(aOut, pInfo.get());
                aOut.Close();
                bWritten = !aOut.HasError();
            }
            if (!bWritten || std::rename(aTemp.c_str(), aInfoName.GetStr()) != 0)
                ::unlink(aTemp.c_str());
        }
    }

    if (aLocal.empty() && eKind == InfoFileKind::Regular && IsOurInfoFile(aInfoName))
        aInfoPath.Kill();

    for (auto& pInfo : aLocal)
        if (pInfo->IsDocument())
            aRows.push_back(std::move(pInfo));

    if (bSubDirs)
    {
        if (!bOneListing)
        {
            Dir aSubDirs(DirEntry("*"), FSYS_KIND_DIR);
            for (uint16_t i = 0; i < aSubDirs.Count(); i++)
                aSubNames.push_back(aSubDirs[i].GetName());
        }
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
