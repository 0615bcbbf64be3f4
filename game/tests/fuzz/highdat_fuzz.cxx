// HIGH.DAT is read from the current folder, where anyone may have left anything: the table
// shown must come from it without a crash, and what the game writes back must read the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzdir.hxx"
#include "wobbest.hxx"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QEL_DISPLAY", "headless", 1);
    if (chdir(FuzzDir().c_str()) != 0)
        std::abort();
    return 0;
}

namespace
{
std::string ReadFile()
{
    std::string aData;
    if (FILE* pFile = std::fopen(WobBestListDlg::FILE_NAME, "rb"))
    {
        char aBuf[512];
        size_t n;
        while ((n = std::fread(aBuf, 1, sizeof(aBuf), pFile)) > 0)
            aData.append(aBuf, n);
        std::fclose(pFile);
    }
    return aData;
}

// The table as the dialog holds it, level by level.
std::string Table(const WobBestListDlg& rDlg)
{
    std::string aTable;
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
        for (int nRow = 0; nRow < 5; ++nRow)
        {
            const ScoreEntry& r = rDlg.GetEntry(nLevel, nRow);
            aTable.append(reinterpret_cast<const char*>(&r.score), sizeof(r.score));
            aTable.append(r.name, sizeof(r.name));
        }
    return aTable;
}
}

// One dialog for every run (making one is what costs); each run starts it from an empty table,
// as a first start does, and loads the input as the game's start would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 4 * WobBestListDlg::FILE_SIZE)
        return 0;
    static WobBestListDlg* pDlg = new WobBestListDlg(nullptr);
    WobBestListDlg& rDlg = *pDlg;
    rDlg.EmptyHighFile();
    FuzzWriteFile(WobBestListDlg::FILE_NAME, pData, nSize);
    rDlg.LoadData();
    for (int nLevel = 1; nLevel <= 3; ++nLevel)
    {
        for (int nRow = 0; nRow < 5; ++nRow)
        {
            const ScoreEntry& r = rDlg.GetEntry(nLevel, nRow);
            if (r.score > 9999 || r.name[8] != 0)
                std::abort();
        }
        rDlg.ShowScoreData();
        rDlg.CmdHigherLevel(nullptr);
    }
    rDlg.CmdLowerLevel(nullptr);

    // What the game writes back reads as the same table.
    const std::string aLoaded = Table(rDlg);
    rDlg.SaveScoreData();
    const std::string aSaved = ReadFile();
    if (aSaved.size() != size_t(WobBestListDlg::FILE_SIZE))
        std::abort();
    rDlg.EmptyHighFile();
    FuzzWriteFile(WobBestListDlg::FILE_NAME, reinterpret_cast<const uint8_t*>(aSaved.data()), aSaved.size());
    rDlg.LoadData();
    if (Table(rDlg) != aLoaded)
        std::abort();
    return 0;
}
