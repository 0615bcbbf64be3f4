/*
 * Prints through Printer into a temporary folder and examines the PDFs with the poppler tools,
 * pdftotext for the text and pdftoppm for the pixels. The fixture passes the folder to the printer
 * in the environment, so a test that needs a print command or no printer at all sets its variable
 * before it constructs the Printer. Shell scripts in the same folder play the print command and
 * leave files there that show what they were given.
 */
#include <qel/printer.hxx>
#include <qel/virdev.hxx>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Returns what the command wrote to standard output. The exit status is dropped, so a tool that is
// not installed shows up as empty output, as does a failed popen.
std::string Run(const std::string& rCommand)
{
    std::string aOut;
    FILE* p = popen(rCommand.c_str(), "r");
    if (!p)
        return aOut;
    char aBuf[4096];
    size_t n;
    while ((n = fread(aBuf, 1, sizeof aBuf, p)) > 0)
        aOut.append(aBuf, n);
    pclose(p);
    return aOut;
}

// The pages' text as poppler reads it, one string per page.
std::vector<std::string> PdfPages(const std::string& rFile)
{
    // pdftotext ends each page with a form feed, so a page is stored when its form feed arrives
    // and nothing after the last one counts as a page.
    std::string aText = Run("pdftotext -layout '" + rFile + "' -");
    std::vector<std::string> aPages;
    std::string aPage;
    for (char c : aText)
        if (c == '\f')
        {
            aPages.push_back(aPage);
            aPage.clear();
        }
        else
            aPage += c;
    return aPages;
}

std::string ReadFile(const fs::path& rPath)
{
    std::ifstream a(rPath);
    std::stringstream s;
    s << a.rdbuf();
    return s.str();
}

// A binary PPM (P6) of the first page at the devices' 96 pixels an inch.
struct Picture
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<unsigned char> aRGB;
    // Ink is a channel sum below 384, an average darker than 128, so the pale edges of smoothed
    // glyphs do not count. The position must lie within the picture.
    bool IsInk(int x, int y) const
    {
        const unsigned char* p = &aRGB[(size_t(y) * nWidth + x) * 3];
        return p[0] + p[1] + p[2] < 3 * 128;
    }
};

Picture Render(const std::string& rFile, const fs::path& rDir)
{
    Picture a;
    fs::path aStem = rDir / "page";
    // With -singlefile the output is page.ppm, without a page number in its name.
    Run("pdftoppm -r 96 -f 1 -l 1 -singlefile '" + rFile + "' '" + aStem.string() + "'");
    std::ifstream f(aStem.string() + ".ppm", std::ios::binary);
    std::string aMagic;
    int nMax = 0;
    f >> aMagic >> a.nWidth >> a.nHeight >> nMax;
    // Exactly one whitespace byte separates the header from the pixels. Skipping blanks here could
    // swallow pixel bytes that look like them.
    f.get();
    a.aRGB.resize(size_t(a.nWidth) * a.nHeight * 3);
    f.read(reinterpret_cast<char*>(a.aRGB.data()), std::streamsize(a.aRGB.size()));
    // Whatever went wrong, a missing file or too few pixels, the result is a picture of width 0,
    // which a caller's check of the width catches.
    if (aMagic != "P6" || !f)
        a = Picture();
    return a;
}

class PrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char aTemplate[] = "/tmp/qel_printer_XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        aDir = aTemplate;
        setenv("QEL_PRINTER_DIR", aDir.c_str(), 1);
        // Drops what the surrounding environment or an earlier test has set.
        unsetenv("QEL_PRINTER");
        unsetenv("QEL_PRINT_COMMAND");
    }
    void TearDown() override
    {
        unsetenv("QEL_PRINTER_DIR");
        unsetenv("QEL_PRINT_COMMAND");
        // With QEL_TEST_KEEP set, to whatever value, the folder stays for a look at its PDFs.
        if (!getenv("QEL_TEST_KEEP"))
            fs::remove_all(aDir);
    }
    // Counts PDFs only, so scripts and their output in the folder do not disturb the comparisons.
    // A directory is listed in no fixed order, hence the sort.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> a;
        for (const auto& e : fs::directory_iterator(aDir))
            if (e.path().extension() == ".pdf")
                a.push_back(e.path().filename().string());
        std::sort(a.begin(), a.end());
        return a;
    }
    // A shell script in the test folder, to serve as the print command.
    std::string Script(const std::string& rName, const std::string& rBody) const
    {
        fs::path p = aDir / rName;
        // The unnamed stream closes at the end of this statement, so the script is complete before
        // it is started.
        std::ofstream(p) << "#!/bin/sh\n" << rBody;
        // The script is run directly, which takes the execute permission as well as the #! line.
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }
    // Asks every 10 milliseconds, 100 times for each second allowed, and once more at the end so
    // that a job finishing during the last sleep still counts.
    static bool WaitInactive(Printer& rPrinter, int nSeconds)
    {
        for (int i = 0; i < nSeconds * 100 && rPrinter.IsJobActive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !rPrinter.IsJobActive();
    }
    fs::path aDir;
};
}

