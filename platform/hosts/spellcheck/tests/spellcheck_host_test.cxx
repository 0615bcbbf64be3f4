// The spellcheck program end to end: arguments, standard input and output, exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The two streams are kept apart so that a test can ask for a message on one and silence on the
// other. nStatus is -1 when the shell did not exit normally.
struct Result
{
    int nStatus;
    std::string aOut, aErr;
};

// Each test has its own folder for in, out and err, which every Run overwrites; Run hands back
// their contents, so earlier results stay usable.
class SpellcheckHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string aTemplate = (std::filesystem::temp_directory_path() / "spellcheck-XXXXXX").string();
        aDir = mkdtemp(aTemplate.data());
    }
    void TearDown() override { std::filesystem::remove_all(aDir); }

    static std::string Slurp(const std::string& rPath)
    {
        std::ifstream aIn(rPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
    }

    // Arguments are test-made and never hold a quote.
    Result Run(const std::string& rArgs, const std::string& rInput = "")
    {
        {
            // The inner block closes the stream, and so flushes it, before the shell opens the
            // file as standard input.
            std::ofstream aIn(aDir + "/in", std::ios::binary);
            aIn << rInput;
        }
        // rArgs reaches the shell as it is: it splits into several arguments, and a $(...) in it
        // is carried out.
        std::string aCmd = std::string("'") + SPELLCHECK_BIN + "' " + rArgs + " < '" + aDir + "/in' > '" +
                           aDir + "/out' 2> '" + aDir + "/err'";
        int nRaw = std::system(aCmd.c_str());
        return {WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : -1, Slurp(aDir + "/out"), Slurp(aDir + "/err")};
    }

    std::string aDir;
};

// The closing space lets a test append its options directly.
const std::string FIXTURES = std::string("--data '") + SPELLCHECK_FIXTURES + "' ";
const std::string DEBIAN = std::string("--data '") + SPELLCHECK_DEBIAN + "' ";
}

