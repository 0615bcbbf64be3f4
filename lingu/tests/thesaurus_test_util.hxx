// Helpers of the thesaurus tests: a base on a data folder and the lists as plain texts.
#ifndef LINGU_TESTS_THESAURUS_TEST_UTIL_HXX
#define LINGU_TESTS_THESAURUS_TEST_UTIL_HXX

#include <lingu/lingubase.hxx>
#include <lingu/thesaurus.hxx>

#include <qel/app.hxx>
#include <qel/intl.hxx>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

constexpr uint16_t GERMAN = 0x0407;
constexpr uint16_t ENGLISH = 0x0409;

// Without VELK_SOURCE_DIR the paths are relative, so the tests then have to be started in the
// source folder.
inline std::string SourceDir()
{
    const char* p = std::getenv("VELK_SOURCE_DIR");
    return p ? p : ".";
}

inline Texts ToTexts(const QelStrings& rList)
{
    Texts a;
    for (uint16_t i = 0; i < rList.Count(); ++i)
        a.push_back(rList[i]->GetStr());
    return a;
}

class ThesaurusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        aApp.SetAppInternational(International(GERMAN));
        pBase = MakeBase(SourceDir() + "/lingu/tests/data/thesaurus");
    }

    static std::unique_ptr<LinguBase> MakeBase(const std::string& rData)
    {
        return std::make_unique<LinguBase>(DirEntry(rData.c_str()), DirEntry(rData.c_str()));
    }

    // The constructor reads the language from the base, so it is set first. The new object keeps a
    // plain pointer to the base and has to be gone before pBase is replaced or reset.
    std::unique_ptr<Thesaurus> Make(uint16_t nLanguage)
    {
        pBase->SetActualLanguage(nLanguage);
        return std::make_unique<Thesaurus>(pBase.get());
    }

    // Declared before pBase so that it is destroyed after it: members go in reverse order.
    Application aApp;
    std::unique_ptr<LinguBase> pBase;
};

#endif
