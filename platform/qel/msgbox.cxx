/*
 * Builds modal question boxes out of a style word: one group of bits picks the set of buttons,
 * another picks the default button. Both kinds of constructor end in Init, which creates the text
 * and the buttons and then calls Layout to size everything around the message. Execute first lets
 * DialogScript answer and only otherwise runs the dialog, which ButtonHdl ends with the answer of
 * the pressed button. The info, warning, error and query boxes differ only in their resource kind
 * and default buttons.
 */
#include <qel/msgbox.hxx>
#include <qel/app.hxx>
#include <qel/control.hxx>
#include <qel/fixed.hxx>
#include <qel/testscript.hxx>

#include <algorithm>
#include <cstring>

namespace
{
// The match is exact, so a missing or differently spelled word gives nDefault: yes and no for a
// QueryBox, a single OK for the other kinds.
WinBits ButtonsFromText(const std::string& r, WinBits nDefault)
{
    if (r == "ok")
        return WB_OK;
    if (r == "okcancel")
        return WB_OK_CANCEL;
    if (r == "yesno")
        return WB_YES_NO;
    if (r == "yesnocancel")
        return WB_YES_NO_CANCEL;
    if (r == "retrycancel")
        return WB_RETRY_CANCEL;
    return nDefault;
}

WinBits DefaultFromText(const std::string& r)
{
    if (r == "ok")
        return WB_DEF_OK;
    if (r == "cancel")
        return WB_DEF_CANCEL;
    if (r == "retry")
        return WB_DEF_RETRY;
    if (r == "yes")
        return WB_DEF_YES;
    if (r == "no")
        return WB_DEF_NO;
    // No default bit at all makes Init choose the first button.
    return 0;
}

// The resource statement of a message box: its own kind first, then the general one.
const char* ChooseKind(const ResId& rResId, const char* pKind)
{
    // The node is only a probe for whether the resource exists under its own kind; its contents
    // are not used here.
    ResNode aNode;
    if (strcmp(pKind, "messbox") != 0 && !ResMgr::Resolve(rResId, pKind, aNode))
        return "messbox";
    return pKind;
}

constexpr int32_t BUTTON_WIDTH = 80;
constexpr int32_t BUTTON_HEIGHT = 24;
constexpr int32_t MARGIN = 12;
}

MessBox::MessBox(Window* pParent, WinBits nStyle, const String& rTitle, const String& rMessage)
    : ModalDialog(pParent, nStyle, nullptr, "messbox"), aMessText(rMessage)
{
    // An empty title becomes the application's name, provided there is an application object. The
    // boxes built from a plain message rely on this, as they pass an empty title.
    SetText(rTitle.Len() || !GetpApp() ? rTitle : GetpApp()->GetAppName());
    Init(nStyle);
}

MessBox::MessBox(Window* pParent, const ResId& rResId) : MessBox(pParent, rResId, "messbox", WB_OK)
{
}

MessBox::MessBox(Window* pParent, const ResId& rResId, const char* pResKind, WinBits nDefaultButtons)
    : ModalDialog(pParent, 0, &rResId, ChooseKind(rResId, pResKind))
{
    const ResNode& r = GetResNode();
    aMessText = String(r.GetText("text").c_str());
    SetText(String(r.GetText("title").c_str()));
    WinBits nStyle = ButtonsFromText(r.GetText("buttons"), nDefaultButtons) | DefaultFromText(r.GetText("default"));
    // The texts and the style have been taken out of the node by now; r is not used after this
    // point.
    FreeResource();
    Init(nStyle);
}

// Defined here, where the included headers make the button and text types complete, as the
// unique_ptr members need in order to delete them.
MessBox::~MessBox() = default;

void MessBox::Init(WinBits nStyle)
{
    struct Choice
    {
        const char* pText;
        short nAnswer;
        WinBits nDefBit;
    };
    std::vector<Choice> aChoices;
    // The sets are tested in this order and the first match wins; a style without any of them, or
    // with WB_OK, gets the single OK button.
    if (nStyle & WB_OK_CANCEL)
        aChoices = {{"OK", RET_OK, WB_DEF_OK}, {"Cancel", RET_CANCEL, WB_DEF_CANCEL}};
    else if (nStyle & WB_YES_NO)
        aChoices = {{"Yes", RET_YES, WB_DEF_YES}, {"No", RET_NO, WB_DEF_NO}};
    else if (nStyle & WB_YES_NO_CANCEL)
        aChoices = {{"Yes", RET_YES, WB_DEF_YES}, {"No", RET_NO, WB_DEF_NO}, {"Cancel", RET_CANCEL, WB_DEF_CANCEL}};
    else if (nStyle & WB_RETRY_CANCEL)
        aChoices = {{"Retry", RET_RETRY, WB_DEF_RETRY}, {"Cancel", RET_CANCEL, WB_DEF_CANCEL}};
    else
        aChoices = {{"OK", RET_OK, WB_DEF_OK}};
    // Only default bits that belong to a button of this box count. WB_YES_NO with WB_DEF_CANCEL
    // matches neither button, so Yes becomes the default.
    bool bAnyDefault = std::any_of(aChoices.begin(), aChoices.end(), [&](const Choice& c) { return nStyle & c.nDefBit; });

    pText = std::make_unique<FixedText>(this, 0);
    pText->Show();
    for (size_t i = 0; i < aChoices.size(); ++i)
    {
        bool bDefault = (nStyle & aChoices[i].nDefBit) || (!bAnyDefault && i == 0);
        WinBits nBits = WB_TABSTOP | (bDefault ? WB_DEFBUTTON : 0);
        std::unique_ptr<PushButton> p;
        if (aChoices[i].nAnswer == RET_CANCEL)
            p = std::make_unique<CancelButton>(this, nBits);
        else
            p = std::make_unique<PushButton>(this, nBits);
        p->SetText(String(aChoices[i].pText));
        p->SetClickHdl(LINK(this, MessBox, ButtonHdl));
        p->Show();
        aButtons.push_back(std::move(p));
        // aAnswers runs parallel to aButtons: GetButton and ButtonHdl find an answer by the
        // button's index, so both must grow together.
        aAnswers.push_back(aChoices[i].nAnswer);
    }
    Layout();
}

