// Edit fields on a real X server: xdotool types and clicks as a user would, and xclip is the
// other program that reads and offers the selections.

#include "../x11backend.hxx"
#include "x11testkit.hxx"

#include <qel/clipboard.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class FieldsDialog : public ModalDialog
{
public:
    FieldsDialog() : ModalDialog(nullptr, WinBits(0)), aFirst(this), aSecond(this)
    {
        SetText(String("Fields"));
        SetSizePixel(Size(320, 100));
        aFirst.SetPosSizePixel(Point(10, 10), Size(300, 24));
        aSecond.SetPosSizePixel(Point(10, 50), Size(300, 24));
        aFirst.Show();
        aSecond.Show();
    }

    Point Inside(const Edit& rField) const { return rField.GetPosPixel() + Point(6, 12); }

    Edit aFirst;
    Edit aSecond;
};

std::string Bytes(const String& r)
{
    return std::string(r.GetStr(), r.Len());
}

class X11TextEditTest : public ToolkitOnXvfb
{
protected:
    void TearDown() override
    {
        Clipboard::Clear();
    }

    // xdotool at a point of the dialog, with UTF-8 for the text it types.
    std::vector<std::string> At(const FieldsDialog& rDlg, const Point& rAt, const std::vector<std::string>& rThen)
    {
        std::vector<std::string> a = PointerAt(pBackend->GetAreaWindowId(rDlg.GetFrameId()), rAt, rThen);
        a.insert(a.begin(), { "env", "LC_ALL=C.UTF-8" });
        return a;
    }

    TempDir aDir;
};
}

// What the user types is UTF-8 in the field and in the name of the file made from it; a dead
// key composes with the next through the input method.
TEST_F(X11TextEditTest, TypedCharactersNameAFileInUtf8)
{
    FieldsDialog aDlg;
    ToolRun aTool(Display());
    int nStage = 0;
    Stepper aSteps(aDlg, [&] {
        switch (nStage)
        {
        case 0:
            if (!IsOnScreen(*pBackend, aDlg))
                return false;
            aTool.Start(At(aDlg, aDlg.Inside(aDlg.aFirst),
                           { "click", "1", "type", "--delay", "40", "caf\xC3\xA9 \xE2\x82\xAC" }));
            nStage = 1;
            return false;
        case 1:
            if (!aTool.Ended())
                return false;
            aTool.Start({ "xdotool", "key", "--delay", "40", "space", "dead_acute", "e" });
            nStage = 2;
            return false;
        default:
            if (!aTool.Ended() || Bytes(aDlg.aFirst.GetText()) != "caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9")
                return false;
            aDlg.EndDialog(1);
            return true;
        }
    });
    EXPECT_EQ(aDlg.Execute(), 1);
    EXPECT_FALSE(aSteps.bTimedOut);
    ASSERT_EQ(Bytes(aDlg.aFirst.GetText()), "caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9");
    EXPECT_EQ(aDlg.aFirst.GetCursorPos(), aDlg.aFirst.GetText().Len());

    std::string aPath = aDir.GetPath() + "/" + Bytes(aDlg.aFirst.GetText());
    int nFd = open(aPath.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    ASSERT_GE(nFd, 0);
    close(nFd);
    std::vector<std::string> aNames;
    DIR* pDir = opendir(aDir.GetPath().c_str());
    ASSERT_NE(pDir, nullptr);
    while (dirent* p = readdir(pDir))
        if (p->d_name[0] != '.')
            aNames.emplace_back(p->d_name);
    closedir(pDir);
    EXPECT_EQ(aNames, std::vector<std::string>{ "caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9" });
}

// Selecting sets the primary selection and the middle button pastes it; Control+C and
// Control+V go through the clipboard; xclip reads and offers both as UTF8_STRING.
TEST_F(X11TextEditTest, MiddleButtonAndClipboardCarryUtf8)
{
    const std::string aGreeting = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    const std::string aOffered = "na\xC3\xAFve \xE2\x9C\x93";
    FieldsDialog aDlg;
    aDlg.aFirst.SetText(String(aGreeting.c_str()));
    const std::string aPrimaryFile = aDir.GetPath() + "/primary.txt";
    const std::string aClipboardFile = aDir.GetPath() + "/clipboard.txt";
    ToolRun aTool(Display());
    int nStage = 0;
    Stepper aSteps(aDlg, [&] {
        if (nStage > 0 && !aTool.Ended())
            return false;
        switch (nStage)
        {
        case 0:   // select all of the first field, middle click into the second
            if (!IsOnScreen(*pBackend, aDlg))
                return false;
            aTool.Start(At(aDlg, aDlg.Inside(aDlg.aFirst),
                           { "click", "1", "key", "ctrl+a", "mousemove", "--window",
                             std::to_string(pBackend->GetAreaWindowId(aDlg.GetFrameId())), "20", "62", "click",
                             "2" }));
            nStage = 1;
            return false;
        case 1:   // xclip reads the primary selection
            if (Bytes(aDlg.aSecond.GetText()) != aGreeting)
                return false;
            aTool.Start({ "sh", "-c", "xclip -o -selection primary -t UTF8_STRING > '" + aPrimaryFile + "'" });
            nStage = 2;
            return false;
        case 2:   // copy the second field with the keys, then xclip reads the clipboard
            aTool.Start(At(aDlg, aDlg.Inside(aDlg.aSecond), { "click", "1", "key", "ctrl+a", "ctrl+c" }));
            nStage = 3;
            return false;
        case 3:
            aTool.Start({ "sh", "-c", "xclip -o -selection clipboard -t UTF8_STRING > '" + aClipboardFile + "'" });
            nStage = 4;
            return false;
        case 4:   // xclip offers a text; Control+V pastes it over the selection
            aTool.Start({ "sh", "-c", "printf '" + aOffered + "' | xclip -i -selection clipboard" });
            nStage = 5;
            return false;
        case 5:
            aTool.Start(At(aDlg, aDlg.Inside(aDlg.aSecond), { "click", "1", "key", "ctrl+a", "ctrl+v" }));
            nStage = 6;
            return false;
        default:
            if (Bytes(aDlg.aSecond.GetText()) != aOffered)
                return false;
            aDlg.EndDialog(1);
            return true;
        }
    });
    EXPECT_EQ(aDlg.Execute(), 1);
    EXPECT_FALSE(aSteps.bTimedOut) << "stage " << nStage;
    EXPECT_EQ(ReadTextFile(aPrimaryFile), aGreeting);
    EXPECT_EQ(ReadTextFile(aClipboardFile), aGreeting);
    EXPECT_EQ(Bytes(aDlg.aSecond.GetText()), aOffered);
    EXPECT_EQ(Bytes(aDlg.aFirst.GetText()), aGreeting);
    // Taking the clipboard back ends xclip's offer, and with it xclip.
    EXPECT_TRUE(Clipboard::CopyString(String("end")));
}
