/*
 * Takes pictures dropped on the main window into the active document. QueryDrop says which formats
 * are welcome; Drop turns a bitmap or metafile into a Bitmap for DoReplacement and leaves other
 * drops, such as plain files, to the framework.
 */
#include "yabappwin.hxx"

#include <mib/app.hxx>
#include <qel/bitmap.hxx>
#include <qel/dragdrop.hxx>
#include <qel/exchange.hxx>
#include <qel/graphic.hxx>
#include <qel/metafile.hxx>
#include <yab/yabdoc.hxx>

YabAppWindow::~YabAppWindow() = default;

bool YabAppWindow::QueryDrop(DropEvent& /*rEvent*/)
{
    return DragServer::HasFormat(0, FORMAT_BITMAP) || DragServer::HasFormat(0, FORMAT_GDIMETAFILE) ||
           DragServer::HasFormat(0, FORMAT_FILE);
}

bool YabAppWindow::Drop(const DropEvent& rEvent)
{
    if (!DragServer::HasFormat(0, FORMAT_BITMAP) && !DragServer::HasFormat(0, FORMAT_GDIMETAFILE))
        return MibApplicationWindow::Drop(rEvent);
    MibApplication* pApp = MibApplication::Get();
    if (!pApp)
        return false;
    // Synchronous, so that the active shell fetched next is the one just activated.
    pApp->GetDispatcher()->Execute(MIB_SID_ACTIVATEDOC, 0, MIB_CALLMODE_SYNCHRON, nullptr);
    MibObjectShell* pShell = pApp->GetActiveObjectShell();
    if (!pShell)
        return false;
    Bitmap aBitmap;
    // A bitmap is preferred when both formats are offered; the metafile is drawn into one only
    // without it.
    if (DragServer::HasFormat(0, FORMAT_BITMAP))
        DragServer::PasteBitmap(0, aBitmap);
    else
    {
        GDIMetaFile aMetaFile;
        if (DragServer::PasteGDIMetaFile(0, aMetaFile) && !aMetaFile.IsEmpty())
            aBitmap = Graphic(aMetaFile).GetBitmap();
    }
    // A picture that could not be read must not wipe the document's.
    if (aBitmap.IsEmpty())
        return false;
    DoReplacement(pShell, aBitmap);
    return true;
}