void MessBox::Layout()
{
    int32_t nButtons = int32_t(aButtons.size());
    // Buttons stand 8 pixels apart: two of them take 2 * 80 + 8 = 168 pixels, three take 256.
    int32_t nButtonsWidth = nButtons * BUTTON_WIDTH + (nButtons - 1) * 8;
    int32_t nTextWidth = std::min<int32_t>(400, GetTextWidth(aMessText));
    // The message widens the box up to 400 pixels and wraps beyond that; the inner width is at
    // least 200. Two buttons under a short message give 200 + 24 = 224.
    int32_t nWidth = std::max(nButtonsWidth, std::max<int32_t>(nTextWidth, 200)) + 2 * MARGIN;
    int32_t nInner = nWidth - 2 * MARGIN;
    // Count the wrapped lines the same way the text will wrap them.
    int32_t nLines = 1;
    {
        String aLine;
        for (uint16_t w = 0; w < aMessText.GetTokenCount(' '); ++w)
        {
            String aWord = aMessText.GetToken(w, ' ');
            String aTry = aLine.Len() ? aLine + " " + aWord : aWord;
            // A word too wide for the line is not counted twice: with aLine empty it simply starts
            // the line it is on.
            if (aLine.Len() && GetTextWidth(aTry) > nInner)
            {
                ++nLines;
                aLine = aWord;
            }
            else
                aLine = aTry;
        }
        for (uint16_t i = 0; i < aMessText.Len(); ++i)
            if (aMessText.GetChar(i) == '\n')
                ++nLines;
    }
    int32_t nTextHeight = nLines * GetTextHeight();
    pText->SetPosSizePixel(Point(MARGIN, MARGIN), Size(nInner, nTextHeight));
    pText->SetText(aMessText);
    int32_t nButtonTop = MARGIN + nTextHeight + MARGIN;
    // The row of buttons is aligned to the right margin: with a width of 224 and two buttons, x
    // starts at 224 - 12 - 168 = 44.
    int32_t x = nWidth - MARGIN - nButtonsWidth;
    for (auto& p : aButtons)
    {
        p->SetPosSizePixel(Point(x, nButtonTop), Size(BUTTON_WIDTH, BUTTON_HEIGHT));
        x += BUTTON_WIDTH + 8;
    }
    SetSizePixel(Size(nWidth, nButtonTop + BUTTON_HEIGHT + MARGIN));
}

void MessBox::SetMessText(const String& rText)
{
    // A new message can change the number of lines, so the text, the buttons and the box itself
    // are all placed again.
    aMessText = rText;
    Layout();
}

PushButton* MessBox::GetButton(short nAnswer) const
{
    for (size_t i = 0; i < aButtons.size(); ++i)
        if (aAnswers[i] == nAnswer)
            return aButtons[i].get();
    return nullptr;
}

short MessBox::Execute()
{
    // The message is captured before a script may answer, so it is recorded even when the dialog
    // never runs.
    DialogScript::CaptureMessText(aMessText.GetStr());
    short nAnswer;
    if (DialogScript::AnswerMessBox(*this, nAnswer))
        return nAnswer;
    short nResult = ModalDialog::Execute();
    // Escape or the window manager's close: the answer that declines.
    if (nResult == 0 && !GetButton(RET_CANCEL) && GetButton(RET_NO))
        nResult = RET_NO;
    return nResult;
}

IMPLEMENT_LINK(MessBox, ButtonHdl, PushButton*, pButton)
{
    // The buttons share this handler, so the sender's position tells which answer ends the dialog.
    for (size_t i = 0; i < aButtons.size(); ++i)
        if (aButtons[i].get() == pButton)
            EndDialog(aAnswers[i]);
    return 0;
}

InfoBox::InfoBox(Window* pParent, const String& rMessage) : MessBox(pParent, WB_OK, String(), rMessage)
{
}

InfoBox::InfoBox(Window* pParent, const ResId& rResId) : MessBox(pParent, rResId, "infobox", WB_OK)
{
}

WarningBox::WarningBox(Window* pParent, WinBits nStyle, const String& rMessage)
    : MessBox(pParent, nStyle, String(), rMessage)
{
}

WarningBox::WarningBox(Window* pParent, const ResId& rResId) : MessBox(pParent, rResId, "warningbox", WB_OK)
{
}

ErrorBox::ErrorBox(Window* pParent, WinBits nStyle, const String& rMessage)
    : MessBox(pParent, nStyle, String(), rMessage)
{
}

ErrorBox::ErrorBox(Window* pParent, const ResId& rResId) : MessBox(pParent, rResId, "errorbox", WB_OK)
{
}

// A style without a set of buttons gets yes and no, so passing just WB_DEF_NO gives a yes/no box
// with No as the default.
QueryBox::QueryBox(Window* pParent, WinBits nStyle, const String& rMessage)
    : MessBox(pParent, (nStyle & (WB_OK | WB_OK_CANCEL | WB_YES_NO | WB_YES_NO_CANCEL | WB_RETRY_CANCEL)) ? nStyle : nStyle | WB_YES_NO,
              String(), rMessage)
{
}

QueryBox::QueryBox(Window* pParent, const ResId& rResId) : MessBox(pParent, rResId, "querybox", WB_YES_NO)
{
}
