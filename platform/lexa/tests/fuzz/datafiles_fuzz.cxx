// The engine's data files lie in the suite's folders for anyone to edit: the spelling and
// hyphenation manifests, the thesaurus manifest and the thesaurus database it names. Opening a
// language or a thesaurus from any of them must fail cleanly or give a working one.
//
// Input: one byte choosing the file (bits 0-1) and the dialect (bits 2-4), then the file. A
// thesaurus database is its index text, a NUL byte, then its data text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzzdir.hxx"
#include "../lexa_test_util.hxx"
#include "../../thesaurus/tests/thesaurus_engine_session.hxx"

// libhyphen keeps some of the patterns it loads beyond their dictionary.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libhyphen.so\n";
}

namespace
{
void WriteFile(const std::string& rName, const uint8_t* pData, size_t nSize)
{
    FuzzWriteFile(FuzzDir() + "/" + rName, pData, nSize);
}

void UseLanguage(TestLanguage& rLanguage)
{
    if (rLanguage.nOpenResult != LEXA_DONE)
        return;
    for (const char* pWord : {"colour", "Haus"})
    {
        rLanguage.Verify(pWord);
        rLanguage.Hyphenate(pWord);
    }
    rLanguage.Verify("exampel");
    rLanguage.Alternatives();
}

void LookUp(ThesSession& rSession, const std::string& rWord)
{
    ThesLookUp aLookUp(rSession.pDb, rWord.c_str());
    if (aLookUp.nResult == RE_RESULT_FAIL)
        return;
    for (int i = 0; i < aLookUp.pList->nHeadwords && i < 4; ++i)
    {
        ThesLookUp aEntry(rSession.pDb, rWord.c_str());
        if (aEntry.nResult != RE_RESULT_FAIL && i < aEntry.pList->nHeadwords)
            aEntry.ParseSingle(i);
    }
}

// MyThes reads as many meanings as an entry line ("word|count") announces, however few lines
// follow, and takes time in proportion; the engine stays within the file's lines, but the
// library's own time for a count in the millions is no finding of ours.
bool CountsWithinLines(const std::string& rData)
{
    const size_t nLines = size_t(std::count(rData.begin(), rData.end(), '\n')) + 1;
    for (size_t nBar = rData.find('|'); nBar != std::string::npos; nBar = rData.find('|', nBar + 1))
    {
        size_t nCount = 0;
        for (size_t i = nBar + 1; i < rData.size() && rData[i] >= '0' && rData[i] <= '9'; ++i)
            if ((nCount = nCount * 10 + size_t(rData[i] - '0')) > nLines)
                return false;
    }
    return true;
}

// The words an index names, as far as it reads as one.
std::vector<std::string> IndexWords(const std::string& rIndex)
{
    std::vector<std::string> aWords;
    size_t nStart = 0;
    while (nStart < rIndex.size() && aWords.size() < 6)
    {
        size_t nEnd = rIndex.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = rIndex.size();
        const size_t nBar = rIndex.find('|', nStart);
        if (nBar < nEnd && nBar > nStart && nBar - nStart < 100)
            aWords.push_back(rIndex.substr(nStart, nBar - nStart));
        nStart = nEnd + 1;
    }
    return aWords;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& aDir = FuzzDir();
    // The dictionaries a manifest may name, beside it.
    for (const char* pFolder : {LEXA_TEST_DATA, LEXA_THES_DATA})
        for (const auto& rEntry : std::filesystem::directory_iterator(pFolder))
            std::filesystem::copy_file(rEntry.path(), aDir + "/" + rEntry.path().filename().string());
    const char aManifest[] = "0 thesaurus th_fuzz\n0 stems stems_fixture\n";
    WriteFile("fuzz_db.dat", reinterpret_cast<const uint8_t*>(aManifest), sizeof(aManifest) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1 || nSize > 16384)
        return 0;
    static const uint32_t aDialects[] = {0x80, 0x20, 0x40, 0x10, 0, 0xA0, 0xFFFF, 0x8000};
    const uint32_t nDialect = aDialects[(pData[0] >> 2) & 7];
    const uint8_t* pFile = pData + 1;
    const size_t nFile = nSize - 1;
    switch (pData[0] & 3)
    {
    case 0:
    {
        WriteFile("fuzz_spl.dat", pFile, nFile);
        TestLanguage aLanguage(FuzzDir(), "fuzz_spl.dat", "fx_hyp.dat", 0x10, nDialect);
        UseLanguage(aLanguage);
        break;
    }
    case 1:
    {
        WriteFile("fuzz_hyp.dat", pFile, nFile);
        TestLanguage aLanguage(FuzzDir(), "fx_spl.dat", "fuzz_hyp.dat", 0x10, nDialect);
        UseLanguage(aLanguage);
        break;
    }
    case 2:
    {
        WriteFile("fuzz_the.dat", pFile, nFile);
        ThesSession aSession(FuzzDir() + "/", "fuzz_the.dat", uint16_t(nDialect));
        if (aSession.nOpen != RE_RESULT_FAIL)
            for (const char* pWord : {"happy", "runs"})
                LookUp(aSession, pWord);
        break;
    }
    default:
    {
        size_t nSplit = 0;
        while (nSplit < nFile && pFile[nSplit] != 0)
            ++nSplit;
        const std::string aData(reinterpret_cast<const char*>(pFile) + std::min(nSplit + 1, nFile),
                                reinterpret_cast<const char*>(pFile) + nFile);
        if (!CountsWithinLines(aData))
            break;
        WriteFile("th_fuzz.idx", pFile, nSplit);
        WriteFile("th_fuzz.dat", pFile + nSplit + (nSplit < nFile), nFile - nSplit - (nSplit < nFile));
        ThesSession aSession(FuzzDir() + "/", "fuzz_db.dat", uint16_t(nDialect));
        if (aSession.nOpen == RE_RESULT_FAIL)
            break;
        for (const std::string& rWord : IndexWords(std::string(reinterpret_cast<const char*>(pFile), nSplit)))
            LookUp(aSession, rWord);
        LookUp(aSession, "runs");
        break;
    }
    }
    return 0;
}
