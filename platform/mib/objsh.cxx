/*
 * Gives documents access to their files and connects their commands to the application. A medium
 * opens its file on the first request, as a stream or as a storage on top of it, and keeps the
 * first error. A writer fills the storage or the stream, then calls Commit, and only then Close.
 * Document commands run from the slot table through ExecDocSlot to the application, while
 * GetDocSlotState carries the document's values back.
 */
#include <mib/objsh.hxx>

#include <mib/app.hxx>
#include <mib/mibres.hxx>
#include <qel/window.hxx>
#include <tulk/fsys.hxx>

#include <sys/stat.h>

MibMedium::MibMedium(const String& rPath, StreamMode nOpenMode, const MibFilter* pMediumFilter)
    : aPath(rPath), nMode(nOpenMode), pFilter(pMediumFilter)
{
}

MibMedium::~MibMedium() = default;

void MibMedium::SetError(ErrCode n)
{
    // Later failures often just follow from the first, so they don't replace it; ResetError makes
    // room for a new one.
    if (nError == ERRCODE_NONE)
        nError = n;
}

QelStream* MibMedium::GetInStream()
{
    if (!pStream)
    {
        // A FIFO or a device is refused before the open, which could wait for a writer.
        struct stat aStat;
        // When stat fails, the open below reports the reason. Folders are left to the open as
        // well.
        if (!(nMode & STREAM_WRITE) && stat(aPath.GetStr(), &aStat) == 0 && !S_ISREG(aStat.st_mode) &&
            !S_ISDIR(aStat.st_mode))
        {
            SetError(STREAM_ERROR_NOTAFILE);
            return nullptr;
        }
        // A reading medium opens with plain STREAM_READ, whatever other bits its mode has.
        pStream = std::make_unique<QelFileStream>(aPath, (nMode & STREAM_WRITE) ? nMode : StreamMode(STREAM_READ));
        if (pStream->HasError() || !pStream->IsOpen())
        {
            // A stream that is not open but reports no code still needs an error. It is dropped,
            // so the caller gets null and the next call tries again.
            SetError(pStream->GetError() ? pStream->GetError() : STREAM_ERROR_NOTOPEN);
            pStream.reset();
        }
    }
    return pStream.get();
}

QelStream* MibMedium::GetOutStream()
{
    if (!(nMode & STREAM_WRITE))
        return nullptr;
    // Reading and writing share one stream and thus one position.
    return GetInStream();
}

bool MibMedium::IsStorage()
{
    // When writing, the filter decides and the file's present content is not looked at; without a
    // filter the answer is false.
    if (nMode & STREAM_WRITE)
        return pFilter && pFilter->IsOwnFormat();
    QelStream* pIn = GetInStream();
    return pIn && QelStorage::IsStorageStream(*pIn);
}

QelStorage* MibMedium::GetStorage()
{
    // The first answer is kept, even null, so a failed load isn't repeated. A filter set after
    // that no longer changes it.
    if (bStorageTried)
        return pStorage.get();
    bStorageTried = true;
    if (!IsStorage())
        return nullptr;
    pStorage = std::make_unique<QelStorage>();
    if (!(nMode & STREAM_WRITE))
    {
        QelStream* pIn = GetInStream();
        const uint32_t nPos = pIn->Tell();
        const ErrCode nLoad = pStorage->Load(*pIn);
        // Clearing the error and restoring the position lets a caller still read the file as a
        // plain stream. The load's own error is kept in nLoad.
        pIn->ResetError();
        pIn->Seek(nPos);
        if (nLoad)
        {
            SetError(nLoad);
            pStorage.reset();
        }
    }
    return pStorage.get();
}

bool MibMedium::Commit()
{
    if (!(nMode & STREAM_WRITE))
        return nError == ERRCODE_NONE;
    // A storage exists only in memory until it is saved here. A plain stream has been written
    // already and needs just the flush. If neither was asked for, nothing is written and only
    // earlier errors count.
    if (pStorage)
    {
        QelStream* pOut = GetOutStream();
        if (!pOut)
            return false;
        if (const ErrCode n = pStorage->Save(*pOut))
            SetError(n);
    }
    else if (pStream)
    {
        pStream->Flush();
        if (pStream->HasError())
            SetError(pStream->GetError());
    }
    return nError == ERRCODE_NONE;
}

