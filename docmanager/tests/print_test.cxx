// Printing the document list: pages read back from the PDF the printer writes, the progress
// dialog on the virtual clock, and the print command ended at Cancel.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <qel/printer.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>
#include <tulk/config.hxx>

#include "docbrowser.hxx"
#include "docprint.hxx"
#include "doctestenv.hxx"
#include "testmanager.hxx"

namespace
{
namespace fs = std::filesystem;

// A separator closes a part even if that part is empty, but what follows the last separator counts
// only if it holds something: "a,,b," split at ',' gives "a", "" and "b". ReadPdf needs both
// halves of this, since pdftotext ends each page with a form feed: a blank page still counts, and
// no extra page appears after the last.
std::vector<std::string> Split(const std::string& rText, char c)
{
    std::vector<std::string> a;
    std::string aPart;
    for (char x : rText)
        if (x == c)
        {
            a.push_back(aPart);
            aPart.clear();
        }
        else
            aPart += x;
    if (!aPart.empty())
        a.push_back(aPart);
    return a;
}

// The words of each line of each page, as poppler reads the file.
typedef std::vector<std::vector<std::string>> PageLines;
// Splits the text by form feed, newline and space in turn. The runs of spaces that -layout puts
// between columns leave empty words, which are dropped, as are lines without words; a page without
// lines stays, so the page count holds. If the command can't be started, the answer is no pages.
std::vector<PageLines> ReadPdf(const std::string& rFile)
{
    std::string aText;
    if (FILE* p = popen(("pdftotext -layout '" + rFile + "' -").c_str(), "r"))
    {
        char aBuf[4096];
        size_t n;
        while ((n = fread(aBuf, 1, sizeof aBuf, p)) > 0)
            aText.append(aBuf, n);
        pclose(p);
    }
    std::vector<PageLines> aPages;
    for (const std::string& rPage : Split(aText, '\f'))
    {
        PageLines aLines;
        for (const std::string& rLine : Split(rPage, '\n'))
        {
            std::vector<std::string> aWords;
            for (const std::string& w : Split(rLine, ' '))
                if (!w.empty())
                    aWords.push_back(w);
            if (!aWords.empty())
                aLines.push_back(aWords);
        }
        aPages.push_back(aLines);
    }
    return aPages;
}

// Each test calls MakeList for a manager over fresh files, sets the printer's environment if it
// needs another, and lets Print or its own scripts drive the dialogs that PrintList opens. The
// results are then read from the output folder, the message boxes and the counters.
class PrintTest : public DocTest
{
protected:
    PrintTest()
    {
        SetTimerClock(&aClock);
        fs::create_directories(Out());
        // The environment belongs to the whole process and outlives the test object, so the
        // destructor takes these variables out again. The two unset below keep a value from the
        // calling shell from steering the printer.
        setenv("QEL_PRINTER_DIR", Out().c_str(), 1);
        unsetenv("QEL_PRINTER");
        unsetenv("QEL_PRINT_COMMAND");
        WriteFile("dmgdump.cfg", "");
        pConfig = std::make_unique<Config>(String(Path("dmgdump.cfg").c_str()));
    }
    ~PrintTest() override
    {
        unsetenv("QEL_PRINTER_DIR");
        unsetenv("QEL_PRINTER");
        unsetenv("QEL_PRINT_COMMAND");
        // The clock is a member and dies after this body, so the timers must let go of it here.
        SetTimerClock(nullptr);
    }
    std::string Out() const { return Path("out"); }
    // A list of nDocs documents document-00, document-01, ...; names longer than the column
    // titles, so that the columns stand apart on paper.
    DocBrowser& MakeList(int nDocs)
    {
        // Made even for no documents, so that an empty list comes from a folder that exists. Each
        // file holds one byte, which is the "1" the page test expects in the Size column.
        fs::create_directories(Path("docs"));
        for (int i = 0; i < nDocs; ++i)
        {
            char aName[32];
            snprintf(aName, sizeof aName, "document-%02d", i);
            WriteFile(std::string("docs/") + aName, "x");
        }
        pMgr = std::make_unique<TestManager>(pConfig.get(), String(Path("docs").c_str()));
        pMgr->Init();
        // Taken after Init, so that a test counts only the messages printing adds.
        nMessagesBefore = DialogScript::GetMessBoxTexts().size();
        return pMgr->GetBrowser();
    }
    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> a;
        for (const auto& e : fs::directory_iterator(Out()))
            a.push_back(e.path().filename().string());
        // A directory iterator promises no order.
        std::sort(a.begin(), a.end());
        return a;
    }
    // Leaves only the Name and Size columns chosen and gives the printer a font of that
    // height; answers the lines a page holds.
    static long Prepare(DocPrintDialog& r, int32_t nFontHeight)
    {
        MultiListBox& rBox = r.GetColumnBox();
        rBox.SetNoSelection();
        rBox.SelectEntry(String("Name"));
        rBox.SelectEntry(String("Size"));
        Printer& rPrinter = r.GetPrinter();
        Font aFont = rPrinter.GetFont();
        aFont.SetSize(Size(0, nFontHeight));
        rPrinter.SetFont(aFont);
        rPrinter.SetMapMode(MapMode(MAP_TWIP));
        // Page height and line height are both measured under the map mode set just above, so that
        // must come first. The division drops a line that fits only in part: a page 15840 high
        // with lines of 1200 holds 13.
        return rPrinter.PixelToLogic(rPrinter.GetOutputSizePixel()).Height() /
               rPrinter.GetTextSize(String("X")).Height();
    }
    // Prints the list with the Name and Size columns at that font height; answers the lines
    // a page holds and counts the progress dialogs.
    long Print(DocBrowser& rList, int32_t nFontHeight)
    {
        long nLines = 0;
        // Both scripts must be in place before PrintList, which runs the dialogs inside its call.
        // The line count stays 0 if the print dialog never opens.
        DialogScript::OnDialogOf<DocPrintDialog>([&](DocPrintDialog& r) {
            nLines = Prepare(r, nFontHeight);
            r.GetOKButton().Click();
        });
        // Counts and returns without ending the dialog, which has to close by itself once the job
        // is done.
        DialogScript::OnDialogOf<DocPrintingDlg>([&](DocPrintingDlg&) { ++nProgress; });
        rList.PrintList();
        return nLines;
    }
    std::string Script(const std::string& rName, const std::string& rBody) const
    {
        WriteFile(rName, "#!/bin/sh\n" + rBody);
        chmod(Path(rName).c_str(), 0700);
        return Path(rName);
    }
    static bool Ended(pid_t nPid)
    {
        // Signal 0 sends nothing and only asks whether the process exists. A child that has ended
        // but was not yet waited for still exists, hence up to 300 tries of 10 ms, three seconds
        // in all.
        for (int i = 0; i < 300 && kill(nPid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return kill(nPid, 0) != 0;
    }

    VirtualTimerClock aClock;
    // Declared before the manager that is built on it, so it is destroyed after it.
    std::unique_ptr<Config> pConfig;
    std::unique_ptr<TestManager> pMgr;
    int nProgress = 0;
    size_t nMessagesBefore = 0;
};

TEST_F(PrintTest, EveryPageRepeatsTheHeaderAndHoldsLinesLessOneRows)
{
    // With L lines a page and 2 (L - 1) documents, the third page holds only the header.
    DocPrintDialog aProbe(nullptr, MakeList(0));
    // The number of documents depends on the lines a page holds, so these are measured on an empty
    // list first. For 13 lines, 24 documents fill two pages with 12 rows each under the header.
    long nLines = Prepare(aProbe, 60);
    ASSERT_GT(nLines, 3);
    pMgr.reset();
    fs::remove_all(Path("docs"));
    DocBrowser& rList = MakeList(int(2 * (nLines - 1)));
    // Printing must arrive at the probe's line count, or the documents would not end exactly at a
    // page break.
    ASSERT_EQ(Print(rList, 60), nLines);
    EXPECT_EQ(nProgress, 1);
    EXPECT_EQ(OutFiles(), std::vector<std::string>{std::string(Res(STR_DOC_PRINTJOB).GetStr()) + ".pdf"});

    std::vector<PageLines> aPages = ReadPdf(Out() + "/" + OutFiles().at(0));
    ASSERT_EQ(aPages.size(), 3u);
    // Runs on across the pages, so a row lost or repeated at a page break shows up as a mismatch.
    long nRow = 0;
    for (const PageLines& rPage : aPages)
    {
        ASSERT_FALSE(rPage.empty());
        EXPECT_EQ(rPage[0], (std::vector<std::string>{"Name", "Size"}));
        // The address tells the last page from the others, which must be full.
        EXPECT_EQ(long(rPage.size()), &rPage == &aPages.back() ? 1 : nLines);
        for (size_t i = 1; i < rPage.size(); ++i, ++nRow)
        {
            const DocInfo* pInfo = rList.GetRow(nRow);
            ASSERT_NE(pInfo, nullptr);
            EXPECT_EQ(rPage[i], (std::vector<std::string>{rList.GetFieldString(*pInfo, 1).GetStr(), "1"}));
        }
    }
    EXPECT_EQ(nRow, rList.GetRowCount());
}

TEST_F(PrintTest, AnEmptyListPrintsTheHeaderAlone)
{
    Print(MakeList(0), 12);
    ASSERT_EQ(OutFiles().size(), 1u);
    std::vector<PageLines> aPages = ReadPdf(Out() + "/" + OutFiles()[0]);
    ASSERT_EQ(aPages.size(), 1u);
    // Title-wide columns: "Name" is about as wide as four X and meets "Size".
    ASSERT_EQ(aPages[0].size(), 1u);
    // Joined without spaces, the header reads the same whether pdftotext sees one word or two.
    std::string aHeader;
    for (const std::string& r : aPages[0][0])
        aHeader += r;
    EXPECT_EQ(aHeader, "NameSize");
}

TEST_F(PrintTest, APageShorterThanTwoLinesPrintsNothingButStillShowsProgress)
{
    Print(MakeList(3), 900);
    EXPECT_TRUE(OutFiles().empty());
    // The dialog does appear here, unlike in the test without a printer, though no file is left.
    EXPECT_EQ(nProgress, 1);
    EXPECT_EQ(DialogScript::GetMessBoxTexts().size(), nMessagesBefore);
}

TEST_F(PrintTest, NoPrinterPrintsNothingAndShowsNoProgress)
{
    setenv("QEL_PRINTER", "none", 1);
    Print(MakeList(3), 12);
    EXPECT_TRUE(OutFiles().empty());
    EXPECT_EQ(nProgress, 0);
}

TEST_F(PrintTest, AFailedStartStopsWithAMessage)
{
    // This folder is never made, so the job can't start there; the one new message must name it.
    setenv("QEL_PRINTER_DIR", Path("missing").c_str(), 1);
    Print(MakeList(3), 12);
    EXPECT_EQ(nProgress, 0);
    ASSERT_EQ(DialogScript::GetMessBoxTexts().size(), nMessagesBefore + 1);
    EXPECT_NE(DialogScript::GetMessBoxTexts().back().find("missing"), std::string::npos);
}

TEST_F(PrintTest, ColumnChoiceEnablesOK)
{
    DocPrintDialog aDlg(nullptr, MakeList(1));
    MultiListBox& rBox = aDlg.GetColumnBox();
    EXPECT_EQ(rBox.GetEntryCount(), 20);
    EXPECT_EQ(rBox.GetSelectEntryCount(), 20);
    rBox.SetNoSelection();
    // Setting the selection in code is followed by Select(), which stands for the user's click and
    // lets the dialog decide about OK again.
    rBox.Select();
    EXPECT_FALSE(aDlg.GetOKButton().IsEnabled());
    rBox.SelectEntryPos(3);
    rBox.Select();
    EXPECT_TRUE(aDlg.GetOKButton().IsEnabled());
}

TEST_F(PrintTest, ProgressPollsEveryTwoSecondsUntilTheCommandEnds)
{
    // The command runs until a file "go" lies beside the script, so the test decides when the job
    // ends.
    std::string aCommand = Script("spool", "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; done\n");
    setenv("QEL_PRINT_COMMAND", aCommand.c_str(), 1);
    DocBrowser& rList = MakeList(2);
    uint64_t nEnded = 0;
    DialogScript::OnDialogOf<DocPrintDialog>([&](DocPrintDialog& r) {
        Prepare(r, 12);
        r.GetOKButton().Click();
    });
    DialogScript::OnDialogOf<DocPrintingDlg>([&](DocPrintingDlg& r) {
        EXPECT_EQ(std::string(r.GetPrinterText().GetText().GetStr()), aCommand);
        Printer& rPrinter = static_cast<DocPrintDialog*>(r.GetParent())->GetPrinter();
        aClock.Advance(2000);
        EXPECT_TRUE(r.IsInExecute());
        EXPECT_TRUE(rPrinter.IsJobActive());
        WriteFile("go", "");
        // The command is a real process and needs real time to end, up to five seconds here. The
        // virtual clock stands still meanwhile, so no poll can come in between.
        for (int i = 0; i < 500 && rPrinter.IsJobActive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(rPrinter.IsJobActive());
        // 2000 + 1999 = 3999, one millisecond short of the second poll, so the dialog is still
        // open when the script returns.
        aClock.Advance(1999);
        nEnded = aClock.GetMilliseconds();
    });
    rList.PrintList();
    // The next poll, at 4000 ms, found the job done.
    EXPECT_EQ(nEnded, 3999u);
    EXPECT_EQ(aClock.GetMilliseconds(), 4000u);
}

TEST_F(PrintTest, CancelEndsASlowPrintCommandByItsProcessId)
{
    // With exec, sleep takes over the shell's process, so the job's process id is that of the
    // sleep itself.
    setenv("QEL_PRINT_COMMAND", Script("slow", "exec sleep 60\n").c_str(), 1);
    DocBrowser& rList = MakeList(2);
    pid_t nPid = 0;
    DialogScript::OnDialogOf<DocPrintDialog>([&](DocPrintDialog& r) {
        Prepare(r, 12);
        r.GetOKButton().Click();
    });
    DialogScript::OnDialogOf<DocPrintingDlg>([&](DocPrintingDlg& r) {
        Printer& rPrinter = static_cast<DocPrintDialog*>(r.GetParent())->GetPrinter();
        // Read before Cancel, while there is still a job to ask about.
        nPid = rPrinter.GetJobProcessId();
        r.GetCancelButton().Click();
        EXPECT_FALSE(rPrinter.IsJobActive());
    });
    auto aStart = std::chrono::steady_clock::now();
    rList.PrintList();
    // Real time, not the virtual clock: waiting for the command to finish would take 60 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - aStart, std::chrono::seconds(10));
    // Still 0 if the script never ran, and kill with 0 would address the test's own process group.
    ASSERT_GT(nPid, 0);
    EXPECT_TRUE(Ended(nPid));
}
}
