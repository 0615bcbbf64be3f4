// Editing in one-line fields: UTF-8 characters, the selection and the text exchange, headless.
#include <qel/app.hxx>
#include <qel/clipboard.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/exchange.hxx>
#include <qel/field.hxx>
#include <qel/headless.hxx>
#include <qel/loop.hxx>
#include <tulk/fsys.hxx>
#include <tulk/stream.hxx>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Holds one window with one focused field. Unlike posting alone, its helpers Key and Mouse also
// run the event loop until it is empty, so a test can check the result on the next line.
class EditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayBackend(&aBackend);
        aWin = std::make_unique<WorkWindow>(nullptr);
        aWin->SetSizePixel(Size(400, 100));
        aEdit = std::make_unique<Edit>(aWin.get());
        aEdit->SetPosSizePixel(Point(10, 10), Size(300, 24));
        aEdit->Show();
        aWin->Show();
        // Key events are addressed to the window's frame and reach the field only through the
        // focus.
        aEdit->GrabFocus();
    }
    void TearDown() override
    {
        // The field is a child of the window and goes first; the display goes last because both
        // windows use it.
        aEdit.reset();
        aWin.reset();
        SetDisplayBackend(nullptr);
    }

    void Key(uint16_t nCode, uint16_t nModifier = 0, uint32_t nChar = 0)
    {
        DisplayEvent e;
        e.eKind = DisplayEventKind::KeyInput;
        e.nFrame = aWin->GetFrameId();
        e.nKeyCode = nCode;
        e.nChar = nChar;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
        Drain();
    }
    // x counts from the left edge of the field. The height is fixed at 12, the middle of a field
    // 24 pixels high. nClicks is 2 for the second press of a double click.
    void Mouse(DisplayEventKind eKind, int32_t x, uint16_t nButtons, uint16_t nClicks = 1, uint16_t nModifier = 0)
    {
        DisplayEvent e;
        e.eKind = eKind;
        e.nFrame = aWin->GetFrameId();
        e.aPos = aEdit->OutputToScreenPixel(Point(x, 12));
        e.nButtons = nButtons;
        e.nClicks = nClicks;
        e.nModifier = nModifier;
        aBackend.PostEvent(e);
        Drain();
    }
    // Handles events without waiting for new ones until ProcessOnce reports that nothing was left
    // to do.
    void Drain()
    {
        while (EventLoop::ProcessOnce(false))
        {
        }
    }
    // The x of the boundary before byte nPos of the field's text.
    int32_t XOf(uint16_t nPos) { return 3 + aEdit->GetTextWidth(aEdit->GetText(), 0, nPos); }
    // Copies by length, so tests compare the exact bytes, including those that form no valid
    // UTF-8.
    std::string Text() { return std::string(aEdit->GetText().GetStr(), aEdit->GetText().Len()); }
    std::string Selected() { return std::string(aEdit->GetSelected().GetStr(), aEdit->GetSelected().Len()); }

    HeadlessBackend aBackend;
    Application aApp;
    std::unique_ptr<WorkWindow> aWin;
    std::unique_ptr<Edit> aEdit;
};

// CountModify is a plain function without an object, so its count lives here. A test sets it to 0
// before use.
int nModified = 0;
long CountModify(void*, void*)
{
    ++nModified;
    return 0;
}
}

