#ifndef QEL_DRAGDROP_HXX
#define QEL_DRAGDROP_HXX

// Drops from other programs onto the toolkit's windows.
//
// While something is dragged over a window, the toolkit asks Window::QueryDrop and, when the
// user lets go there, calls Window::Drop (qel/window.hxx); DragServer tells both what is
// dragged. Items: a dragged picture (FORMAT_BITMAP as image/png, FORMAT_GDIMETAFILE in the
// metafile's own byte form) is item 0; a dragged list of files has one item per file, all of
// format FORMAT_FILE.
//
//   bool MyWindow::QueryDrop(DropEvent&)
//   {
//       return DragServer::HasFormat(0, FORMAT_BITMAP) || DragServer::HasFormat(0, FORMAT_FILE);
//   }
//   bool MyWindow::Drop(const DropEvent&)
//   {
//       Bitmap aBmp;
//       if (DragServer::HasFormat(0, FORMAT_BITMAP))
//           return DragServer::PasteBitmap(0, aBmp) && Show(aBmp);
//       for (uint16_t i = 0; i < DragServer::GetItemCount(); ++i)
//           Open(DragServer::PasteFile(i));
//       return true;
//   }
//
// What is dropped comes from another program: a picture is read up to a bound and checked as
// it is decoded (qel/pngio.hxx, qel/metafile.hxx); a file list (text/uri-list) is read up to DROP_MAX_LIST_BYTES,
// and only local file: URIs of absolute paths become items, at most DROP_MAX_FILES of them.
// The paths are only paths: the toolkit opens, runs or hands nothing to a shell.
//
// Displays deliver drags as DisplayEvents (qel/displaybackend.hxx): the X11 backend as an
// XDND target, the headless one when a test posts them; DeliverDrop does the same at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <tulk/string.hxx>
#include <qel/gen.hxx>

class Bitmap;
class DataOffer;
class GDIMetaFile;
class Window;

constexpr size_t DROP_MAX_LIST_BYTES = size_t(1) << 20;
constexpr uint16_t DROP_MAX_FILES = 1024;

enum DropAction
{
    DROP_NONE = 0,
    DROP_COPY = 1
};

// A drag over a window, or its drop: where it is, in the window's own pixels.
class DropEvent
{
public:
    explicit DropEvent(const Point& rPosPixel, DropAction eDropAction = DROP_COPY)
        : aPos(rPosPixel), eAction(eDropAction)
    {
    }
    const Point& GetPosPixel() const { return aPos; }
    DropAction GetAction() const { return eAction; }

private:
    Point aPos;
    DropAction eAction = DROP_COPY;
};

// What the current drag carries; only meaningful inside QueryDrop and Drop (outside them
// nothing is offered and every call answers no).
class DragServer
{
public:
    // 0 without a drag; the number of files of a file list; 1 for anything else.
    static uint16_t GetItemCount();
    static bool HasFormat(uint16_t nItem, uint32_t nFormat);
    // Decodes the dragged picture; false (the bitmap unchanged) when there is none or it is
    // refused.
    static bool PasteBitmap(uint16_t nItem, Bitmap& rBitmap);
    // The same for a dragged metafile.
    static bool PasteGDIMetaFile(uint16_t nItem, GDIMetaFile& rMetaFile);
    // The absolute path of file nItem of a dragged file list; empty when there is none.
    static String PasteFile(uint16_t nItem);

    // For the toolkit's window system: the offer of the drag being handled, null after it.
    static void SetOffer(std::shared_ptr<DataOffer> pOffer);
};

// The local paths in a text/uri-list, in order: file: URIs with an empty host or
// "localhost" and an absolute path, percent-escapes decoded; comments, other schemes and
// remote hosts are skipped, and so are paths that would hold a NUL byte or pass 4096 bytes.
// At most DROP_MAX_FILES paths.
std::vector<std::string> ParseUriList(const uint8_t* pData, size_t nSize);

// Delivers a drag of the offer over rWindow at rPos (the window's pixels) and then its drop,
// as a display would; answers whether a window took the drop. For tests and tools.
bool DeliverDrop(Window& rWindow, const Point& rPos, std::shared_ptr<DataOffer> pOffer);

#endif
