#include <yab/yabdoc.hxx>

#include <yab/yabview.hxx>
#include <mib/app.hxx>
#include <pom/grfilter.hxx>
#include <qel/status.hxx>

#include <dlfcn.h>

namespace
{
constexpr uint16_t YAB_STR_PIXEL = 30101;
constexpr uint16_t YAB_STR_BIT = 30102;
constexpr uint16_t YAB_STR_KB = 30103;

String CoreText(uint16_t nId, const char* pDefault)
{
    ResMgr* pMgr = YabGetResMgr();
    // Without a manager or the string resource the built-in text is used, so the status bar works
    // before InitYabDll too.
    return pMgr && pMgr->IsAvailable("string", nId) ? String(ResId(nId, pMgr)) : String(pDefault);
}

StatusBar* GetBar()
{
    MibApplication* pApp = MibApplication::Get();
    return pApp ? pApp->GetStatusBar() : nullptr;
}

ErrCode FilterError(uint16_t nResult)
{
    switch (nResult)
    {
    case GRFILTER_OPENERROR:
        return STREAM_ERROR_NOTOPEN;
    case GRFILTER_NOTFOUND:
        return STREAM_ERROR_FILENOTFOUND;
    case GRFILTER_NOTAFILE:
        return STREAM_ERROR_NOTAFILE;
    case GRFILTER_TOOLARGE:
        return STREAM_ERROR_TOOBIG;
    case GRFILTER_ABORT:
        return STREAM_ERROR_GENERAL;
    default:
        return STREAM_ERROR_FORMAT;
    }
}

bool ReadDIB(const QelStorage& rStorage, const char* pName, Bitmap& rBitmap)
{
    std::unique_ptr<QelMemoryStream> pStream = rStorage.OpenStream(String(pName));
    return pStream && ReadBitmap(*pStream, rBitmap, true);
}
}

YabDrawDocShell::YabDrawDocShell() = default;

YabDrawDocShell::~YabDrawDocShell()
{
    // A view can outlive its document. Clearing its back pointer keeps the view's destructor from
    // touching aViews after it is gone.
    for (YabDrawView* pView : aViews)
        pView->DocumentGone();
    if (bActive)
        Deactivate();
}

const MibObjectFactory* YabDrawDocShell::GetObjectFactory() const
{
    // The class's factory lives in the program, which exports it by name.
    typedef MibObjectFactory* (*GetFactoryFunc)();
    // The string is the mangled name of YabDrawDocShell::GetFactory(), so renaming the class or
    // the method means changing it too. The lookup runs once; a symbol not found then stays null
    // for the rest of the process.
    static const GetFactoryFunc pGet =
        reinterpret_cast<GetFactoryFunc>(dlsym(RTLD_DEFAULT, "_ZN15YabDrawDocShell10GetFactoryEv"));
    return pGet ? pGet() : nullptr;
}

bool YabDrawDocShell::InitNew()
{
    aGraphic.Clear();
    return true;
}

bool YabDrawDocShell::DoLoad(MibMedium& rMedium)
{
    if (rMedium.IsStorage())
    {
        QelStorage* pStorage = rMedium.GetStorage();
        // Both branches read into locals and assign aGraphic only on success, so a failed load
        // keeps the previous picture.
        Bitmap aBitmap;
        if (!pStorage || !ReadDIB(*pStorage, YAB_DOCUMENT_STREAM, aBitmap))
        {
            rMedium.SetError(STREAM_ERROR_FORMAT);
            return false;
        }
        Bitmap aMask;
        // The mask is optional, but one that is present must be readable and exactly as large as
        // the picture; otherwise the whole load fails.
        if (pStorage->IsStream(String(YAB_MASK_STREAM)))
        {
            if (!ReadDIB(*pStorage, YAB_MASK_STREAM, aMask) || aMask.GetSizePixel() != aBitmap.GetSizePixel())
            {
                rMedium.SetError(STREAM_ERROR_FORMAT);
                return false;
            }
        }
        aGraphic = aMask.IsEmpty() ? Graphic(aBitmap) : Graphic(aBitmap, aMask);
    }
    else
    {
        GraphicFilter& rFilter = GetGrfFilter();
        const MibFilter* pFilter = rMedium.GetFilter();
        // Without a filter, or with one whose name the graphic filter doesn't list, the import
        // runs with DONTKNOW instead of a definite format.
        uint16_t nFormat = pFilter ? rFilter.GetImportFormatNumber(pFilter->GetName()) : GRFILTER_FORMAT_DONTKNOW;
        if (nFormat == GRFILTER_FORMAT_NOTFOUND)
            nFormat = GRFILTER_FORMAT_DONTKNOW;
        // ImportGraphic gets the file's name and not the medium's stream, so the medium is closed
        // first.
        rMedium.Close();
        Graphic aRead;
        if (Application* pApp = GetpApp())
            pApp->Wait(true);
        const uint16_t nResult = rFilter.ImportGraphic(aRead, rMedium.GetName(), nFormat);
        // Ends the wait state before the result is looked at, so the error return leaves it too.
        if (Application* pApp = GetpApp())
            pApp->Wait(false);
        if (nResult != GRFILTER_OK)
        {
            rMedium.SetError(FilterError(nResult));
            return false;
        }
        aGraphic = aRead;
    }
    // Runs after aGraphic is set, because the views build their own copy from it.
    for (YabDrawView* pView : aViews)
        pView->PictureChanged();
    UpdateStatusFields();
    return true;
}

