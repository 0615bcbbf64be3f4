// docmgr with a configuration it must not take: a FIFO, a folder, a file that is no
// configuration, one holding a value longer than the base tools hold. Each is refused with one
// line and left as it was; a configuration with comments and foreign sections keeps them.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const std::string& rPath)
{
    std::ifstream aIn(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

class DocMgrConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string aTemplate = (fs::temp_directory_path() / "docmgr-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(aTemplate.data()), nullptr);
        aDir = aTemplate;
        fs::create_directories(aDir + "/docs");
        std::ofstream(aDir + "/docs/a.txt") << "x";
    }
    void TearDown() override { fs::remove_all(aDir); }

    // Exit status (124 when it had to be stopped) and the error output.
    // rAs runs first, e.g. to run as another user.
    std::pair<int, std::string> Run(const std::vector<std::string>& rArgs, const std::string& rAs = "")
    {
        std::string aCommand = "cd '" + aDir + "' && " + rAs + " env -u DISPLAY -u QEL_DISPLAY timeout 20 '" + DOCMGR_BIN + "'";
        for (const std::string& r : rArgs)
            aCommand += " '" + r + "'";
        aCommand += " </dev/null >/dev/null 2>'" + aDir + "/stderr'";
        const int nStatus = std::system(aCommand.c_str());
        std::string aErr = ReadFile(aDir + "/stderr");
        fs::remove(aDir + "/stderr");
        return {WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, aErr};
    }

    std::string aDir;
};
}

TEST_F(DocMgrConfigTest, FilesThatAreNoConfigurationAreRefusedAndLeftAlone)
{
    const std::string aLong(1048576, 'v');
    const std::string aNotes = "My notes\nline two = important\n";
    const std::string aBig = "# mine\n[GENERAL]\nVIEWMODE=MULTI\n[MINE]\nbig=" + aLong + "\n";
    std::ofstream(aDir + "/notes.txt") << aNotes;
    std::ofstream(aDir + "/big.cfg") << aBig;
    ASSERT_EQ(mkfifo((aDir + "/fifo.cfg").c_str(), 0644), 0);
    fs::create_directories(aDir + "/folder.cfg");
    struct Case
    {
        std::string aConfig;
        std::string aMessage;
    };
    const Case aCases[] = {
        {"notes.txt", "docmgr: cannot use notes.txt: not a configuration file\n"},
        {"big.cfg", "docmgr: cannot use big.cfg: it holds a name or value longer than 65534 characters\n"},
        {"fifo.cfg", "docmgr: cannot read fifo.cfg: not a regular file\n"},
        {"folder.cfg", "docmgr: cannot read folder.cfg: a folder\n"},
    };
    for (const Case& r : aCases)
        for (const char* pMode : {"--list", "--open"})
        {
            auto [nStatus, aErr] = Run({pMode, "--config", r.aConfig, "docs"});
            EXPECT_EQ(nStatus, 1) << r.aConfig << " " << pMode;
            EXPECT_EQ(aErr, r.aMessage) << pMode;
        }
    EXPECT_EQ(ReadFile(aDir + "/notes.txt"), aNotes);
    EXPECT_EQ(ReadFile(aDir + "/big.cfg"), aBig);
    struct stat aStat;
    ASSERT_EQ(lstat((aDir + "/fifo.cfg").c_str(), &aStat), 0);
    EXPECT_TRUE(S_ISFIFO(aStat.st_mode));

    // The manager's own configuration in the working folder is refused the same way.
    ASSERT_EQ(mkfifo((aDir + "/dmgdump.cfg").c_str(), 0644), 0);
    auto [nStatus, aErr] = Run({"--list", "docs"});
    EXPECT_EQ(nStatus, 1);
    EXPECT_EQ(aErr, "docmgr: cannot read dmgdump.cfg: not a regular file\n");
}

TEST_F(DocMgrConfigTest, AnUnreadableConfigurationChangesNothing)
{
    // Root reads a file of mode 0: then the program runs as nobody.
    std::string aAs;
    if (geteuid() == 0)
    {
        aAs = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        fs::permissions(aDir, fs::perms::all);
        fs::permissions(aDir + "/docs", fs::perms::all);
    }
    const std::string aOld = "[GENERAL]\nVIEWMODE=SINGLE\n";
    std::ofstream(aDir + "/dmgdump.cfg") << aOld;
    ASSERT_EQ(chmod((aDir + "/dmgdump.cfg").c_str(), 0), 0);
    auto [nStatus, aErr] = Run({"--list", "docs"}, aAs);
    EXPECT_EQ(nStatus, 1);
    EXPECT_EQ(aErr, "docmgr: cannot read dmgdump.cfg: permission denied\n");
    ASSERT_EQ(chmod((aDir + "/dmgdump.cfg").c_str(), 0644), 0);
    EXPECT_EQ(ReadFile(aDir + "/dmgdump.cfg"), aOld);
}

TEST_F(DocMgrConfigTest, CommentsAndForeignSectionsStayWhereTheyWere)
{
    const std::string aHead = "# my settings\n\n[MINE]\n; not the manager's\nkept=as it is\n\n";
    std::ofstream(aDir + "/dm.cfg") << aHead << "[GENERAL]\nVIEWMODE=MULTI\n";
    auto [nStatus, aErr] = Run({"--list", "--config", "dm.cfg", "docs"});
    ASSERT_EQ(nStatus, 0) << aErr;
    const std::string aNew = ReadFile(aDir + "/dm.cfg");
    EXPECT_EQ(aNew.substr(0, aHead.size() + 10), aHead + "[GENERAL]\n");
    EXPECT_NE(aNew.find("\n[GROUPS]\n"), std::string::npos) << aNew;
}