TEST_F(PrinterTest, NoPrinterHasNoNameAndStartsNoJob)
{
    setenv("QEL_PRINTER", "none", 1);
    Printer aPrinter;
    EXPECT_EQ(std::string(aPrinter.GetName().GetStr()), "");
    EXPECT_FALSE(aPrinter.StartJob(String("List")));
    EXPECT_FALSE(aPrinter.GetLastError().empty());
    EXPECT_FALSE(aPrinter.IsJobActive());
    EXPECT_FALSE(aPrinter.StartPage());
    // Without a job, drawing must simply have no effect, and ending must report failure.
    aPrinter.DrawText(Point(0, 0), String("nowhere"));
    EXPECT_FALSE(aPrinter.EndJob());
    EXPECT_TRUE(Files().empty());
    unsetenv("QEL_PRINTER");
}

TEST_F(PrinterTest, PagesReadBackWithTheirTextWhereItWasDrawn)
{
    Printer aPrinter;
    EXPECT_NE(std::string(aPrinter.GetName().GetStr()), "");
    aPrinter.SetMapMode(MapMode(MAP_TWIP));
    // 96 pixels an inch: a pixel is 15 twips.
    Size aPixels = aPrinter.GetOutputSizePixel();
    EXPECT_EQ(aPrinter.PixelToLogic(aPixels), Size(aPixels.Width() * 15, aPixels.Height() * 15));
    // In twips, because the map mode is already set; the positions passed to DrawText are in the
    // same unit.
    int32_t nLine = aPrinter.GetTextSize(String("X")).Height();
    ASSERT_GT(nLine, 0);

    ASSERT_TRUE(aPrinter.StartJob(String("Report")));
    EXPECT_TRUE(aPrinter.IsPrinting());
    EXPECT_TRUE(aPrinter.IsJobActive());
    for (int nPage = 1; nPage <= 2; ++nPage)
    {
        ASSERT_TRUE(aPrinter.StartPage());
        aPrinter.DrawText(Point(0, 0), String("Name") + String(" page ") + String(int32_t(nPage)));
        aPrinter.DrawText(Point(0, nLine), String("first"));
        // The gap of four spaces keeps the two words apart, so that pdftotext reports them as
        // separate words on one line.
        aPrinter.DrawText(Point(aPrinter.GetTextSize(String("first    ")).Width(), nLine), String("second"));
        EXPECT_TRUE(aPrinter.EndPage());
    }
    ASSERT_TRUE(aPrinter.EndJob());
    EXPECT_FALSE(aPrinter.IsJobActive());
    EXPECT_EQ(Files(), std::vector<std::string>{"Report.pdf"});
    EXPECT_EQ(aPrinter.GetJobFile(), (aDir / "Report.pdf").string());

    std::vector<std::string> aPages = PdfPages(aPrinter.GetJobFile());
    ASSERT_EQ(aPages.size(), 2u);
    // Each text on its line, in the order drawn along it.
    for (int nPage = 1; nPage <= 2; ++nPage)
    {
        const std::string& r = aPages[nPage - 1];
        EXPECT_EQ(r.substr(0, r.find('\n')), "Name page " + std::to_string(nPage));
        std::string aSecond = r.substr(r.find('\n') + 1);
        // How many spaces fill the gap is up to pdftotext. The test asks for one at least, then
        // skips from position 5, just behind "first", to the next word.
        EXPECT_EQ(aSecond.substr(0, 6), "first ");
        EXPECT_EQ(aSecond.substr(aSecond.find_first_not_of(' ', 5)), "second\n");
    }

    // The next job of that name gets a file of its own; copies come whole, one after the other.
    aPrinter.SetCopyCount(2);
    ASSERT_TRUE(aPrinter.StartJob(String("Report")));
    // No EndPage here: the expected text requires StartPage to finish the page still open, and
    // EndJob the last one.
    for (const char* p : {"one", "two"})
    {
        aPrinter.StartPage();
        aPrinter.DrawText(Point(0, 0), String(p));
    }
    ASSERT_TRUE(aPrinter.EndJob());
    // '-' sorts before '.', so the second file comes first.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Report-2.pdf", "Report.pdf"}));
    EXPECT_EQ(PdfPages(aPrinter.GetJobFile()), (std::vector<std::string>{"one\n", "two\n", "one\n", "two\n"}));
}