// "é" is two bytes, "€" three, 0xFF a byte of no character: each is one step of the cursor
// and of Backspace and Delete, and the bytes of the damaged one come back unchanged.
TEST_F(EditTest, CursorAndErasingMoveByCharacters)
{
    // The characters take 1, 2, 3, 1 and 1 bytes, so the boundaries are 0, 1, 3, 6, 7 and 8.
    // SetText leaves the cursor at the end, 8.
    aEdit->SetText(String("a\xC3\xA9\xE2\x82\xAC\xFFz"));
    EXPECT_EQ(aEdit->GetCursorPos(), 8);
    // Five steps reach the start; the sixth must stay at 0. The forward list ends the same way
    // with 8 twice.
    const uint16_t aBack[] = {7, 6, 3, 1, 0, 0};
    for (uint16_t nExpected : aBack)
    {
        Key(KEY_LEFT);
        EXPECT_EQ(aEdit->GetCursorPos(), nExpected);
    }
    const uint16_t aForward[] = {1, 3, 6, 7, 8, 8};
    for (uint16_t nExpected : aForward)
    {
        Key(KEY_RIGHT);
        EXPECT_EQ(aEdit->GetCursorPos(), nExpected);
    }
    aEdit->SetCursorPos(2);   // inside "é": goes to its start
    EXPECT_EQ(aEdit->GetCursorPos(), 1);

    aEdit->SetCursorPos(7);
    Key(KEY_BACKSPACE, 0, 0x08);   // the stray byte
    EXPECT_EQ(Text(), "a\xC3\xA9\xE2\x82\xACz");
    Key(KEY_BACKSPACE, 0, 0x08);   // the euro sign, whole
    EXPECT_EQ(Text(), "a\xC3\xA9z");
    // Home and one step right put the cursor at 1, before "é"; Delete then has to take both of its
    // bytes.
    Key(KEY_HOME);
    Key(KEY_RIGHT);
    Key(KEY_DELETE);
    EXPECT_EQ(Text(), "az");

    aEdit->SetText(String("x\xFF\xFEy"));   // a name that is no UTF-8 keeps its bytes
    // Two steps left lead from 4 to 2, between the two stray bytes. Each counts as a character of
    // its own, so the insertion may separate them.
    Key(KEY_LEFT);
    Key(KEY_LEFT);
    aEdit->Type(String("\xC3\xA4"));
    EXPECT_EQ(Text(), "x\xFF\xC3\xA4\xFEy");
}

TEST_F(EditTest, TypedCharactersBecomeUtf8WithinTheLengthInBytes)
{
    nModified = 0;
    aEdit->SetModifyHdl(Link(nullptr, CountModify));
    // The event carries a code point, not bytes; the field encodes it. The four characters here
    // take 2, 3, 1 and 4 bytes, the 10 checked further down.
    Key(0, 0, 0xE9);         // é
    Key(0, 0, 0x20AC);       // €
    Key(0, KEY_SHIFT, 'A');
    Key(0, 0, 0x1F600);      // beyond the 16-bit plane
    // The literal is split because "A" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(Text(), "\xC3\xA9\xE2\x82\xAC" "A\xF0\x9F\x98\x80");
    // One call for each character, not for each byte.
    EXPECT_EQ(nModified, 4);
    // Keys that type nothing, control characters and surrogates insert nothing.
    Key(0, 0, 0x85);
    Key(0, 0, 0xD800);
    Key(KEY_A, KEY_MOD2, 'a');
    EXPECT_EQ(aEdit->GetText().Len(), 10);
    EXPECT_EQ(nModified, 4);

    // The limit counts bytes: a character that would not fit whole stays out.
    aEdit->SetText(String());
    aEdit->SetMaxTextLen(4);
    // "ab" uses 2 of the 4 bytes. The euro sign would need 3 more and is left out, but typing goes
    // on, and "c" still fits.
    aEdit->Type(String("ab\xE2\x82\xAC" "c"));
    EXPECT_EQ(Text(), "abc");
    // 0 lifts the limit, so the 6 bytes of the next text are accepted.
    aEdit->SetMaxTextLen(0);
    aEdit->SetText(String("\xC3\xA9\xC3\xA9\xC3\xA9"));
    // A lower limit also shortens text already there. Cutting at 5 would split the third "é", so
    // the text ends at 4.
    aEdit->SetMaxTextLen(5);
    EXPECT_EQ(Text(), "\xC3\xA9\xC3\xA9");
}

