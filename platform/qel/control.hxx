#ifndef QEL_CONTROL_HXX
#define QEL_CONTROL_HXX

#include <cstdint>
#include <tulk/link.hxx>
#include <qel/bitmap.hxx>
#include <qel/window.hxx>

class ModalDialog;

// The base of the simple controls: a child window that paints itself with the toolkit's
// plain look (face, black frame, text in the default font). "~" in a text marks the
// mnemonic letter and is not drawn.
class Control : public Window
{
public:
    bool IsTabStop() const override { return false; }

protected:
    Control(Window* pParent, WinBits nStyle, const char* pResKind);
    Control(Window* pParent, const ResId& rResId, const char* pResKind);

    // The text as drawn: without the "~" marks.
    String GetDisplayText() const;
    // Draws the text in the rectangle (vertically centred; WB_CENTER/WB_RIGHT align it).
    void DrawControlText(const Rectangle& rRect, const String& rText, bool bCenter);
    // Draws the picture at rPos; a disabled control draws it in light greys.
    void DrawControlBitmap(const Point& rPos, const Bitmap& rBitmap);
    void DrawFocusMark(const Rectangle& rRect);
    // The modal dialog this control sits in, or null.
    ModalDialog* GetModalDialog() const;
};

// Symbols an ImageButton can show instead of a picture.
constexpr uint16_t SYMBOL_NOSYMBOL = 0;
constexpr uint16_t SYMBOL_SPIN_UP = 1;
constexpr uint16_t SYMBOL_SPIN_DOWN = 2;
constexpr uint16_t SYMBOL_ARROW_LEFT = 3;
constexpr uint16_t SYMBOL_ARROW_DOWN = 4;
constexpr uint16_t SYMBOL_ARROW_UP = 5;
constexpr uint16_t SYMBOL_ARROW_RIGHT = 6;

// A button: a press of the left mouse button released over it, or Space while it has the
// focus, is a click. Click is the user-level action and the virtual hook: the default calls
// the click handler with the button.
class Button : public Control
{
public:
    void SetClickHdl(const Link& rLink) { aClickHdl = rLink; }
    const Link& GetClickHdl() const { return aClickHdl; }
    virtual void Click();

    void MouseButtonDown(const MouseEvent& rEvent) override;
    void MouseButtonUp(const MouseEvent& rEvent) override;
    void MouseMove(const MouseEvent& rEvent) override;
    void KeyInput(const KeyEvent& rEvent) override;
    bool IsTabStop() const override { return !(GetStyle() & WB_NOTABSTOP); }
    bool IsPressed() const { return bPressed; }

protected:
    Button(Window* pParent, WinBits nStyle, const char* pResKind) : Control(pParent, nStyle, pResKind) {}
    Button(Window* pParent, const ResId& rResId, const char* pResKind) : Control(pParent, rResId, pResKind) {}

private:
    Link aClickHdl;
    bool bPressed = false;
    bool bTracking = false;
};

class PushButton : public Button
{
public:
    PushButton(Window* pParent, WinBits nStyle = 0) : Button(pParent, nStyle, "pushbutton") {}
    PushButton(Window* pParent, const ResId& rResId) : Button(pParent, rResId, "pushbutton") {}
    void Paint(const Rectangle& rRect) override;

protected:
    PushButton(Window* pParent, WinBits nStyle, const char* pResKind) : Button(pParent, nStyle, pResKind) {}
    PushButton(Window* pParent, const ResId& rResId, const char* pResKind) : Button(pParent, rResId, pResKind) {}
    // The face, frame and pressed look; the content is drawn by Paint.
    void PaintFrame();
};

// Without a click handler of its own it ends its modal dialog with 1.
class OKButton : public PushButton
{
public:
    OKButton(Window* pParent, WinBits nStyle = 0);
    OKButton(Window* pParent, const ResId& rResId);
    void Click() override;
};

// Without a click handler of its own it ends its modal dialog with 0.
class CancelButton : public PushButton
{
public:
    CancelButton(Window* pParent, WinBits nStyle = 0);
    CancelButton(Window* pParent, const ResId& rResId);
    void Click() override;
};

// Without a click handler of its own it does nothing (the suite has no help system here).
class HelpButton : public PushButton
{
public:
    HelpButton(Window* pParent, WinBits nStyle = 0);
    HelpButton(Window* pParent, const ResId& rResId);
};

// A push button showing a picture (centred) or a symbol. From a resource: "bitmap <file>" or
// "symbol <n>".
class ImageButton : public PushButton
{
public:
    ImageButton(Window* pParent, WinBits nStyle = 0) : PushButton(pParent, nStyle, "imagebutton") {}
    ImageButton(Window* pParent, const ResId& rResId);

    void SetBitmap(const Bitmap& rBitmap);
    void SetImage(const Bitmap& rBitmap) { SetBitmap(rBitmap); }
    const Bitmap& GetBitmap() const { return aBitmap; }
    void SetSymbol(uint16_t nSymbol);
    uint16_t GetSymbol() const { return nSymbol; }
    void Paint(const Rectangle& rRect) override;

private:
    Bitmap aBitmap;
    uint16_t nSymbol = SYMBOL_NOSYMBOL;
};

// A user click toggles the box, then calls the click handler. Check by program calls nothing.
class CheckBox : public Button
{
public:
    CheckBox(Window* pParent, WinBits nStyle = 0) : Button(pParent, nStyle, "checkbox") {}
    CheckBox(Window* pParent, const ResId& rResId);

    void Check(bool bCheck = true);
    bool IsChecked() const { return bChecked; }
    void Click() override;
    void Paint(const Rectangle& rRect) override;

private:
    bool bChecked = false;
};

// Radio buttons with the same parent form groups; a button with the style WB_GROUP starts a
// new group. Checking one (by program or by a user click) unchecks the others of its group;
// Check(false) may leave a group with none checked. A user click checks the button, then
// calls the click handler. Check by program calls nothing.
class RadioButton : public Button
{
public:
    RadioButton(Window* pParent, WinBits nStyle = 0) : Button(pParent, nStyle, "radiobutton") {}
    RadioButton(Window* pParent, const ResId& rResId);

    void Check(bool bCheck = true);
    bool IsChecked() const { return bChecked; }
    void Click() override;
    void Paint(const Rectangle& rRect) override;

private:
    void UncheckGroup();
    bool bChecked = false;
};

#endif
