#ifndef QEL_CLIPBOARD_HXX
#define QEL_CLIPBOARD_HXX

// The clipboard, shared with the display's other programs (the X CLIPBOARD selection); with
// no display it lives in this process. Formats are those of qel/exchange.hxx: a bitmap
// (FORMAT_BITMAP) travels as PNG, a metafile (FORMAT_GDIMETAFILE) in its own byte form.
//
//   if (Clipboard::HasFormat(FORMAT_BITMAP))
//   {
//       Bitmap aBmp;
//       if (Clipboard::PasteBitmap(aBmp))
//           ...aBmp holds the picture...
//   }
//   else if (Clipboard::HasFormat(FORMAT_GDIMETAFILE))
//   {
//       GDIMetaFile aMtf;
//       if (Clipboard::PasteGDIMetaFile(aMtf))
//           aBmp = Graphic(aMtf).GetBitmap();
//   }
//
// What is pasted comes from another program: it is read up to a bound and decoded with
// checks (qel/pngio.hxx, qel/metafile.hxx), and anything it refuses leaves the caller's object unchanged with
// the answer false. HasFormat only says what is offered: a paste of an offered format may
// still fail. Copy... replaces the clipboard's content; this process then answers other
// programs' requests for it while it runs.
//
// Text (FORMAT_STRING) is UTF-8 inside the toolkit and on the display; text offered only as
// Latin-1 is converted when pasted. PrimarySelection is the display's other text exchange: the
// text the user selected last, which a middle click pastes.

#include <cstdint>

class Bitmap;
class String;
class GDIMetaFile;

class Clipboard
{
public:
    static bool HasFormat(uint32_t nFormat);
    static bool PasteBitmap(Bitmap& rBitmap);
    static bool PasteGDIMetaFile(GDIMetaFile& rMetaFile);
    static bool CopyBitmap(const Bitmap& rBitmap);
    static bool CopyGDIMetaFile(const GDIMetaFile& rMetaFile);
    // The empty text is not copied (false).
    static bool CopyString(const String& rText);
    static bool PasteString(String& rText);
    // Empties the clipboard when this process holds it.
    static void Clear();
};

class PrimarySelection
{
public:
    static bool CopyString(const String& rText);
    static bool PasteString(String& rText);
};

#endif
