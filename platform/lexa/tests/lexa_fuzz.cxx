// Arbitrary words through the engine's entries: verify, alternatives, hyphenation and the user
// lists, on the fixture dictionaries (UTF-8 and ISO-8859-1, with replacement patterns).
//
// An input is a script of steps, one a line: a byte choosing the entry, then its word. Each
// input starts from a new, empty user list, so that runs don't grow a list for the next ones.
#include <cstdint>
#include <memory>
#include <string>

#include "lexa_test_util.hxx"

// libhyphen keeps some of the patterns it loads beyond their dictionary.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libhyphen.so\n";
}

namespace
{
void RunStep(uint8_t nStep, const std::string& rWord, TestLanguage& rEnglish, TestLanguage& rGerman,
             TestUserList& rList)
{
    TestLanguage& rLanguage = (nStep & 0x80) ? rGerman : rEnglish;
    switch (nStep & 0x07)
    {
    case 0:
        rLanguage.Verify(rWord);
        break;
    case 1:
        rLanguage.Verify(rWord);
        rLanguage.Alternatives();
        break;
    case 2:
        rLanguage.Hyphenate(rWord);
        break;
    case 3:
        rList.Add(rWord, (nStep & 0x40) != 0);
        break;
    case 4:
        rList.Delete(rWord);
        break;
    case 5:
        rList.List();
        break;
    default:
    {
        char aBuf[1024] = {};
        rWord.copy(aBuf, 500);
        HyphMarks aMarks;
        IPstrip(aBuf, &aMarks, '=');
        IPinsert(aBuf, &aMarks, '=');
        break;
    }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static TestLanguage* pEnglish = new TestLanguage(LEXA_TEST_DATA, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    static TestLanguage* pGerman = new TestLanguage(LEXA_TEST_DATA, "fx_spl.dat", "fx_hyp.dat", 6, 0x40);
    if (nSize < 1 || nSize > 8192)
        return 0;
    auto pList = std::make_unique<TestUserList>();
    pEnglish->aActive[0] = pGerman->aActive[0] = pList->pBlock.get();
    size_t nLine = 0;
    for (int nSteps = 0; nLine < nSize && nSteps < 64; ++nSteps)
    {
        size_t nEnd = nLine;
        while (nEnd < nSize && pData[nEnd] != '\n')
            ++nEnd;
        if (nEnd > nLine)
        {
            std::string aWord(reinterpret_cast<const char*>(pData) + nLine + 1, nEnd - nLine - 1);
            aWord.resize(aWord.find('\0') == std::string::npos ? aWord.size() : aWord.find('\0'));
            RunStep(pData[nLine], aWord, *pEnglish, *pGerman, *pList);
        }
        nLine = nEnd + 1;
    }
    pEnglish->aActive[0] = pGerman->aActive[0] = nullptr;
    return 0;
}
