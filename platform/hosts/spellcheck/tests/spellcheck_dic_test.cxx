// spellcheck with a user dictionary it must not lose: a full disk, a FIFO in its place, more
// words than the engine takes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// A file that cannot be opened reads as an empty string, so a lost dictionary shows up as a
// difference in the comparisons below.
std::string ReadFile(const std::string& rPath)
{
    std::ifstream aIn(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

// A length byte, a zero byte, then the text: "velkoffice" becomes 10, 0 and its ten letters, 12
// bytes in all. One length byte limits the text to 255 characters.
std::string Record(const std::string& r)
{
    return std::string(1, char(r.size())) + '\0' + r;
}

// A dictionary file of n words.
std::string Dictionary(int n)
{
    // The length 3 keeps the closing zero byte, which a plain literal would lose.
    std::string a = Record("WBTXG2") + std::string("\x09\x04\x00", 3);
    for (int i = 0; i < n; ++i)
        a += Record(std::string(1, 'w').append(std::to_string(i)));
    return a;
}

class SpellcheckDic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string aTemplate = (std::filesystem::temp_directory_path() / "spellcheck-dic-XXXXXX").string();
        aDir = mkdtemp(aTemplate.data());
    }
    void TearDown() override { std::filesystem::remove_all(aDir); }

    // Exit status (124: it had to be stopped) and the error output. rLimit runs first in the
    // shell, e.g. a file size limit; the input is one word.
    std::pair<int, std::string> Run(const std::string& rArgs, const std::string& rLimit = "")
    {
        // Both files lie beside aDir, not in it: the program scans that folder for dictionaries,
        // and a test counts its entries. The process id keeps test programs running at the same
        // time apart.
        const std::string aIn = aDir + "/../in." + std::to_string(getpid());
        std::ofstream(aIn) << "hello\n";
        // rLimit ends in a semicolon and runs in the same shell, so timeout and the program
        // inherit what it sets.
        std::string aCmd = rLimit + " timeout 20 '" + std::string(SPELLCHECK_BIN) + "' --data '" + SPELLCHECK_FIXTURES +
                           "' --lang en_US --dic '" + aDir + "' " + rArgs + " <'" + aIn + "' >/dev/null 2>'" + aDir + "/../err." +
                           std::to_string(getpid()) + "'";
        const int nRaw = std::system(aCmd.c_str());
        const std::string aErrFile = aDir + "/../err." + std::to_string(getpid());
        std::string aErr = ReadFile(aErrFile);
        std::filesystem::remove(aErrFile);
        std::filesystem::remove(aIn);
        return {WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : -1, aErr};
    }

    std::string aDir;
};
}

TEST_F(SpellcheckDic, AFullDiskLosesNoWord)
{
    // 500 words make 11 + 10*4 + 90*5 + 400*6 = 2901 bytes, more than the limit below lets
    // through.
    const std::string aOld = Dictionary(500);
    std::ofstream(aDir + "/user.dic", std::ios::binary) << aOld;
    // With the 512-byte blocks of a POSIX sh, 4 blocks are 2048 bytes. The ignored XFSZ is
    // inherited too, so the write fails with an error the program can report instead of a signal
    // that kills it.
    auto [nStatus, aErr] = Run("--add velkoffice", "trap '' XFSZ; ulimit -f 4;");
    EXPECT_EQ(nStatus, 1);
    EXPECT_NE(aErr.find("cannot write"), std::string::npos) << aErr;
    EXPECT_EQ(ReadFile(aDir + "/user.dic"), aOld);
    // The one entry is user.dic itself: the failed save leaves no half-written file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(aDir), std::filesystem::directory_iterator()), 1);
    auto [nAgain, aErrAgain] = Run("--add velkoffice");
    EXPECT_EQ(nAgain, 0) << aErrAgain;
    // The second try differs from the old file by exactly one record at the end, so nothing of the
    // failed try remains.
    EXPECT_EQ(ReadFile(aDir + "/user.dic"), aOld + Record("velkoffice"));
}

TEST_F(SpellcheckDic, AFifoAsTheUserDictionaryIsNotWaitedFor)
{
    ASSERT_EQ(mkfifo((aDir + "/user.dic").c_str(), 0600), 0);
    // The empty string is the plain checking run, which makes each dictionary active before it
    // reads words.
    for (const char* pArgs : {"--add velkoffice", "--list", ""})
    {
        auto [nStatus, aErr] = Run(pArgs);
        EXPECT_NE(nStatus, 124) << pArgs;
        if (std::string(pArgs) == "--add velkoffice")
        {
            EXPECT_EQ(nStatus, 1);
            EXPECT_NE(aErr.find("user.dic: not a regular file"), std::string::npos) << aErr;
        }
    }
    struct stat aStat;
    // lstat looks at the entry itself; a save that put a regular file in its place would show
    // here.
    ASSERT_EQ(lstat((aDir + "/user.dic").c_str(), &aStat), 0);
    EXPECT_TRUE(S_ISFIFO(aStat.st_mode));
}

TEST_F(SpellcheckDic, MoreWordsThanTheEngineTakesAreToldOnce)
{
    // 0x10000 is 65536 words, w0 to w65535.
    const std::string aOld = Dictionary(0x10000);
    std::ofstream(aDir + "/user.dic", std::ios::binary) << aOld;
    const std::string aWarning = "spellcheck: user.dic holds more words than the engine takes; the rest are not used\n";
    for (const char* pArgs : {"--list", "--add velkoffice", ""})
    {
        auto [nStatus, aErr] = Run(pArgs);
        EXPECT_EQ(aErr.substr(0, aWarning.size()), aWarning) << pArgs;
        // The first copy starts at 0, so a search from 1 finds only a second one. Each way through
        // the program calls WarnOverfull once.
        EXPECT_EQ(aErr.find(aWarning, 1), std::string::npos) << pArgs;
    }
    // Compared after all three runs: --add must not cut the file down to the words the engine
    // took.
    EXPECT_EQ(ReadFile(aDir + "/user.dic"), aOld);
}
