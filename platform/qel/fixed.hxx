#ifndef QEL_FIXED_HXX
#define QEL_FIXED_HXX

#include <qel/bitmap.hxx>
#include <qel/control.hxx>

// A text that wraps at word boundaries within its width; WB_CENTER and WB_RIGHT align the
// lines. Its background brush fills it first.
class FixedText : public Control
{
public:
    FixedText(Window* pParent, WinBits nStyle = 0) : Control(pParent, nStyle, "fixedtext") {}
    FixedText(Window* pParent, const ResId& rResId) : Control(pParent, rResId, "fixedtext") {}
    void Paint(const Rectangle& rRect) override;
};

// A picture at the top-left of the window. From a resource: "bitmap <file>".
class FixedBitmap : public Control
{
public:
    FixedBitmap(Window* pParent, WinBits nStyle = 0) : Control(pParent, nStyle, "fixedbitmap") {}
    FixedBitmap(Window* pParent, const ResId& rResId);
    void SetBitmap(const Bitmap& rBitmap);
    const Bitmap& GetBitmap() const { return aBitmap; }
    void Paint(const Rectangle& rRect) override;

private:
    Bitmap aBitmap;
};

// A frame with its text as a title at the top; it takes no input.
class GroupBox : public Control
{
public:
    GroupBox(Window* pParent, WinBits nStyle = 0) : Control(pParent, nStyle, "groupbox") {}
    GroupBox(Window* pParent, const ResId& rResId) : Control(pParent, rResId, "groupbox") {}
    void Paint(const Rectangle& rRect) override;
};

#endif
