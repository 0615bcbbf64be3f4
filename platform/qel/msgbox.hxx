#ifndef QEL_MSGBOX_HXX
#define QEL_MSGBOX_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <tulk/link.hxx>
#include <tulk/string.hxx>
#include <qel/dialog.hxx>

// Buttons of a message box, and which one Return presses.
constexpr WinBits WB_OK = 0x00010000;
constexpr WinBits WB_OK_CANCEL = 0x00020000;
constexpr WinBits WB_YES_NO = 0x00040000;
constexpr WinBits WB_YES_NO_CANCEL = 0x00080000;
constexpr WinBits WB_RETRY_CANCEL = 0x00100000;
constexpr WinBits WB_DEF_OK = 0x00200000;
constexpr WinBits WB_DEF_CANCEL = 0x00400000;
constexpr WinBits WB_DEF_RETRY = 0x00800000;
constexpr WinBits WB_DEF_YES = 0x01000000;
constexpr WinBits WB_DEF_NO = 0x02000000;

// The answers of Execute.
constexpr short RET_CANCEL = 0;
constexpr short RET_OK = 1;
constexpr short RET_YES = 2;
constexpr short RET_NO = 3;
constexpr short RET_RETRY = 4;

class PushButton;
class FixedText;

// A modal box with a message and buttons; Execute answers the RET_ value of the button
// pressed (Escape and the window manager's close answer RET_CANCEL, or RET_NO when there is
// no cancel button). From a resource (kinds "messbox", "infobox", "querybox", "warningbox",
// "errorbox"): "text", "title", "buttons ok|okcancel|yesno|yesnocancel|retrycancel",
// "default ok|cancel|retry|yes|no".
class MessBox : public ModalDialog
{
public:
    MessBox(Window* pParent, WinBits nStyle, const String& rTitle, const String& rMessage);
    MessBox(Window* pParent, const ResId& rResId);
    ~MessBox() override;

    void SetMessText(const String& rText);
    const String& GetMessText() const { return aMessText; }
    short Execute() override;
    // The button with that answer (tests), or null.
    PushButton* GetButton(short nAnswer) const;

protected:
    MessBox(Window* pParent, const ResId& rResId, const char* pResKind, WinBits nDefaultButtons);
    void Layout();

private:
    void Init(WinBits nStyle);
    DECLARE_LINK(ButtonHdl, PushButton*);

    String aMessText;
    std::vector<std::unique_ptr<PushButton>> aButtons;
    std::vector<short> aAnswers;
    std::unique_ptr<FixedText> pText;
};

class InfoBox : public MessBox
{
public:
    InfoBox(Window* pParent, const String& rMessage);
    InfoBox(Window* pParent, const ResId& rResId);
};

class WarningBox : public MessBox
{
public:
    WarningBox(Window* pParent, WinBits nStyle, const String& rMessage);
    WarningBox(Window* pParent, const ResId& rResId);
};

class ErrorBox : public MessBox
{
public:
    ErrorBox(Window* pParent, WinBits nStyle, const String& rMessage);
    ErrorBox(Window* pParent, const ResId& rResId);
};

class QueryBox : public MessBox
{
public:
    QueryBox(Window* pParent, WinBits nStyle, const String& rMessage);
    QueryBox(Window* pParent, const ResId& rResId);
};

#endif
