#include <dek/dek.hxx>

#include <mib/app.hxx>
#include <mib/mibres.hxx>
#include <qel/status.hxx>

namespace
{
int nDialogDlls = 0;

// One instance per control class gives RegisterControl a plain function to call; the new control
// is handed over as a bare pointer.
template <class T> MibStatusBarControl* CreateControl(uint16_t nSlotId, StatusBar& rBar)
{
    return new T(nSlotId, rBar);
}
}

DekErrorHandler::~DekErrorHandler() = default;

bool DekErrorHandler::GetErrorText(ErrCode nError, bool bWriting, String& rText) const
{
    switch (nError & ERRCODE_ERROR_MASK)
    {
    case ERRCODE_NONE:
        return false;
    case STREAM_ERROR_FILENOTFOUND:
        rText = GetMibText(MIB_STR_ERR_NOTFOUND, "The file does not exist.");
        break;
    case STREAM_ERROR_ACCESSDENIED:
    case STREAM_ERROR_NOTOPEN:
    case STREAM_ERROR_ISDIRECTORY:
        rText = bWriting ? GetMibText(MIB_STR_ERR_CANTWRITE, "The file cannot be written.")
                         : GetMibText(MIB_STR_ERR_CANTREAD, "The file cannot be read.");
        break;
    case STREAM_ERROR_NOTAFILE:
        rText = GetMibText(MIB_STR_ERR_NOTAFILE, "It is not a regular file.");
        break;
    case MIB_ERR_DETECT_UNKNOWN:
        rText = GetMibText(MIB_STR_ERR_FORMAT, "The file is of no format this program reads.");
        break;
    case MIB_ERR_NO_FACTORY:
    case MIB_ERR_NO_DOCUMENT:
        rText = GetMibText(MIB_STR_ERR_NODOC, "No document could be made.");
        break;
    default:
        rText = bWriting ? GetMibText(MIB_STR_ERR_CANTWRITE, "The file cannot be written.")
                         : GetMibText(MIB_STR_ERR_BADDATA, "The data is damaged or of an unknown kind.");
        break;
    }
    // The not-found text names the file itself; the message already does.
    const uint16_t nMark = rText.Search(String("$(FILE)"));
    if (nMark != STRING_NOTFOUND)
        rText.Erase(nMark, 7).EraseLeadingChars();
    return true;
}

DekDialogDll::DekDialogDll()
{
    ++nDialogDlls;
}

DekDialogDll::~DekDialogDll()
{
    --nDialogDlls;
}

bool DekDialogDll::IsAvailable()
{
    // With two objects alive the count is 2, so destroying one still leaves the dialogs available.
    return nDialogDlls > 0;
}

MibPoolItem* DekZoomItem::CreateType()
{
    return new DekZoomItem;
}

void DekZoomStatusBarControl::StateChanged(MibItemState eState, const MibPoolItem* pItem)
{
    const MibEnumItem* pZoom = dynamic_cast<const MibEnumItem*>(pItem);
    GetStatusBar().SetItemText(GetId(), eState == MibItemState::Set && pZoom ? String(uint32_t(pZoom->GetValue())) + String("%")
                                                                             : String());
}

void DekZoomStatusBarControl::RegisterControl(uint16_t nSlotId)
{
    MibStatusBarControl::RegisterControl(nSlotId, CreateControl<DekZoomStatusBarControl>);
}

void DekModifyControl::StateChanged(MibItemState eState, const MibPoolItem* pItem)
{
    const MibBoolItem* pModified = dynamic_cast<const MibBoolItem*>(pItem);
    GetStatusBar().SetItemText(GetId(), eState == MibItemState::Set && pModified && pModified->GetValue() ? String("*")
                                                                                                          : String());
}

void DekModifyControl::RegisterControl(uint16_t nSlotId)
{
    MibStatusBarControl::RegisterControl(nSlotId, CreateControl<DekModifyControl>);
}