TEST_F(SpellcheckHost, SpellsAndHyphenatesFixtureWords)
{
    // The empty line is skipped without an answer, and a misspelt word is a result, not a failure,
    // so the status stays 0.
    Result r = Run(FIXTURES + "--lang en_US", "hello\nhelo\n\n[world]\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    EXPECT_NE(r.aOut.find("hello\t0\t\n"), std::string::npos) << r.aOut;
    EXPECT_NE(r.aOut.find("[world]\t0\t\n"), std::string::npos) << r.aOut;
    size_t nWrong = r.aOut.find("helo\t2\t");
    ASSERT_NE(nWrong, std::string::npos) << r.aOut;
    // "helo\t2\t" is 7 characters long, so the search starts at the suggestions. From the
    // beginning it would find the answer to the first line instead.
    EXPECT_NE(r.aOut.find("hello", nWrong + 7), std::string::npos) << r.aOut;

    r = Run(FIXTURES + "--lang 0x0409 --hyphenate", "banana\nzucker\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    // The expected text marks each possible break with '=', so "banana" has two and "zucker" one.
    EXPECT_EQ(r.aOut, "banana\tba=na=na\nzucker\tzuc=ker\n");
}

TEST_F(SpellcheckHost, UserDictionaryWordsChangeTheVerdict)
{
    // A folder of its own keeps in, out and err away from the dictionary scan.
    std::string aDic = "--dic '" + aDir + "/dics' ";
    std::filesystem::create_directories(aDir + "/dics");
    // No user.dic exists yet: the word is wrong and has no suggestions, hence nothing after the
    // last tab.
    EXPECT_EQ(Run(FIXTURES + aDic, "velkoffice\n").aOut, "velkoffice\t2\t\n");
    // The first --add finds no user.dic and creates it; the second one below finds it and must
    // keep the word already there.
    Result r = Run(FIXTURES + aDic + "--add velkoffice");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    EXPECT_EQ(Run(FIXTURES + aDic + "--add zebrafish").nStatus, 0);
    // Every Run is a new process, so the changed verdict can only come from the saved file.
    EXPECT_EQ(Run(FIXTURES + aDic, "velkoffice\n").aOut, "velkoffice\t0\t\n");
    r = Run(FIXTURES + aDic + "--list");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    EXPECT_NE(r.aOut.find("user.dic\tvelkoffice\n"), std::string::npos) << r.aOut;
    EXPECT_NE(r.aOut.find("user.dic\tzebrafish\n"), std::string::npos) << r.aOut;

    // The word on the command line is UTF-8 too, and comes back so.
    EXPECT_EQ(Run(FIXTURES + aDic + "--add Grüße").nStatus, 0);
    // The word is turned into Latin-1 for the dictionary and back into UTF-8 for the list, so this
    // covers both directions.
    EXPECT_NE(Run(FIXTURES + aDic + "--list").aOut.find("user.dic\tGrüße\n"), std::string::npos);
    EXPECT_EQ(Run(FIXTURES + aDic, "Grüße\n").aOut, "Grüße\t0\t\n");
    // The shell's printf turns the octal escapes into the single bytes 0xFC and 0xDF, which are ü
    // and ß in Latin-1 but not valid UTF-8. AddToUserDic refuses the word before it reaches the
    // dictionary.
    r = Run(FIXTURES + aDic + "--add \"$(printf 'Gr\\374\\337e')\"");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_NE(r.aErr.find("it is not UTF-8"), std::string::npos) << r.aErr;
}

TEST_F(SpellcheckHost, FailuresExitWithAClearMessage)
{
    struct Row
    {
        std::string aArgs;
        int nStatus;
        const char* pMessage;
    };
    // Status 2 is a usage error, found before the engine is loaded; status 1 comes from the
    // services or the files. The languages fail at three stages: "klingon" is neither a tag nor a
    // number, 0x1234 parses but is not supported, and fr_FR is accepted but cannot be opened from
    // the fixtures.
    const Row aRows[] = {
        {"--data '" + aDir + "' --lang en_US", 1, "cannot open language 0x0409"},
        {FIXTURES + "--lang fr_FR", 1, "cannot open language 0x040C"},
        {FIXTURES + "--lang 0x1234", 1, "not supported"},
        {FIXTURES + "--lang klingon", 2, "--lang wants"},
        {FIXTURES + "--list", 2, "need --dic"},
        {FIXTURES + "--dic '" + aDir + "/missing' --add word", 1, "cannot create"},
        {FIXTURES + "--bogus", 2, "unknown argument"},
        {FIXTURES + "--hyphenate --thesaurus", 2, "--hyphenate and --thesaurus go separately"},
        {FIXTURES + "--thesaurus --hyphenate", 2, "--hyphenate and --thesaurus go separately"},
        // An option that needs a value, given none or given the next option.
        {FIXTURES + "--lang", 2, "--lang wants"},
        {FIXTURES + "--dic --list", 2, "--dic wants a folder"},
        {"--data", 2, "--data wants a folder"},
        {FIXTURES + "--dic '" + aDir + "' --add", 2, "--add wants a word"},
        {FIXTURES + "--dic '" + aDir + "' --add --list", 2, "--add wants a word"},
    };
    for (const Row& r : aRows)
    {
        Result a = Run(r.aArgs, "hello\n");
        EXPECT_EQ(a.nStatus, r.nStatus) << r.aArgs;
        // Only a part is looked for, as engine error numbers or the usage text may follow it.
        EXPECT_NE(a.aErr.find(r.pMessage), std::string::npos) << r.aArgs << ": " << a.aErr;
        // Each of these runs ends before the loop over standard input, so "hello" is never
        // answered.
        EXPECT_EQ(a.aOut, "") << r.aArgs;
    }
}

TEST_F(SpellcheckHost, DebianEnglishAndGermanThroughTheWholeRoad)
{
    Result r = Run(DEBIAN + "--lang en_US", "house\nrecieve\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    EXPECT_NE(r.aOut.find("house\t0\t\n"), std::string::npos) << r.aOut;
    EXPECT_NE(r.aOut.find("recieve\t2\t"), std::string::npos) << r.aOut;
    // The input holds only the misspelt form, so a match must be a suggestion.
    EXPECT_NE(r.aOut.find("receive"), std::string::npos) << r.aOut;

    // UTF-8 in and out: the suggestions of "Strasse" hold the sharp s as UTF-8.
    r = Run(DEBIAN + "--lang de_DE", "Straße\nStrasse\nHauss\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    EXPECT_NE(r.aOut.find("Straße\t0\t\n"), std::string::npos) << r.aOut;
    // The correction follows the tab directly, so it has to be the first suggestion.
    EXPECT_NE(r.aOut.find("Strasse\t2\tStraße"), std::string::npos) << r.aOut;
    EXPECT_NE(r.aOut.find("Hauss\t2\t"), std::string::npos) << r.aOut;
    EXPECT_EQ(Run(DEBIAN + "--lang de_DE --hyphenate", "Straße\n").aOut, "Straße\tStra=ße\n");

    // A line that is no UTF-8, or holds a character outside the services' set, is answered
    // by its number on standard error; the lines around it are checked as ever.
    r = Run(DEBIAN + "--lang de_DE", "Haus\nStra\xDF" "e\nzł\n\xE2\x82\nMaß\n");
    // Two lines are not UTF-8, a lone Latin-1 byte and a three-byte sequence cut after two, and
    // one holds a character outside Latin-1. A single refused line is enough for status 1, and the
    // loop still goes on.
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.aOut, "Haus\t0\t\nMaß\t0\t\n");
    // The numbers count every input line, not just the checked ones.
    EXPECT_EQ(r.aErr, "spellcheck: line 2 is not UTF-8; it is not checked\n"
                      "spellcheck: line 3 holds \"ł\", which the linguistic services cannot take; it is not checked\n"
                      "spellcheck: line 4 is not UTF-8; it is not checked\n");

    r = Run(DEBIAN + "--lang de_DE --thesaurus", "Haus\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    // The ü shows that thesaurus output is turned back into UTF-8 as well.
    EXPECT_NE(r.aOut.find("Hütte"), std::string::npos) << r.aOut;

    r = Run(DEBIAN + "--lang en_US --thesaurus", "house\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    EXPECT_NE(r.aOut.find("house\thouse\t"), std::string::npos) << r.aOut;
    EXPECT_NE(r.aOut.find("home"), std::string::npos) << r.aOut;

    r = Run(DEBIAN + "--lang de_DE --hyphenate", "Silbentrennung\n");
    EXPECT_EQ(r.nStatus, 0) << r.aErr;
    // Just the start of the answer and one break mark are asked for, not the exact places of all
    // breaks. The input holds no '=', so the mark can only come from the hyphenation.
    EXPECT_NE(r.aOut.find("Silbentrennung\tSil"), std::string::npos) << r.aOut;
    EXPECT_NE(r.aOut.find('='), std::string::npos) << r.aOut;
}
