/*
 * Checks the high-score dialog through the bytes of HIGH.DAT in the current folder as well as
 * through what it shows. A test usually lays out a file with Record and WriteFile, constructs a
 * WobBestListDlg, which loads it, then calls NewScore and reads the file back. The file must
 * therefore be in place before the dialog is constructed, and ScriptNames must run before a
 * NewScore that earns a place, since that opens the name dialog. The file holds 15 records of 13
 * bytes, five for each of three levels, so record r (from 0) of level n starts at byte 13 * (5 *
 * (n - 1) + r).
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <qel/testscript.hxx>
#include "gametestenv.hxx"
#include "wobbest.hxx"

namespace
{
// A file that can't be opened gives an empty string, which is why tests assert the size before
// they cut records out with substr.
std::string ReadFile(const char* pName)
{
    std::ifstream aIn(pName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

// The stream closes on return, so a dialog constructed next finds all the bytes.
void WriteFile(const char* pName, const std::string& rData)
{
    std::ofstream aOut(pName, std::ios::binary | std::ios::trunc);
    aOut.write(rData.data(), std::streamsize(rData.size()));
}

// One record: a 4-byte score field, then a 9-byte name field.
std::string Record(const std::string& rScore, const std::string& rName)
{
    // resize pads with NULs or cuts: "42" becomes 4 bytes with two NULs, while a four-digit score
    // fills its field and leaves no terminator.
    std::string s = rScore;
    s.resize(4, '\0');
    std::string n = rName;
    n.resize(9, '\0');
    return s + n;
}

class HighScoreTest : public GameDirTest
{
protected:
    // Every name dialog gets the next of these names; counts the dialogs.
    void ScriptNames(std::vector<std::string> aNames)
    {
        // The names are captured by value because the handler runs long after this call has
        // returned. The list must not be empty: the index is taken modulo its size, so names
        // repeat once they run out.
        DialogScript::OnDialogOf<WobHighInputDlg>([this, aNames](WobHighInputDlg& r) {
            const std::string& rName = aNames[size_t(nNameDialogs) % aNames.size()];
            ++nNameDialogs;
            // "<close>" is no name but stands for leaving the dialog without OK.
            if (rName == "<close>")
            {
                r.Close();
                return;
            }
            // The field may still hold the name of an earlier entry, so it is emptied before
            // typing.
            r.GetNameField().SetText(String());
            r.GetNameField().Type(String(rName.c_str()));
            r.GetOKButton().Click();
        });
    }
    int nNameDialogs = 0;
};

TEST_F(HighScoreTest, FirstStartWritesAnEmptyTable)
{
    WobBestListDlg aDlg(nullptr);
    const std::string aFile = ReadFile("HIGH.DAT");
    ASSERT_EQ(195u, aFile.size());
    for (int i = 0; i < 15; ++i)
    {
        // The explicit length keeps the NUL in the expected text; without it the literal would end
        // after three characters.
        EXPECT_EQ(std::string("  0\0", 4), aFile.substr(size_t(13 * i), 4)) << i;
        EXPECT_EQ('\0', aFile[size_t(13 * i + 4)]);
    }
    EXPECT_EQ(String("Level: 1"), aDlg.GetLevelText());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(String(std::string(" ").append(std::to_string(i + 1)).append(".").c_str()), aDlg.GetNameText(i));
        EXPECT_EQ(String("  0"), aDlg.GetScoreText(i));
    }
}

TEST_F(HighScoreTest, NewScoresRankBelowEqualOnes)
{
    std::string aFile = std::string(5 * 13, '\0');
    for (int i = 0; i < 5; ++i)
        aFile.replace(size_t(13 * i), 13, Record("  0", ""));
    const char* aScores[] = {"900", "500", "500", "200", "100"};
    const char* aNames[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        aFile += Record(aScores[i], aNames[i]);
    for (int i = 0; i < 5; ++i)
        aFile += Record("  0", "");
    // Level 2 alone is filled, so its records start at byte 65, after five empty ones.
    WriteFile("HIGH.DAT", aFile);

    ScriptNames({"New"});
    WobBestListDlg aDlg(nullptr);
    aDlg.NewScore(2, 500);
    EXPECT_EQ(1, nNameDialogs);
    // The new 500 goes below both old ones, to row 3; 200 moves down to row 4 and 100 drops out.
    const uint32_t aExpected[] = {900, 500, 500, 500, 200};
    const char* aExpectedNames[] = {"A", "B", "C", "New", "D"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(aExpected[i], aDlg.GetEntry(2, i).score) << i;
        EXPECT_STREQ(aExpectedNames[i], aDlg.GetEntry(2, i).name) << i;
    }
    const std::string aAfter = ReadFile("HIGH.DAT");
    EXPECT_EQ(Record("500", "New"), aAfter.substr(5 * 13 + 3 * 13, 13));

    // Too low, level 0 or 4, and 0 on an empty level: no dialog, no write.
    aDlg.NewScore(2, 50);
    aDlg.NewScore(0, 5000);
    aDlg.NewScore(4, 5000);
    aDlg.NewScore(1, 0);
    EXPECT_EQ(1, nNameDialogs);
    EXPECT_EQ(aAfter, ReadFile("HIGH.DAT"));
    // Any score above 0 enters an empty level at the top.
    aDlg.NewScore(3, 1);
    EXPECT_EQ(2, nNameDialogs);
    EXPECT_EQ(1u, aDlg.GetEntry(3, 0).score);
}

TEST_F(HighScoreTest, ScoreFieldRoundTrips)
{
    // The score handed in, the four bytes expected in the file, and the score a second dialog
    // loads from them.
    struct Case
    {
        uint32_t nScore;
        std::string aField;
        uint32_t nReadBack;
    } const aCases[] = {
        {7, std::string("  7\0", 4), 7},
        {999, std::string("999\0", 4), 999},
        {1234, "1234", 1234},
        {9999, "9999", 9999},
        // Five digits do not fit; the largest that does keeps its rank.
        {12345, "9999", 9999},
    };
    for (const Case& c : aCases)
    {
        // Each case needs an empty table; otherwise the 7 of the first case would still be there
        // when 999 is entered.
        std::remove("HIGH.DAT");
        ScriptNames({"Bo"});
        {
            WobBestListDlg aDlg(nullptr);
            aDlg.NewScore(1, c.nScore);
        }
        const std::string aFile = ReadFile("HIGH.DAT");
        ASSERT_EQ(195u, aFile.size());
        EXPECT_EQ(c.aField, aFile.substr(0, 4)) << c.nScore;
        EXPECT_EQ(std::string("Bo\0", 3), aFile.substr(4, 3));
        WobBestListDlg aAgain(nullptr);
        EXPECT_EQ(c.nReadBack, aAgain.GetEntry(1, 0).score) << c.nScore;
    }
}

TEST_F(HighScoreTest, DamagedFileReadsSafely)
{
    std::string aFile;
    aFile += Record("-1", "Ann");                     // a sign
    aFile += Record("12AB", "Bob");                   // trailing garbage
    // Built without Record, as both fields are full: 4 + 9 bytes. The ninth name character gives
    // way to the terminator, leaving "NINECHAR".
    aFile += std::string("5678") + "NINECHARS";       // neither field ends with NUL
    aFile += Record("\xff\xff\xff\xff", "Cy");        // no digits at all
    aFile += Record("  42", "Dee");
    // Its score field is complete, but the record has only 6 of its 13 bytes, so none of it is
    // taken and level 2 stays empty.
    aFile += Record("300", "Eve").substr(0, 6);       // cut off inside the second level
    WriteFile("HIGH.DAT", aFile);
    WobBestListDlg aDlg(nullptr);
    const uint32_t aScores[] = {0, 12, 5678, 0, 42};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(aScores[i], aDlg.GetEntry(1, i).score) << i;
    EXPECT_STREQ("NINECHAR", aDlg.GetEntry(1, 2).name);
    EXPECT_EQ(String(" 3.NINECHAR"), aDlg.GetNameText(2));
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(0u, aDlg.GetEntry(2, i).score);
        EXPECT_STREQ("", aDlg.GetEntry(2, i).name);
    }
}

TEST_F(HighScoreTest, DamagedNamesShowAsBlanksAndTheFileIsReplacedWholeAtTheNextEntry)
{
    std::string aFile;
    // The literal is split because a hex escape takes every hex digit that follows: "\x07ab" would
    // be read as one character.
    aFile += Record("900", "\x1b[2J\x07" "ab");           // a terminal escape and a bell
    aFile += Record("800", "J\xc3\xbcrgen");              // UTF-8 stays as it is
    aFile += Record("700", std::string("x\xffy\x80", 4)); // bytes of no character
    aFile += Record("600", std::string("Al\0\x01\x02\x03\x04\x05", 8));
    aFile += std::string(7, 'G');                         // cut off inside a record
    WriteFile("HIGH.DAT", aFile);
    ScriptNames({"Zed"});
    WobBestListDlg aDlg(nullptr);
    EXPECT_EQ(String(" 1. [2J ab"), aDlg.GetNameText(0));
    EXPECT_EQ(String(" 2.J\xc3\xbcrgen"), aDlg.GetNameText(1));
    EXPECT_EQ(String(" 3.x y "), aDlg.GetNameText(2));
    EXPECT_EQ(String(" 4.Al"), aDlg.GetNameText(3));

    // 650 ranks between 700 and 600, so it is written as record 3 and "Al" moves to record 4.
    aDlg.NewScore(1, 650);
    const std::string aNew = ReadFile("HIGH.DAT");
    ASSERT_EQ(195u, aNew.size());
    EXPECT_EQ(Record("650", "Zed"), aNew.substr(3 * 13, 13));
    // What followed a name's end in the damaged file is gone.
    EXPECT_EQ(Record("600", "Al"), aNew.substr(4 * 13, 13));
    for (int i = 5; i < 15; ++i)
        EXPECT_EQ(Record("  0", ""), aNew.substr(size_t(13 * i), 13)) << i;
}

TEST_F(HighScoreTest, AFifoInPlaceOfTheFileIsNeitherWaitedForNorWritten)
{
    ASSERT_EQ(0, mkfifo("HIGH.DAT", 0644));
    ScriptNames({"Zed"});
    WobBestListDlg aDlg(nullptr);      // would block for ever on opening
    EXPECT_EQ(0u, aDlg.GetEntry(1, 0).score);
    aDlg.NewScore(1, 100);
    // The entry lives on in the dialog's table even though nothing could be saved.
    EXPECT_EQ(100u, aDlg.GetEntry(1, 0).score);
    struct stat aStat;
    ASSERT_EQ(0, lstat("HIGH.DAT", &aStat));
    EXPECT_TRUE(S_ISFIFO(aStat.st_mode));
}

TEST_F(HighScoreTest, SavingKeepsTheModeAndWritesThroughALink)
{
    std::string aFile;
    for (int i = 0; i < 15; ++i)
        aFile += Record("  0", "");
    WriteFile("kept.dat", aFile);
    ASSERT_EQ(0, chmod("kept.dat", 0600));
    ASSERT_EQ(0, symlink("kept.dat", "HIGH.DAT"));
    ScriptNames({"Zed"});
    WobBestListDlg aDlg(nullptr);
    aDlg.NewScore(2, 77);
    struct stat aStat;
    // lstat looks at the link itself; a save that put a new file in place of HIGH.DAT would show
    // up here as a regular file.
    ASSERT_EQ(0, lstat("HIGH.DAT", &aStat));
    EXPECT_TRUE(S_ISLNK(aStat.st_mode));
    ASSERT_EQ(0, stat("kept.dat", &aStat));
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(0600u, aStat.st_mode & 07777);
    EXPECT_EQ(Record(" 77", "Zed"), ReadFile("kept.dat").substr(5 * 13, 13));
}

TEST_F(HighScoreTest, NameInputKeepsTheLastNameAndAtMostEightCharacters)
{
    std::remove("HIGH.DAT");
    // One answer for each NewScore below; the rising scores put every entry in row 0.
    ScriptNames({"<close>", "Christopher", "<close>"});
    WobBestListDlg aDlg(nullptr);
    aDlg.NewScore(1, 100);   // closed without OK: empty name
    EXPECT_STREQ("", aDlg.GetEntry(1, 0).name);
    aDlg.NewScore(1, 200);
    EXPECT_STREQ("Christo", std::string(aDlg.GetEntry(1, 0).name).substr(0, 7).c_str());
    EXPECT_EQ(8u, std::string(aDlg.GetEntry(1, 0).name).size());
    EXPECT_EQ(String("Christop"), aDlg.GetInputDialog().GetNameField().GetText());
    aDlg.NewScore(1, 300);   // closed again: the name of last time
    EXPECT_STREQ("Christop", aDlg.GetEntry(1, 0).name);
}

TEST_F(HighScoreTest, LevelButtonsStayWithinTheLevels)
{
    std::string aFile;
    for (int i = 0; i < 15; ++i)
        aFile += Record(std::to_string(100 * (i + 1)), std::string("P").append(std::to_string(i)));
    WriteFile("HIGH.DAT", aFile);
    WobBestListDlg aDlg(nullptr);
    aDlg.GetLowerButton().Click();
    EXPECT_EQ(1, aDlg.GetShownLevel());
    aDlg.GetHigherButton().Click();
    aDlg.GetHigherButton().Click();
    aDlg.GetHigherButton().Click();
    EXPECT_EQ(3, aDlg.GetShownLevel());
    EXPECT_EQ(String("Level: 3"), aDlg.GetLevelText());
    // Level 3 starts at record 10, hence P10 and 100 * 11 = 1100. The scores rise within each
    // level, so this also shows that loading keeps the file's order.
    EXPECT_EQ(String(" 1.P10"), aDlg.GetNameText(0));
    EXPECT_EQ(String("1100"), aDlg.GetScoreText(0));
    // Opening shows level 1 again.
    uint8_t nShown = 0;
    DialogScript::OnDialogOf<WobBestListDlg>([&](WobBestListDlg& r) {
        nShown = r.GetShownLevel();
        r.EndDialog(1);
    });
    // The dialog was left at level 3. The handler notes the level while it is open, then ends it
    // with 1, which Execute returns.
    EXPECT_EQ(1, aDlg.Execute());
    EXPECT_EQ(1, nShown);
    EXPECT_EQ(String("100"), aDlg.GetScoreText(0));
}
}