bool YabDrawDocShell::DoSaveAs(MibMedium& rMedium)
{
    const MibFilter* pFilter = rMedium.GetFilter();
    // The storage is asked for only when the filter is the native format; a missing filter ends in
    // the error below.
    QelStorage* pStorage = pFilter && pFilter->IsOwnFormat() ? rMedium.GetStorage() : nullptr;
    if (!pStorage)
    {
        // The graphic filter has no export modules: only the native format can be written.
        rMedium.SetError(STREAM_ERROR_FORMAT);
        return false;
    }
    if (!pStorage->SetStreamData(String(YAB_DOCUMENT_STREAM), YabWriteDIB(aGraphic.GetBitmap())))
    {
        rMedium.SetError(STREAM_ERROR_TOOBIG);
        return false;
    }
    // An opaque picture must remove a mask left by an earlier save, or DoLoad would apply it to
    // the new picture.
    if (aGraphic.IsTransparent())
        pStorage->SetStreamData(String(YAB_MASK_STREAM), YabWriteDIB(aGraphic.GetMask()));
    else
        pStorage->Remove(String(YAB_MASK_STREAM));
    return true;
}

std::unique_ptr<Window> YabDrawDocShell::CreateView(Window* pParent)
{
    return std::make_unique<YabDrawView>(pParent, *this);
}

void YabDrawDocShell::Activate()
{
    // Set first, since UpdateStatusFields does nothing for an inactive document.
    bActive = true;
    UpdateStatusFields();
}

void YabDrawDocShell::Deactivate()
{
    bActive = false;
    // Clears the pointer position as well, which UpdateStatusFields leaves alone.
    if (StatusBar* pBar = GetBar())
        for (uint16_t nId : { YAB_FIELD_SIZE, YAB_FIELD_BITS, YAB_FIELD_KB, YAB_FIELD_POSITION })
            pBar->SetItemText(nId, String());
}

void YabDrawDocShell::SetGraphic(const Graphic& rGraphic)
{
    aGraphic = rGraphic;
    for (YabDrawView* pView : aViews)
        pView->PictureChanged();
    // Unlike DoLoad, a replacement is a change that still has to be saved.
    SetModified(true);
    UpdateStatusFields();
}

void YabDrawDocShell::UpdateStatusFields() const
{
    StatusBar* pBar = GetBar();
    if (!pBar || !bActive)
        return;
    const Bitmap& rBitmap = aGraphic.GetBitmap();
    if (rBitmap.IsEmpty())
    {
        for (uint16_t nId : { YAB_FIELD_SIZE, YAB_FIELD_BITS, YAB_FIELD_KB })
            pBar->SetItemText(nId, String());
        return;
    }
    pBar->SetItemText(YAB_FIELD_SIZE, String(" ") + String(rBitmap.GetWidth()) + String(" x ") +
                                          String(rBitmap.GetHeight()) + String(" ") + CoreText(YAB_STR_PIXEL, "Pixel"));
    pBar->SetItemText(YAB_FIELD_BITS, String(" ") + String(uint32_t(rBitmap.GetBitCount())) + String(" ") +
                                          CoreText(YAB_STR_BIT, "Bit"));
    // Counts rows rounded up to whole bytes, without the padding of the file format: 61 x 37 at 8
    // bits are 61 * 37 = 2257 bytes, shown rounded up as 3 KB.
    const uint64_t nBytes = (uint64_t(rBitmap.GetWidth()) * rBitmap.GetBitCount() + 7) / 8 * rBitmap.GetHeight();
    pBar->SetItemText(YAB_FIELD_KB, String(" ") + String(uint32_t((nBytes + 1023) / 1024)) + String(" ") +
                                        CoreText(YAB_STR_KB, "KB"));
}

void YabDrawDocShell::ShowPointerPosition(const Point* pPos) const
{
    StatusBar* pBar = GetBar();
    if (!pBar || !bActive)
        return;
    // A null position empties the field.
    pBar->SetItemText(YAB_FIELD_POSITION, pPos ? String(" ") + String(pPos->X()) + String(", ") + String(pPos->Y()) : String());
}

void DoReplacement(MibObjectShell* pShell, const Bitmap& rBitmap)
{
    // The cast also yields null for a null shell, so nothing happens then.
    if (YabDrawDocShell* pDoc = dynamic_cast<YabDrawDocShell*>(pShell))
        pDoc->SetGraphic(rBitmap.IsEmpty() ? Graphic() : Graphic(rBitmap));
}
