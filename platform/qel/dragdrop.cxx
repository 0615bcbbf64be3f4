/*
 * Answers what the drag in progress carries, out of one offer kept in aDrag. SetOffer puts the
 * offer in place, and the queries and pastes of DragServer read from it; without one they answer
 * no, zero or empty. A file list is fetched and parsed once, at the first question that needs it,
 * and kept until the offer changes. DeliverDrop works from the other side and feeds drag events to
 * the window system.
 */
#include <qel/dragdrop.hxx>

#include <qel/bitmap.hxx>
#include <qel/displaybackend.hxx>
#include <qel/exchange.hxx>
#include <qel/loop.hxx>
#include <qel/metafile.hxx>
#include <qel/pngio.hxx>
#include <qel/window.hxx>
#include <tulk/string.hxx>

#include <cstring>

namespace
{
// The offer and what was read from it stay together, so that replacing the whole struct drops
// both.
struct CurrentDrag
{
    std::shared_ptr<DataOffer> pOffer;
    bool bFilesRead = false;
    std::vector<std::string> aFiles;
};
CurrentDrag aDrag;

const std::vector<std::string>& DraggedFiles()
{
    if (!aDrag.bFilesRead && aDrag.pOffer && aDrag.pOffer->HasType(EXCHANGE_TYPE_URI_LIST))
    {
        std::vector<uint8_t> aData;
        if (aDrag.pOffer->GetData(EXCHANGE_TYPE_URI_LIST, DROP_MAX_LIST_BYTES, aData))
            aDrag.aFiles = ParseUriList(aData.data(), aData.size());
    }
    // Set even when the read failed, so a failed fetch is not tried again for this offer.
    aDrag.bFilesRead = true;
    return aDrag.aFiles;
}

constexpr size_t MAX_PATH_BYTES = 4096;

// The path of one URI line, or empty when it is none of ours.
std::string PathOfUri(const std::string& rLine)
{
    static const char aScheme[] = "file:";
    // Six bytes are the scheme and at least one more; its case is ignored.
    if (rLine.size() < 6 || strncasecmp(rLine.c_str(), aScheme, 5) != 0)
        return std::string();
    std::string aRest = rLine.substr(5);
    if (aRest.compare(0, 2, "//") == 0)
    {
        // For //localhost/tmp/a the slash is at 11, so the host is localhost and /tmp/a is kept;
        // ///tmp/a gives an empty host.
        size_t nSlash = aRest.find('/', 2);
        if (nSlash == std::string::npos)
            return std::string();
        std::string aHost = aRest.substr(2, nSlash - 2);
        if (!aHost.empty() && strcasecmp(aHost.c_str(), "localhost") != 0)
            return std::string();
        aRest = aRest.substr(nSlash);
    }
    if (aRest.empty() || aRest[0] != '/')
        return std::string();
    std::string aPath;
    for (size_t i = 0; i < aRest.size(); ++i)
    {
        uint8_t c = uint8_t(aRest[i]);
        if (c == '%')
        {
            // Both digits must lie within the text: %41 becomes A, while a cut-off %4 or a bad %zz
            // refuses the whole path.
            int nHigh = i + 2 < aRest.size() ? HexDigitValue(uint8_t(aRest[i + 1])) : -1;
            int nLow = i + 2 < aRest.size() ? HexDigitValue(uint8_t(aRest[i + 2])) : -1;
            if (nHigh < 0 || nLow < 0)
                return std::string();
            c = uint8_t(nHigh * 16 + nLow);
            i += 2;
        }
        // Tested after decoding, so %00 is caught as well as a plain NUL.
        if (c == 0 || aPath.size() >= MAX_PATH_BYTES)
            return std::string();
        aPath.push_back(char(c));
    }
    return aPath;
}
}