void MibMedium::Close()
{
    // The storage stays, so GetStorage answers as before, while GetInStream would open the file
    // again.
    pStream.reset();
}

MibObjectShell::MibObjectShell() = default;
MibObjectShell::~MibObjectShell() = default;

void MibObjectShell::SetModified(bool b)
{
    // Repeated calls with the same value don't invalidate the state again.
    if (bModified == b)
        return;
    bModified = b;
    if (MibApplication* pApp = MibApplication::Get())
        pApp->InvalidateState();
}

String MibObjectShell::GetTitle() const
{
    if (!aFileName.Len())
        return GetMibText(MIB_STR_UNTITLED, "Untitled");
    return DirEntry(aFileName).GetName();
}

namespace
{
MibObjectShell* AsDoc(MibShell* p)
{
    // The cast is unchecked: these functions may serve only slots of document shells.
    return static_cast<MibObjectShell*>(p);
}

void ExecDocSlot(MibShell* pShell, MibRequest& rReq)
{
    MibApplication* pApp = MibApplication::Get();
    if (!pApp)
        return;
    MibObjectShell& rDoc = *AsDoc(pShell);
    switch (rReq.GetSlot())
    {
    case MIB_SID_SAVEDOC:
        pApp->SaveDocument(rDoc, false);
        break;
    case MIB_SID_SAVEASDOC:
        pApp->SaveDocument(rDoc, true);
        break;
    case MIB_SID_CLOSEDOC:
        pApp->CloseDocument(rDoc);   // rDoc is gone after this
        break;
    default:
        break;
    }
}

void GetDocSlotState(MibShell* pShell, MibItemSet& rSet)
{
    // Only zoom and modified have values. The save and close slots get no entry, which leaves them
    // in the Unknown state, and so they run.
    const MibObjectShell& rDoc = *AsDoc(pShell);
    if (rSet.IsInRange(MIB_SID_ZOOM))
        rSet.Put(MibEnumItem(MIB_SID_ZOOM, rDoc.GetZoom()));
    if (rSet.IsInRange(MIB_SID_MODIFIED))
        rSet.Put(MibBoolItem(MIB_SID_MODIFIED, rDoc.IsModified()));
}

MibTypeLibImpl aDocTypeLib = { "7BD0A610-2C6C-101C-8E2C-00001B4CC711", "mibslots.tlb", 1,
                               "7BD0A611-2C6C-101C-8E2C-00001B4CC711" };

extern MibSlot aDocSlots[5];
// The ring goes from entry 0 to 4 and back to 0. A new entry needs the array bound, the last link
// and the count in GetStaticInterface changed together. The last two slots only have a state,
// hence the empty execute function.
MibSlot aDocSlots[5] = {
    { MIB_SID_SAVEASDOC, 1, 0, 0xFFFF, 0, ExecDocSlot, GetDocSlotState, nullptr, ".SaveAs", ".SaveAs", nullptr, &aDocSlots[1], nullptr, 0 },
    { MIB_SID_CLOSEDOC, 1, 0, 0xFFFF, 0, ExecDocSlot, GetDocSlotState, nullptr, ".Close", ".Close", nullptr, &aDocSlots[2], nullptr, 0 },
    { MIB_SID_SAVEDOC, 1, 0, 0xFFFF, 0, ExecDocSlot, GetDocSlotState, nullptr, ".Save", ".Save", nullptr, &aDocSlots[3], nullptr, 0 },
    { MIB_SID_ZOOM, 2, 0, 0xFFFF, 0, MibShell::EmptyExecStub, GetDocSlotState, nullptr, ".Zoom", ".Zoom", nullptr, &aDocSlots[4], nullptr, 0 },
    { MIB_SID_MODIFIED, 2, 0, 0xFFFF, 0, MibShell::EmptyExecStub, GetDocSlotState, nullptr, ".Modified", ".Modified", nullptr, &aDocSlots[0], nullptr, 0 },
};
}

const MibInterface* MibObjectShell::GetStaticInterface()
{
    // Made on the first call and shared by all documents. It has no parent, so a slot search ends
    // here.
    static MibInterface aInterface("MibObjectShell", ResId(0), 2, nullptr, aDocTypeLib, aDocSlots, 5);
    return &aInterface;
}

const MibInterface* MibObjectShell::GetInterface() const
{
    return GetStaticInterface();
}
