/*
 * Runs the print and font dialogs without a display, with scripted handlers playing the user. The
 * fixture installs a headless backend and a virtual clock and fixes the printer settings in the
 * environment, so the result does not depend on the printers of the machine. Each test registers
 * its handler and then calls Execute, which runs the handler while the dialog is open; the handler
 * fills in controls and clicks buttons. What the dialog returns and what it changed is checked
 * afterwards.
 */
#include <qel/combobox.hxx>
#include <qel/control.hxx>
#include <qel/edit.hxx>
#include <qel/fixed.hxx>
#include <qel/fontdlg.hxx>
#include <qel/headless.hxx>
#include <qel/lstbox.hxx>
#include <qel/msgbox.hxx>
#include <qel/printdlg.hxx>
#include <qel/printer.hxx>
#include <qel/testscript.hxx>
#include <qel/timer.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
class PrintDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        SetTimerClock(&aClock);
        // With no printer directory to read and no printer chosen, what is left is the PDF file
        // the first test expects. Variables are set before a test creates its Printer.
        setenv("QEL_PRINTER_DIR", "/nonexistent", 1);
        unsetenv("QEL_PRINTER");
        unsetenv("QEL_PRINT_COMMAND");
    }
    void TearDown() override
    {
        // Handlers go first, as they refer to locals of the finished test; clock and backend are
        // members and are taken out before they are destroyed.
        DialogScript::Clear();
        SetTimerClock(nullptr);
        SetDisplayBackend(nullptr);
        unsetenv("QEL_PRINTER");
        unsetenv("QEL_PRINTER_DIR");
    }
    HeadlessBackend aBackend;
    VirtualTimerClock aClock;
};

// Turns the text into a std::string, so that comparisons go by content and not by pointer.
std::string Text(const String& r)
{
    return r.GetStr();
}
}

TEST_F(PrintDialogs, PrintDialogShowsThePrinterAndSetsItsCopies)
{
    Printer aPrinter;
    PrintDialog aDlg(nullptr, 33);
    aDlg.SetPrinter(&aPrinter);
    // Answers the message shown for each refused count. Six bad entries must give six messages,
    // which is counted after the dialog has closed.
    DialogScript::OnMessBox([](MessBox&) { return RET_OK; });
    int nRuns = 0;
    DialogScript::OnDialogOf<PrintDialog>([&](PrintDialog& r) {
        ++nRuns;
        EXPECT_EQ(Text(r.GetNameText().GetText()), "PDF file");
        EXPECT_EQ(Text(r.GetCopiesEdit().GetText()), "1");
        // Not a count: refused, the dialog stays.
        for (const char* p : {"0", "12a", "two", "-3", "", " 5"})
        {
            r.GetCopiesEdit().SetText(String(p));
            r.GetOKButton().Click();
            // Click comes back with the message already answered, so the dialog must still be
            // running here. Only the valid 3 ends it, and the handler has run just once.
            EXPECT_TRUE(r.IsInExecute()) << p;
        }
        r.GetCopiesEdit().SetText(String("3"));
        r.GetOKButton().Click();
    });
    EXPECT_EQ(aDlg.Execute(), RET_OK);
    EXPECT_EQ(nRuns, 1);
    EXPECT_EQ(aPrinter.GetCopyCount(), 3);
    EXPECT_EQ(DialogScript::GetMessBoxTexts().size(), 6u);

    // Cancel keeps the printer as it was.
    DialogScript::Clear();
    // The dialog opens with the 3 set by the first run, so it takes the count from the printer.
    // The 7 is valid but must not get there through Cancel.
    DialogScript::OnDialogOf<PrintDialog>([](PrintDialog& r) {
        EXPECT_EQ(Text(r.GetCopiesEdit().GetText()), "3");
        r.GetCopiesEdit().SetText(String("7"));
        r.GetCancelButton().Click();
    });
    EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
    EXPECT_EQ(aPrinter.GetCopyCount(), 3);
}