// Text is UTF-8: "ä" is one glyph (not the two of "Ã¤"), and the PDF's text says what was
// drawn; a byte that is no UTF-8 is drawn, and read back, as U+FFFD.
TEST_F(PrinterTest, Utf8TextReadsBackFromThePdf)
{
    Printer aPrinter;
    EXPECT_LT(aPrinter.GetTextWidth(String("\xC3\xA4")), aPrinter.GetTextWidth(String("\xC3\x83\xC2\xA4")));
    EXPECT_GT(aPrinter.GetTextWidth(String("\xC3\xA4")), 0);
    ASSERT_TRUE(aPrinter.StartJob(String("Names")));
    aPrinter.StartPage();
    // The euro sign takes three bytes and lies outside Latin-1, so a Latin-1 fallback would not
    // get through.
    aPrinter.DrawText(Point(0, 0), String("Umlaut_\xC3\xA4_\xC3\xB6.txt \xE2\x82\xAC"));
    aPrinter.DrawText(Point(0, 400), String("bad_\xFF.txt"));
    aPrinter.EndPage();
    ASSERT_TRUE(aPrinter.EndJob());
    std::vector<std::string> aPages = PdfPages(aPrinter.GetJobFile());
    ASSERT_EQ(aPages.size(), 1u);
    EXPECT_NE(aPages[0].find("Umlaut_\xC3\xA4_\xC3\xB6.txt \xE2\x82\xAC"), std::string::npos) << aPages[0];
    EXPECT_NE(aPages[0].find("bad_\xEF\xBF\xBD.txt"), std::string::npos) << aPages[0];
}

TEST_F(PrinterTest, TextIsAsWideOnPaperAsOnTheScreen)
{
    const String aText("Wide letters and narrow ones: WWW iii");
    VirtualDevice aScreen;
    aScreen.SetOutputSizePixel(Size(600, 40));
    aScreen.DrawText(Point(0, 0), aText);
    // Columns are visited from left to right, so the last one that is not white remains as the
    // right edge.
    int nScreenRight = -1;
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 40; ++y)
            if (aScreen.GetPixelRGB(x, y) != 0xFFFFFF)
                nScreenRight = x;

    Printer aPrinter;
    ASSERT_TRUE(aPrinter.StartJob(String("Widths")));
    aPrinter.StartPage();
    aPrinter.DrawText(Point(0, 0), aText);
    aPrinter.EndPage();
    ASSERT_TRUE(aPrinter.EndJob());
    Picture aPage = Render(aPrinter.GetJobFile(), aDir);
    // Equal widths mean that one rendered pixel is one printer pixel, which lets the columns below
    // be compared directly. A failed rendering ends here too.
    ASSERT_EQ(aPage.nWidth, aPrinter.GetPaperSizePixel().Width());
    // Takes the margins left and right as equal, and uses the same value for the top edge of the
    // text line.
    int nMargin = (aPrinter.GetPaperSizePixel().Width() - aPrinter.GetOutputSizePixel().Width()) / 2;
    int nLeft = -1, nRight = -1;
    for (int x = 0; x < aPage.nWidth; ++x)
        for (int y = nMargin; y < nMargin + 40; ++y)
            if (aPage.IsInk(x, y))
            {
                if (nLeft < 0)
                    nLeft = x;
                nRight = x;
            }
    ASSERT_GE(nLeft, nMargin);
    // The first letter may start slightly inside its own cell, hence the two pixels.
    EXPECT_LE(nLeft, nMargin + 2);
    // Page columns include the margin and screen columns do not, so it is taken off first.
    EXPECT_NEAR(nRight - nMargin, nScreenRight, 2);
    EXPECT_EQ(aPrinter.GetTextWidth(aText), aScreen.GetTextWidth(aText));
}

TEST_F(PrinterTest, AbortedOrEmptyJobsLeaveNoFileAndNamesStayInTheFolder)
{
    Printer aPrinter;
    ASSERT_TRUE(aPrinter.StartJob(String("Gone")));
    aPrinter.StartPage();
    aPrinter.DrawText(Point(0, 0), String("never"));
    EXPECT_TRUE(aPrinter.AbortJob());
    EXPECT_FALSE(aPrinter.IsJobActive());
    // Nothing is left to abort the second time.
    EXPECT_FALSE(aPrinter.AbortJob());

    // A job without pages ends successfully, yet writes no file.
    ASSERT_TRUE(aPrinter.StartJob(String("Empty")));
    EXPECT_TRUE(aPrinter.EndJob());
    EXPECT_TRUE(Files().empty());

    // A job name is a file name in the folder, never a path.
    ASSERT_TRUE(aPrinter.StartJob(String("../up/.hidden")));
    aPrinter.StartPage();
    aPrinter.DrawText(Point(0, 0), String("x"));
    aPrinter.EndPage();
    ASSERT_TRUE(aPrinter.EndJob());
    EXPECT_EQ(fs::path(aPrinter.GetJobFile()).parent_path(), aDir);
    // The first dot and both slashes become underscores; the other dots stay.
    EXPECT_EQ(Files(), std::vector<std::string>{"_._up_.hidden.pdf"});

    // This folder is never created, so StartJob itself must fail and name it in the error.
    setenv("QEL_PRINTER_DIR", (aDir / "missing").c_str(), 1);
    Printer aNowhere;
    EXPECT_FALSE(aNowhere.StartJob(String("List")));
    EXPECT_NE(aNowhere.GetLastError().find("missing"), std::string::npos);
}