TEST_F(EditTest, KeysSelectAndTypingReplacesTheSelection)
{
    aEdit->SetText(String("Umlaut_\xC3\xA4_\xC3\xB6.txt"));
    // The text has 16 bytes; four steps with Shift move the cursor to 12 while the anchor stays at
    // 16.
    Key(KEY_LEFT, KEY_SHIFT);
    Key(KEY_LEFT, KEY_SHIFT);
    Key(KEY_LEFT, KEY_SHIFT);
    Key(KEY_LEFT, KEY_SHIFT);
    EXPECT_EQ(Selected(), ".txt");
    Key(KEY_LEFT);                            // collapses at the selection's start
    EXPECT_FALSE(aEdit->HasSelection());
    EXPECT_EQ(aEdit->GetCursorPos(), 12);
    Key(KEY_HOME, KEY_SHIFT);
    EXPECT_EQ(Selected(), "Umlaut_\xC3\xA4_\xC3\xB6");
    // The selection runs from 0 to 12, so Right ends at 12 and does not move one character
    // further.
    Key(KEY_RIGHT);                           // and at its end
    EXPECT_EQ(aEdit->GetCursorPos(), 12);
    // Selects ".txt" again, from 12 to the end, so that the typed text replaces it.
    Key(KEY_END, KEY_SHIFT);
    aEdit->Type(String(".pdf"));
    EXPECT_EQ(Text(), "Umlaut_\xC3\xA4_\xC3\xB6.pdf");

    Key(KEY_A, KEY_MOD1);
    EXPECT_EQ(Selected(), Text());
    Key(KEY_BACKSPACE, 0, 0x08);
    EXPECT_EQ(Text(), "");

    aEdit->SetText(String("abcdef"));
    // The end is exclusive: 1 to 4 covers "bcd".
    aEdit->SetSelection(1, 4);
    Key(KEY_DELETE);
    EXPECT_EQ(Text(), "aef");
    aEdit->SetSelection(0, 3);
    EXPECT_EQ(Selected(), "aef");
    // With a selection from 0 to 3, Left goes to its start; a plain step from 3 would have given
    // 2.
    Key(KEY_LEFT);
    EXPECT_EQ(aEdit->GetCursorPos(), 0);
}

TEST_F(EditTest, MouseDragAndDoubleClickSelect)
{
    // Byte positions: "f" is at 2, "é" takes 3 and 4, and the blank is at 5. The drag starts a
    // pixel right of boundary 2 and ends a pixel left of boundary 5, so both ends must snap to the
    // nearest boundary.
    aEdit->SetText(String("caf\xC3\xA9 au lait"));
    // A drag from before "f" to after "é".
    Mouse(DisplayEventKind::MouseButtonDown, XOf(2) + 1, MOUSE_LEFT);
    Mouse(DisplayEventKind::MouseMove, XOf(4), MOUSE_LEFT);
    Mouse(DisplayEventKind::MouseMove, XOf(5) - 1, MOUSE_LEFT);
    Mouse(DisplayEventKind::MouseButtonUp, XOf(5) - 1, MOUSE_LEFT);
    EXPECT_EQ(Selected(), "f\xC3\xA9");
    String aPrimary;
    // Selecting with the mouse is enough to fill the primary selection; no copy command was given.
    ASSERT_TRUE(PrimarySelection::PasteString(aPrimary));
    EXPECT_EQ(aPrimary, String("f\xC3\xA9"));

    // Moving without the button held selects nothing more.
    Mouse(DisplayEventKind::MouseMove, XOf(12), 0);
    EXPECT_EQ(Selected(), "f\xC3\xA9");

    // Shift with a click extends from the anchor.
    Mouse(DisplayEventKind::MouseButtonDown, XOf(8), MOUSE_LEFT, 1, KEY_SHIFT);
    Mouse(DisplayEventKind::MouseButtonUp, XOf(8), MOUSE_LEFT, 1, KEY_SHIFT);
    // The anchor is still at 2, where the drag began, so the selection now covers bytes 2 to 8.
    EXPECT_EQ(Selected(), "f\xC3\xA9 au");

    // A double click takes the word under the pointer, letters beyond ASCII included.
    Mouse(DisplayEventKind::MouseButtonDown, XOf(1), MOUSE_LEFT);
    Mouse(DisplayEventKind::MouseButtonUp, XOf(1), MOUSE_LEFT);
    Mouse(DisplayEventKind::MouseButtonDown, XOf(1), MOUSE_LEFT, 2);
    Mouse(DisplayEventKind::MouseButtonUp, XOf(1), MOUSE_LEFT);
    EXPECT_EQ(Selected(), "caf\xC3\xA9");
    Mouse(DisplayEventKind::MouseButtonDown, XOf(10), MOUSE_LEFT, 2);
    Mouse(DisplayEventKind::MouseButtonUp, XOf(10), MOUSE_LEFT);
    EXPECT_EQ(Selected(), "lait");
}

