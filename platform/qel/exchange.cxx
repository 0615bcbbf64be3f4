/*
 * Puts text, bitmaps and metafiles on the display's clipboard, reads them back, and numbers
 * formats that are known only by name. A copy encodes its data completely into a MemoryDataOffer
 * and only then hands that to the display backend; a paste takes the backend's current offer, asks
 * for one type under a byte limit and decodes the answer. Text takes the same path for the
 * clipboard and the primary selection, through MakeTextOffer and ReadText. The format number
 * tables live as long as the process, and copying and pasting do not consult them.
 */
#include <qel/clipboard.hxx>
#include <qel/displaybackend.hxx>
#include <qel/exchange.hxx>
#include <qel/metafile.hxx>
#include <qel/pngio.hxx>
#include <tulk/string.hxx>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace
{
// RegisterFormatName fills both tables together and nothing removes an entry, so a number once
// given keeps its name.
std::map<std::string, uint32_t> aFormatNumbers;
std::vector<std::string> aFormatNames;   // index n: number FORMAT_USER_FIRST + n

// More than a text can hold (STRING_MAXLEN bytes) with room for a longer Latin-1 form; what
// comes beyond it is refused rather than read.
constexpr size_t TEXT_MAX_BYTES = 4 * STRING_MAXLEN;

// The Latin-1 form loses what it cannot hold: a character above 0xFF becomes a question mark. The
// UTF-8 bytes C3 A9 E2 82 AC (an e with acute, then a euro sign) are offered as E9 3F.
std::shared_ptr<DataOffer> MakeTextOffer(const String& rText)
{
    std::vector<uint8_t> aUtf8(rText.GetStr(), rText.GetStr() + rText.Len());
    std::vector<uint8_t> aLatin1;
    for (size_t i = 0; i < rText.Len();)
    {
        size_t nBytes = 0;
        uint32_t nChar = Utf8CharAt(rText.GetStr(), rText.Len(), i, nBytes);
        aLatin1.push_back(nChar <= 0xFF ? uint8_t(nChar) : uint8_t('?'));
        i += nBytes;
    }
    auto pOffer = std::make_shared<MemoryDataOffer>();
    pOffer->Add(EXCHANGE_TYPE_UTF8_STRING, aUtf8);
    // The bytes may be moved only here, at their last use; the Add before still needs its own
    // copy.
    pOffer->Add(EXCHANGE_TYPE_TEXT_UTF8, std::move(aUtf8));
    pOffer->Add(EXCHANGE_TYPE_LATIN1_STRING, std::move(aLatin1));
    return pOffer;
}

// Writes rText only on success, so a paste that fails leaves the caller's text as it was.
bool ReadText(const std::shared_ptr<DataOffer>& pOffer, String& rText)
{
    if (!pOffer)
        return false;
    // The best type on offer, asked for once: an owner that does not answer costs one wait,
    // not one for each type. An owner that names no types is asked for UTF-8 text.
    std::vector<std::string> aTypes = pOffer->GetTypes();
    const char* pType = nullptr;
    for (const char* p : {EXCHANGE_TYPE_UTF8_STRING, EXCHANGE_TYPE_TEXT_UTF8, EXCHANGE_TYPE_LATIN1_STRING})
        if (!pType && std::find(aTypes.begin(), aTypes.end(), p) != aTypes.end())
            pType = p;
    if (!pType && aTypes.empty())
        pType = EXCHANGE_TYPE_UTF8_STRING;
    std::vector<uint8_t> aData;
    if (!pType || !pOffer->GetData(pType, TEXT_MAX_BYTES, aData))
        return false;
    std::string aText;
    // This compares pointers, not characters. It holds because pType is only ever set from these
    // same constants; a type name taken from aTypes would need a string comparison.
    if (pType == EXCHANGE_TYPE_LATIN1_STRING)
        for (uint8_t c : aData)
            Utf8Append(aText, c);
    else
        aText.assign(aData.begin(), aData.end());
    // A text longer than a String holds keeps its first characters, none of them cut.
    size_t nKeep = 0;
    // Latin-1 bytes from 0x80 up have grown to two bytes each by now, so the length is measured on
    // the UTF-8 result. A three-byte character that starts two bytes before the limit is dropped
    // whole.
    while (nKeep < aText.size())
    {
        size_t nBytes = 0;
        Utf8CharAt(aText.data(), aText.size(), nKeep, nBytes);
        if (nKeep + nBytes > STRING_MAXLEN)
            break;
        nKeep += nBytes;
    }
    aText.resize(nKeep);
    rText = String(aText.c_str(), uint16_t(aText.size()));
    return true;
}
}

uint32_t Exchange::RegisterFormatName(const String& rName)
{
    std::string aName(rName.GetStr(), rName.Len());
    if (aName.empty())
        return 0;
    auto it = aFormatNumbers.find(aName);
    if (it != aFormatNumbers.end())
        return it->second;
    // Taken before the name is appended, so the number matches the index the name is about to get:
    // the first name gets 100, the second 101.
    uint32_t nFormat = FORMAT_USER_FIRST + uint32_t(aFormatNames.size());
    aFormatNames.push_back(aName);
    aFormatNumbers.emplace(aName, nFormat);
    return nFormat;
}