TEST_F(PrinterTest, CommandGetsTheFinishedFileWithoutAShell)
{
    // The script finds the test folder through $0. It lists its arguments one to a line and copies
    // the third, the PDF.
    std::string aScript = Script("spool", "for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                                          "cp \"$3\" \"$(dirname \"$0\")/spooled\"\n");
    // The command is split at blanks, two in a row counting as one gap. A shell would end the
    // command at the semicolon and replace $HOME; here both must arrive literally, followed by the
    // PDF's path.
    setenv("QEL_PRINT_COMMAND", (aScript + "  a;b  $HOME").c_str(), 1);
    Printer aPrinter;
    EXPECT_EQ(std::string(aPrinter.GetName().GetStr()), aScript + "  a;b  $HOME");
    ASSERT_TRUE(aPrinter.StartJob(String("Spooled")));
    aPrinter.StartPage();
    aPrinter.DrawText(Point(0, 0), String("to the spool"));
    aPrinter.EndPage();
    ASSERT_TRUE(aPrinter.EndJob());
    // EndJob does not wait for the command, so its files may be read only once the job is
    // inactive.
    ASSERT_TRUE(WaitInactive(aPrinter, 20));
    EXPECT_EQ(aPrinter.GetJobProcessId(), 0);
    EXPECT_EQ(ReadFile(aDir / "args"), "a;b\n$HOME\n" + (aDir / "Spooled.pdf").string() + "\n");
    EXPECT_EQ(PdfPages((aDir / "spooled").string()), std::vector<std::string>{"to the spool\n"});

    setenv("QEL_PRINT_COMMAND", (aDir / "no-such-program").c_str(), 1);
    Printer aBroken;
    ASSERT_TRUE(aBroken.StartJob(String("Lost")));
    aBroken.StartPage();
    aBroken.EndPage();
    // The program is first started by EndJob, so a wrong command fails here and not in StartJob.
    EXPECT_FALSE(aBroken.EndJob());
    EXPECT_NE(aBroken.GetLastError().find("no-such-program"), std::string::npos);
    EXPECT_FALSE(aBroken.IsJobActive());
}

TEST_F(PrinterTest, AbortEndsTheRunningCommandByItsProcessId)
{
    // The command starts a child of its own and waits: aborting ends both.
    std::string aScript = Script("slow", "sleep 30 &\necho $! > \"$(dirname \"$0\")/child\"\nwait\n");
    setenv("QEL_PRINT_COMMAND", aScript.c_str(), 1);
    Printer aPrinter;
    ASSERT_TRUE(aPrinter.StartJob(String("Slow")));
    aPrinter.StartPage();
    aPrinter.EndPage();
    ASSERT_TRUE(aPrinter.EndJob());
    pid_t nPid = aPrinter.GetJobProcessId();
    ASSERT_GT(nPid, 0);
    // Allows up to five seconds. The shell creates the file before echo fills it, so the loop
    // looks at the content and not at the file's existence.
    for (int i = 0; i < 500 && ReadFile(aDir / "child").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pid_t nChild = pid_t(atoi(ReadFile(aDir / "child").c_str()));
    // atoi gives 0 for an empty file, and kill would take 0 as the test's own process group.
    ASSERT_GT(nChild, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(aPrinter.IsJobActive());
    // One printer runs one job at a time, and the command still belongs to the first.
    EXPECT_FALSE(aPrinter.StartJob(String("Next")));

    auto aStart = std::chrono::steady_clock::now();
    EXPECT_TRUE(aPrinter.AbortJob());
    // The child sleeps for 30 seconds, so a short time proves that it was ended and not waited
    // for.
    EXPECT_LT(std::chrono::steady_clock::now() - aStart, std::chrono::seconds(5));
    EXPECT_FALSE(aPrinter.IsJobActive());
    EXPECT_EQ(aPrinter.GetJobProcessId(), 0);
    // Signal 0 only asks whether the process exists. A zombie would still answer, so -1 means the
    // command was also reaped.
    EXPECT_EQ(kill(nPid, 0), -1);
    // The command's own child is gone too (its parent no longer waits for it; it may linger
    // as a zombie of init for a moment).
    for (int i = 0; i < 200 && kill(nChild, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kill(nChild, 0), -1);
}