TEST_F(PrintDialogs, PrintDialogWithoutAPrinterSaysSo)
{
    // Set before the Printer is created. With no printer the copies field is disabled, and OK
    // closes the dialog without a message.
    setenv("QEL_PRINTER", "none", 1);
    Printer aPrinter;
    PrintDialog aDlg(nullptr, 33);
    aDlg.SetPrinter(&aPrinter);
    DialogScript::OnDialogOf<PrintDialog>([](PrintDialog& r) {
        EXPECT_EQ(Text(r.GetNameText().GetText()), "No printer is set up");
        EXPECT_FALSE(r.GetCopiesEdit().IsEnabled());
        r.GetOKButton().Click();
    });
    EXPECT_EQ(aDlg.Execute(), RET_OK);
}

TEST_F(PrintDialogs, FontDialogListsTheFamiliesAndAnswersTheChoice)
{
    std::vector<std::string> aFamilies = FontDialog::GetFontFamilies();
    EXPECT_NE(std::find(aFamilies.begin(), aFamilies.end(), "DejaVu Sans"), aFamilies.end());
    // Finding DejaVu Sans needs that font on the machine running the test.
    EXPECT_TRUE(std::is_sorted(aFamilies.begin(), aFamilies.end()));

    Font aPreset;
    // No control is touched for this, so an italic result at the end shows that the dialog keeps
    // the parts of the preset the user did not change.
    aPreset.SetItalic(true);
    FontDialog aDlg(nullptr, 33);
    aDlg.SetPresetFont(aPreset);
    DialogScript::OnMessBox([](MessBox&) { return RET_OK; });
    DialogScript::OnDialogOf<FontDialog>([&](FontDialog& r) {
        // The preset: the default face of 12 pixels, 9 points.
        EXPECT_EQ(Text(r.GetFamilyBox().GetSelectEntry()), "DejaVu Sans");
        EXPECT_EQ(Text(r.GetSizeBox().GetText()), "9");
        EXPECT_EQ(Text(r.GetWeightBox().GetSelectEntry()), "Normal");
        // Not a size: one message is shown and the dialog stays open, as with the copies above.
        r.GetSizeBox().SetText(String("big"));
        r.GetOKButton().Click();
        EXPECT_TRUE(r.IsInExecute());
        r.GetFamilyBox().SelectEntry(String("DejaVu Sans Mono"));
        // Select and Modify are called after each change as they would be for a user's choice,
        // before the preview is looked at.
        r.GetFamilyBox().Select();
        r.GetSizeBox().SetText(String("12"));
        r.GetSizeBox().Modify();
        r.GetWeightBox().SelectEntry(String("Bold"));
        r.GetWeightBox().Select();
        EXPECT_EQ(Text(r.GetPreview().GetFont().GetName()), "DejaVu Sans Mono");
        // Sizes are entered in points and kept in pixels at 96 to the inch: 12 * 96 / 72 = 16,
        // just as the preset's 12 pixels showed as 9.
        EXPECT_EQ(r.GetPreview().GetFont().GetPixelHeight(), 16);
        r.GetOKButton().Click();
    });
    EXPECT_EQ(aDlg.Execute(), RET_OK);
    EXPECT_EQ(DialogScript::GetMessBoxTexts().size(), 1u);
    const Font& rFont = aDlg.GetChosenFont();
    EXPECT_EQ(Text(rFont.GetName()), "DejaVu Sans Mono");
    EXPECT_EQ(rFont.GetPixelHeight(), 16);
    EXPECT_EQ(rFont.GetWeight(), WEIGHT_BOLD);
    EXPECT_TRUE(rFont.IsItalic());

    // Cancel leaves the chosen font as it was.
    DialogScript::Clear();
    DialogScript::OnDialogOf<FontDialog>([](FontDialog& r) {
        // Changed in the list only; after Cancel the chosen font must still be the bold one of the
        // first run.
        r.GetWeightBox().SelectEntry(String("Normal"));
        r.GetCancelButton().Click();
    });
    EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
    EXPECT_EQ(aDlg.GetChosenFont().GetWeight(), WEIGHT_BOLD);
}