String Exchange::GetFormatName(uint32_t nFormat)
{
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // built-in format. With two names registered, 101 is index 1 and 102 gives an empty string.
    if (nFormat < FORMAT_USER_FIRST || nFormat - FORMAT_USER_FIRST >= aFormatNames.size())
        return String();
    const std::string& rName = aFormatNames[nFormat - FORMAT_USER_FIRST];
    return String(rName.c_str(), uint16_t(rName.size()));
}

std::string Exchange::GetFormatType(uint32_t nFormat)
{
    switch (nFormat)
    {
    case FORMAT_BITMAP: return EXCHANGE_TYPE_PNG;
    case FORMAT_GDIMETAFILE: return EXCHANGE_TYPE_GDIMETAFILE;
    case FORMAT_FILE: return EXCHANGE_TYPE_URI_LIST;
    case FORMAT_STRING: return EXCHANGE_TYPE_UTF8_STRING;
    default: return std::string();
    }
}

bool Clipboard::HasFormat(uint32_t nFormat)
{
    // Text travels under three types while GetFormatType names just one, so it is tested apart
    // from the other formats. Registered formats have no type there and answer false.
    if (nFormat == FORMAT_STRING)
    {
        std::shared_ptr<DataOffer> pOffer = GetDisplayBackend()->GetClipboard();
        return pOffer && (pOffer->HasType(EXCHANGE_TYPE_UTF8_STRING) || pOffer->HasType(EXCHANGE_TYPE_TEXT_UTF8) ||
                          pOffer->HasType(EXCHANGE_TYPE_LATIN1_STRING));
    }
    std::string aType = Exchange::GetFormatType(nFormat);
    if (aType.empty())
        return false;
    std::shared_ptr<DataOffer> pOffer = GetDisplayBackend()->GetClipboard();
    return pOffer && pOffer->HasType(aType);
}

bool Clipboard::PasteBitmap(Bitmap& rBitmap)
{
    std::shared_ptr<DataOffer> pOffer = GetDisplayBackend()->GetClipboard();
    std::vector<uint8_t> aData;
    if (!pOffer || !pOffer->GetData(EXCHANGE_TYPE_PNG, PNG_MAX_BYTES, aData))
        return false;
    return ReadPNG(aData.data(), aData.size(), rBitmap);
}

bool Clipboard::CopyBitmap(const Bitmap& rBitmap)
{
    std::vector<uint8_t> aData;
    // Encoding comes before SetClipboard, so a bitmap that cannot be written leaves the
    // clipboard's present contents in place.
    if (!WritePNG(rBitmap, aData))
        return false;
    auto pOffer = std::make_shared<MemoryDataOffer>();
    pOffer->Add(EXCHANGE_TYPE_PNG, std::move(aData));
    GetDisplayBackend()->SetClipboard(pOffer);
    return true;
}

bool Clipboard::PasteGDIMetaFile(GDIMetaFile& rMetaFile)
{
    std::shared_ptr<DataOffer> pOffer = GetDisplayBackend()->GetClipboard();
    std::vector<uint8_t> aData;
    if (!pOffer || !pOffer->GetData(EXCHANGE_TYPE_GDIMETAFILE, MTF_MAX_BYTES, aData))
        return false;
    return rMetaFile.Read(aData.data(), aData.size());
}

bool Clipboard::CopyGDIMetaFile(const GDIMetaFile& rMetaFile)
{
    std::vector<uint8_t> aData;
    if (!rMetaFile.Write(aData))
        return false;
    auto pOffer = std::make_shared<MemoryDataOffer>();
    pOffer->Add(EXCHANGE_TYPE_GDIMETAFILE, std::move(aData));
    GetDisplayBackend()->SetClipboard(pOffer);
    return true;
}

void Clipboard::Clear()
{
    GetDisplayBackend()->SetClipboard(nullptr);
}

bool Clipboard::CopyString(const String& rText)
{
    // An empty text is refused and does not replace what was copied earlier; emptying the
    // clipboard is left to Clear.
    if (!rText.Len())
        return false;
    GetDisplayBackend()->SetClipboard(MakeTextOffer(rText));
    return true;
}

bool Clipboard::PasteString(String& rText)
{
    return ReadText(GetDisplayBackend()->GetClipboard(), rText);
}

bool PrimarySelection::CopyString(const String& rText)
{
    // As with the clipboard, an empty text leaves the earlier selection standing.
    if (!rText.Len())
        return false;
    GetDisplayBackend()->SetPrimarySelection(MakeTextOffer(rText));
    return true;
}

bool PrimarySelection::PasteString(String& rText)
{
    return ReadText(GetDisplayBackend()->GetPrimarySelection(), rText);
}
