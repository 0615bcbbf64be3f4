// Helpers shared by the tests that run the real engine on fixture data.
#ifndef LINGU_TESTS_LINGU_TEST_UTIL_HXX
#define LINGU_TESTS_LINGU_TEST_UTIL_HXX

#include <lexa/lexa.hxx>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A folder of its own for one test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        std::string aTemplate = (std::filesystem::temp_directory_path() / "lingu-XXXXXX").string();
        std::vector<char> aBuf(aTemplate.begin(), aTemplate.end());
        aBuf.push_back(0);
        aPath = mkdtemp(aBuf.data());
    }
    ~TempFolder() { std::filesystem::remove_all(aPath); }
    std::string File(const std::string& rName) const { return aPath + "/" + rName; }
    std::string aPath;
};

inline std::string ReadFile(const std::string& rPath)
{
    std::ifstream aIn(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& rPath, const std::string& rBytes)
{
    std::ofstream aOut(rPath, std::ios::binary);
    aOut << rBytes;
}

// A record of a dictionary file: 16-bit little-endian length and the bytes.
inline std::string Record(const std::string& rBytes)
{
    std::string a;
    a += char(rBytes.size() & 0xFF);
    a += char(rBytes.size() >> 8);
    return a + rBytes;
}

inline std::string DicHeaderBytes(uint16_t nLanguage, uint8_t nNegative)
{
    return Record("WBTXG2") + char(nLanguage & 0xFF) + char(nLanguage >> 8) + char(nNegative);
}

// The ICspl calls recorded since the last Clear.
inline std::vector<LexaJournalEntry> JournalCalls(const char* pEntry = "ICspl")
{
    std::vector<LexaJournalEntry> aCalls;
    for (uint32_t n = 0; n < LexaJournalCount(); ++n)
    {
        auto p = std::make_unique<LexaJournalEntry>();
        if (LexaJournalGet(n, p.get()) && std::string(p->aEntry) == pEntry)
            aCalls.push_back(*p);
    }
    return aCalls;
}

#endif
