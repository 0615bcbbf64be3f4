// Arbitrary words through the engine's entries: verify, alternatives, hyphenation and the user
// lists, on the fixture dictionaries (UTF-8 and ISO-8859-1, with replacement patterns).
#include <cstdint>
#include <string>

#include "lexa_test_util.hxx"

// libhyphen keeps some of the patterns it loads beyond their dictionary.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libhyphen.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static TestLanguage* pEnglish = new TestLanguage(LEXA_TEST_DATA, "fx_spl.dat", "fx_hyp.dat", 0x10, 0x80);
    static TestLanguage* pGerman = new TestLanguage(LEXA_TEST_DATA, "fx_spl.dat", "fx_hyp.dat", 6, 0x40);
    static TestUserList* pList = new TestUserList;
    if (nSize < 1)
        return 0;
    std::string aWord(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    aWord.resize(aWord.find('\0') == std::string::npos ? aWord.size() : aWord.find('\0'));
    TestLanguage& rLanguage = (pData[0] & 0x80) ? *pGerman : *pEnglish;
    rLanguage.aActive[0] = pList->pBlock.get();

    switch (pData[0] & 0x07)
    {
    case 0:
        rLanguage.Verify(aWord);
        break;
    case 1:
        rLanguage.Verify(aWord);
        rLanguage.Alternatives();
        break;
    case 2:
        rLanguage.Hyphenate(aWord);
        break;
    case 3:
        pList->Add(aWord, (pData[0] & 0x40) != 0);
        break;
    case 4:
        pList->Delete(aWord);
        break;
    case 5:
        pList->List();
        break;
    default:
    {
        char aBuf[1024] = {};
        aWord.copy(aBuf, 500);
        HyphMarks aMarks;
        IPstrip(aBuf, &aMarks, '=');
        IPinsert(aBuf, &aMarks, '=');
        break;
    }
    }
    return 0;
}