TEST_F(EditTest, SelectionIsDrawnHighlighted)
{
    // Wide letters leave room for the strips of four pixels looked at below.
    aEdit->SetText(String("WWWWWWWW"));
    aEdit->SetSelection(0, 4);
    // Lets the pending repaint happen before pixels are read.
    Drain();
    // Boundary 1 lies inside the selection from 0 to 4, boundary 6 well outside.
    int32_t xSelected = XOf(1), xPlain = XOf(6);
    // Searches a strip over most of the field's height for one matching pixel, as letters may
    // cover part of the background.
    auto aHasPixel = [&](int32_t x0, int32_t x1, uint32_t nRGB) {
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = 2; y < 22; ++y)
                if (aEdit->GetPixelRGB(x, y) == nRGB)
                    return true;
        return false;
    };
    uint32_t nHighlight = Color(COL_HIGHLIGHT).GetRGB();
    EXPECT_TRUE(aHasPixel(xSelected, xSelected + 4, nHighlight));
    EXPECT_FALSE(aHasPixel(xPlain, xPlain + 4, nHighlight));
    // Placing the cursor drops the selection, so the highlight must vanish from the same strip.
    aEdit->SetCursorPos(0);
    Drain();
    EXPECT_FALSE(aHasPixel(xSelected, xSelected + 4, nHighlight));
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboardAsUtf8)
{
    aEdit->SetText(String("na\xC3\xAFve \xE2\x82\xAC"));
    // Seven bytes: "naïve" takes six because of the two-byte "ï", and the blank is the seventh.
    // The euro sign stays outside.
    aEdit->SetSelection(0, 7);
    Key(KEY_C, KEY_MOD1);
    std::shared_ptr<DataOffer> pOffer = aBackend.GetClipboard();
    ASSERT_NE(pOffer, nullptr);
    std::vector<uint8_t> aData;
    ASSERT_TRUE(pOffer->GetData(EXCHANGE_TYPE_UTF8_STRING, 100, aData));
    EXPECT_EQ(std::string(aData.begin(), aData.end()), "na\xC3\xAFve ");
    // The same offer converts on request: in Latin-1 the "ï" is the single byte 0xEF.
    ASSERT_TRUE(pOffer->GetData(EXCHANGE_TYPE_LATIN1_STRING, 100, aData));
    EXPECT_EQ(std::string(aData.begin(), aData.end()), "na\xEFve ");
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_STRING));

    // Copying left the selection in place, so the cut removes those same seven bytes.
    Key(KEY_X, KEY_MOD1);
    EXPECT_EQ(Text(), "\xE2\x82\xAC");
    // The cut left the cursor at the start; End moves it behind the euro sign, so the paste lands
    // there.
    Key(KEY_END);
    Key(KEY_V, KEY_MOD1);
    EXPECT_EQ(Text(), "\xE2\x82\xAC" "na\xC3\xAFve ");

    // What another program offers: line breaks become blanks, Latin-1 becomes UTF-8, and a
    // paste replaces the selection.
    struct Case
    {
        const char* pType;
        std::string aBytes;
        const char* pExpected;
    } aCases[] = {
        {EXCHANGE_TYPE_UTF8_STRING, "one\r\ntwo\tthree\x01", "one two three"},
        {EXCHANGE_TYPE_LATIN1_STRING, "gr\xFC\xDF", "gr\xC3\xBC\xC3\x9F"},
        {EXCHANGE_TYPE_TEXT_UTF8, "\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    // In the first case the pair of carriage return and line feed becomes one blank, not two, the
    // tab becomes another, and the control character 0x01 disappears. In the second, 0xFC and 0xDF
    // turn into two bytes each.
    for (const Case& c : aCases)
    {
        auto pOther = std::make_shared<MemoryDataOffer>();
        pOther->Add(c.pType, std::vector<uint8_t>(c.aBytes.begin(), c.aBytes.end()));
        aBackend.SetClipboard(pOther);
        // Selects what the previous case left, so that each paste replaces it instead of adding to
        // it.
        Key(KEY_A, KEY_MOD1);
        Key(KEY_V, KEY_MOD1);
        EXPECT_EQ(Text(), c.pExpected) << c.pType;
    }
    // A clipboard without text changes nothing.
    auto pPicture = std::make_shared<MemoryDataOffer>();
    pPicture->Add(EXCHANGE_TYPE_PNG, {1, 2, 3});
    aBackend.SetClipboard(pPicture);
    Key(KEY_V, KEY_MOD1);
    EXPECT_EQ(Text(), "\xE2\x82\xAC");
}

TEST_F(EditTest, MiddleClickPastesThePrimarySelectionAtThePointer)
{
    aEdit->SetText(String("ab"));
    ASSERT_TRUE(PrimarySelection::CopyString(String("\xC3\xA9")));
    // SetText left the cursor at 2, but the text goes in at boundary 1, where the pointer is.
    Mouse(DisplayEventKind::MouseButtonDown, XOf(1), MOUSE_MIDDLE);
    Mouse(DisplayEventKind::MouseButtonUp, XOf(1), MOUSE_MIDDLE);
    EXPECT_EQ(Text(), "a\xC3\xA9" "b");
    EXPECT_TRUE(aEdit->IsModified());
}

// Password fields give nothing away; read-only fields can be copied but not changed.
TEST_F(EditTest, PasswordAndReadOnlyFields)
{
    // A known text to tell whether the password field puts anything on the clipboard.
    Clipboard::CopyString(String("before"));
    aEdit->SetStyle(aEdit->GetStyle() | WB_PASSWORD);
    aEdit->SetText(String("s\xC3\xA9" "cret"));
    Key(KEY_A, KEY_MOD1);
    Key(KEY_C, KEY_MOD1);
    Key(KEY_X, KEY_MOD1);
    String aPasted;
    ASSERT_TRUE(Clipboard::PasteString(aPasted));
    // Neither the copy nor the cut reached the clipboard, and the cut did not remove the text
    // either.
    EXPECT_EQ(aPasted, String("before"));
    EXPECT_EQ(Text(), "s\xC3\xA9" "cret");
    // Positions by pointer count the stars, one a character.
    Mouse(DisplayEventKind::MouseButtonDown, 3 + aEdit->GetTextWidth(String("**")), MOUSE_LEFT);
    Mouse(DisplayEventKind::MouseButtonUp, 3 + aEdit->GetTextWidth(String("**")), MOUSE_LEFT);
    // Two stars stand for "s" and "é", which are three bytes, so the cursor is at 3 and not at 2.
    EXPECT_EQ(aEdit->GetCursorPos(), 3);

    // Replaces the whole style, so WB_PASSWORD is gone and the text may be copied again.
    aEdit->SetStyle(WB_READONLY);
    // Read-only stops the user's changes; setting the text from code still works.
    aEdit->SetText(String("fixed"));
    aEdit->Type(String("x"));
    Key(KEY_BACKSPACE, 0, 0x08);
    Key(KEY_V, KEY_MOD1);
    Key(KEY_A, KEY_MOD1);
    // In a read-only field the cut acts as a copy: the text stays, and the clipboard changes from
    // "before" to "fixed".
    Key(KEY_X, KEY_MOD1);
    EXPECT_EQ(Text(), "fixed");
    ASSERT_TRUE(Clipboard::PasteString(aPasted));
    EXPECT_EQ(aPasted, String("fixed"));
}

TEST_F(EditTest, DateFieldTakesTheSameSelectionRules)
{
    DateField aDate(aWin.get());
    aDate.SetPosSizePixel(Point(10, 50), Size(200, 24));
    aDate.Show();
    aDate.SetDate(Date(20250301));
    aDate.GrabFocus();
    // If the date field did not have the focus, the key below would go to another control.
    ASSERT_TRUE(aDate.HasFocus());
    Key(KEY_A, KEY_MOD1);
    EXPECT_EQ(aDate.GetSelected(), aDate.GetText());
    // The typed text replaces the selected date and is read as month, day and year, which gives
    // 20261224.
    aDate.Type(String("12/24/2026"));
    EXPECT_EQ(aDate.GetDate(), Date(20261224));
}

// A name as the user edits it in a field reaches the file system byte for byte, whether it is
// UTF-8 or not: listed, opened, copied and renamed with the bytes it has.
TEST_F(EditTest, NamesThatAreAndAreNotUtf8KeepTheirBytes)
{
    char aTemplate[] = "/tmp/qel-names-XXXXXX";
    ASSERT_NE(mkdtemp(aTemplate), nullptr);
    const std::string aFolder = aTemplate;
    // One valid name, one with bytes that never occur in UTF-8, and one that breaks off after two
    // of the euro sign's three bytes.
    const std::string aNames[] = {"Umlaut_\xC3\xA4_\xC3\xB6.txt", "bad_\xFF\xFE.txt", "cut_\xE2\x82.txt"};
    for (const std::string& rName : aNames)
    {
        SCOPED_TRACE(rName);
        const std::string aPath = aFolder + "/" + rName;
        int nFd = open(aPath.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        ASSERT_GE(nFd, 0);
        ASSERT_EQ(write(nFd, "data", 4), 4);
        close(nFd);

        Dir aDir(DirEntry(String(aFolder.c_str())), FSYS_KIND_FILE);
        // Exactly one file is expected, so each round has to delete its files before the next
        // begins.
        ASSERT_EQ(aDir.Count(), 1);
        String aListed = aDir[0].GetName();
        EXPECT_EQ(std::string(aListed.GetStr(), aListed.Len()), rName);

        // The user puts the cursor before ".txt" and types "-1".
        aEdit->SetText(aListed);
        // SetText puts the cursor at the end, and the four characters of ".txt" are one step each.
        for (int i = 0; i < 4; ++i)
            Key(KEY_LEFT);
        aEdit->Type(String("-1"));
        const std::string aNewName = rName.substr(0, rName.size() - 4) + "-1.txt";
        ASSERT_EQ(Text(), aNewName);

        DirEntry aOld(String(aPath.c_str()));
        const String aFolderSlash((aFolder + "/").c_str());
        DirEntry aNew(aFolderSlash + aEdit->GetText());
        // The rename leaves only the new name and the copy adds a second file, so the folder must
        // hold exactly these two.
        ASSERT_EQ(aOld.MoveTo(aNew), FSYS_ERR_OK);
        DirEntry aCopy(aFolderSlash + String("copy of ") + aEdit->GetText());
        ASSERT_EQ(aNew.CopyTo(aCopy), FSYS_ERR_OK);
        std::vector<std::string> aOnDisk;
        // Lists the folder through the standard library, as a check independent of the toolkit's
        // own directory code.
        for (const auto& r : std::filesystem::directory_iterator(aFolder))
            aOnDisk.push_back(r.path().filename().string());
        // A directory is listed in no particular order, so both lists are sorted before they are
        // compared.
        std::sort(aOnDisk.begin(), aOnDisk.end());
        std::vector<std::string> aExpected = {aNewName, "copy of " + aNewName};
        std::sort(aExpected.begin(), aExpected.end());
        EXPECT_EQ(aOnDisk, aExpected);

        QelFileStream aStream(aCopy.GetFull(), STREAM_READ);
        ASSERT_TRUE(aStream.IsOpen());
        // Larger than the file, so a count of 4 shows that reading stopped at its end. The zeros
        // left behind the data terminate the string compared below.
        char aData[8] = {};
        EXPECT_EQ(aStream.Read(aData, sizeof(aData)), 4u);
        EXPECT_EQ(std::string(aData), "data");
        aStream.Close();
        ASSERT_EQ(aNew.Kill(), FSYS_ERR_OK);
        ASSERT_EQ(aCopy.Kill(), FSYS_ERR_OK);
    }
    std::filesystem::remove_all(aFolder);
}
