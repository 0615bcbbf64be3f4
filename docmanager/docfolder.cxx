// Reading a folder through its information file, and keeping the file up to date.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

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
    std::vector<DirEntry> aList;
    // Names are unique in a folder: a record finds its entry by name at once.
    std::unordered_map<std::string, size_t> aByName;
    {
        Dir aDir(DirEntry(aPattern), FSYS_KIND_FILE);
        for (uint16_t i = 0; i < aDir.Count(); i++)
        {
            String aName = aDir[i].GetName();
            DirEntry aEntry = rFolder + DirEntry(aName);
            if (aEntry == aInfoPath)
                continue;
            aByName.emplace(std::string(aName.GetStr(), aName.Len()), aList.size());
            aList.push_back(aEntry);
        }
    }
    std::vector<bool> aDone(aList.size(), false);
    std::vector<std::unique_ptr<DocInfo>> aLocal;

    auto AskHost = [&](size_t i) -> DocInfo* {
        const DirEntry& rEntry = aList[i];
        FileStat aStat(rEntry);
        DocInfo* pInfo = rMgr.CreateDocInfo(rEntry);
        if (pInfo)
        {
            pInfo->aEntry = rEntry;
            pInfo->nSize = GetDocSize(aStat);
        }
        else
        {
            pInfo = new DocInfo;
            pInfo->aEntry = rEntry;
            pInfo->nSize = DOC_NOT_A_DOCUMENT;
        }
        aLocal.emplace_back(pInfo);
        aDone[i] = true;
        return pInfo;
    };
    auto AskHostForAll = [&]() {
        for (size_t i = 0; i < aList.size(); i++)
            if (!aDone[i])
                AskHost(i);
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
                String aName = aRecord.GetName();
                auto itFound = aByName.find(std::string(aName.GetStr(), aName.Len()));
                size_t nFound = itFound == aByName.end() || aDone[itFound->second] ? aList.size() : itFound->second;
                if (nFound == aList.size())
                {
                    bRewrite = true;
                    continue;
                }
                const DirEntry& rEntry = aList[nFound];
                FileStat aDocStat(rEntry);
                if (aInfoStat.IsYounger(aDocStat))
                {
                    auto pInfo = std::make_unique<DocInfo>();
                    pInfo->aEntry = rEntry;
                    pInfo->nSize = aRecord.IsDocument() ? GetDocSize(aDocStat) : DOC_NOT_A_DOCUMENT;
                    aRecord.ReadInto(*pInfo);
                    aLocal.push_back(std::move(pInfo));
                    aDone[nFound] = true;
                }
                else if (DocInfo* pInfo = rMgr.CreateDocInfo(rEntry))
                {
                    pInfo->aEntry = rEntry;
                    pInfo->nSize = GetDocSize(aDocStat);
                    if (!bRewrite)
                    {
                        aStream.SeekRel(-int32_t(DOC_RECORD_SIZE));
                        WriteDirFileEntry(aStream, pInfo);
                    }
                    aLocal.emplace_back(pInfo);
                    aDone[nFound] = true;
                }
            }
            for (size_t i = 0; i < aList.size(); i++)
            {
                if (aDone[i])
                    continue;
                DocInfo* pInfo = AskHost(i);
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
        Dir aSubDirs(DirEntry("*"), FSYS_KIND_DIR);
        for (uint16_t i = 0; i < aSubDirs.Count(); i++)
        {
            String aName = aSubDirs[i].GetName();
            if (aName == "." || aName == "..")
                continue;
            DirEntry aSub = rFolder + DirEntry(aName);
            if (rConfig.IsExceptionPath(FullText(aSub)))
                continue;
            ReadFolder(aSub, true, rVisited);
        }
    }

    aOldCwd.SetCWD();
}