std::vector<std::string> ParseUriList(const uint8_t* pData, size_t nSize)
{
    std::vector<std::string> aPaths;
    size_t nStart = 0;
    // Only accepted paths count towards the limit, not comments or foreign URIs.
    while (pData && nStart < nSize && aPaths.size() < DROP_MAX_FILES)
    {
        const void* pEnd = memchr(pData + nStart, '\n', nSize - nStart);
        size_t nEnd = pEnd ? size_t(static_cast<const uint8_t*>(pEnd) - pData) : nSize;
        std::string aLine(reinterpret_cast<const char*>(pData + nStart), nEnd - nStart);
        // Moves on before the skips below, so that continue cannot meet the same line again.
        // Without a final newline this becomes nSize + 1, which ends the loop.
        nStart = nEnd + 1;
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.pop_back();
        if (aLine.empty() || aLine[0] == '#')
            continue;
        std::string aPath = PathOfUri(aLine);
        if (!aPath.empty())
            aPaths.push_back(std::move(aPath));
    }
    return aPaths;
}

void DragServer::SetOffer(std::shared_ptr<DataOffer> pOffer)
{
    // The same offer set again keeps the files already parsed; a different one, null included,
    // starts afresh.
    if (pOffer == aDrag.pOffer)
        return;
    aDrag = CurrentDrag();
    aDrag.pOffer = std::move(pOffer);
}

uint16_t DragServer::GetItemCount()
{
    if (!aDrag.pOffer)
        return 0;
    // DROP_MAX_FILES keeps the count within 16 bits. It is 0 when the list names no local file.
    if (aDrag.pOffer->HasType(EXCHANGE_TYPE_URI_LIST))
        return uint16_t(DraggedFiles().size());
    return 1;
}

bool DragServer::HasFormat(uint16_t nItem, uint32_t nFormat)
{
    std::string aType = Exchange::GetFormatType(nFormat);
    if (!aDrag.pOffer || aType.empty() || !aDrag.pOffer->HasType(aType))
        return false;
    // Only the data tells whether a list holds files of ours.
    if (nFormat == FORMAT_FILE)
        return nItem < DraggedFiles().size();
    return nItem == 0;
}

bool DragServer::PasteBitmap(uint16_t nItem, Bitmap& rBitmap)
{
    std::vector<uint8_t> aData;
    if (!aDrag.pOffer || nItem != 0 || !aDrag.pOffer->GetData(EXCHANGE_TYPE_PNG, PNG_MAX_BYTES, aData))
        return false;
    return ReadPNG(aData.data(), aData.size(), rBitmap);
}

bool DragServer::PasteGDIMetaFile(uint16_t nItem, GDIMetaFile& rMetaFile)
{
    std::vector<uint8_t> aData;
    if (!aDrag.pOffer || nItem != 0 ||
        !aDrag.pOffer->GetData(EXCHANGE_TYPE_GDIMETAFILE, MTF_MAX_BYTES, aData))
        return false;
    return rMetaFile.Read(aData.data(), aData.size());
}

String DragServer::PasteFile(uint16_t nItem)
{
    const std::vector<std::string>& rFiles = DraggedFiles();
    if (nItem >= rFiles.size())
        return String();
    const std::string& rPath = rFiles[nItem];
    // The length fits 16 bits because PathOfUri stops at MAX_PATH_BYTES.
    return String(rPath.c_str(), uint16_t(rPath.size()));
}

bool DeliverDrop(Window& rWindow, const Point& rPos, std::shared_ptr<DataOffer> pOffer)
{
    Window* pTop = rWindow.GetTopLevel();
    if (!pTop || !pTop->GetFrameId() || !pOffer)
        return false;
    DisplayEvent aEvent;
    aEvent.nFrame = pTop->GetFrameId();
    aEvent.aPos = rWindow.OutputToScreenPixel(rPos);
    aEvent.pOffer = std::move(pOffer);
    bool bAccepted = false;
    aEvent.pAccepted = &bAccepted;
    aEvent.eKind = DisplayEventKind::DragOver;
    WindowSystemHandleEvent(aEvent);
    // Only an accepted drag goes on to its drop; a refused one is ended with DragLeave instead.
    if (!bAccepted)
    {
        aEvent.eKind = DisplayEventKind::DragLeave;
        WindowSystemHandleEvent(aEvent);
        return false;
    }
    aEvent.eKind = DisplayEventKind::Drop;
    WindowSystemHandleEvent(aEvent);
    return bAccepted;
}
