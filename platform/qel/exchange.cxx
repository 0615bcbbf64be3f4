/*
 * Numbers the exchange formats and moves pictures and metafiles between the clipboard and their
 * byte forms. Built-in formats map to a MIME type, while registered names get numbers that live
 * only in the two tables here. Copying encodes first and then hands a MemoryDataOffer to the
 * display backend; pasting asks the backend for its current offer, fetches bytes up to a bound and
 * decodes them.
 */
#include <qel/clipboard.hxx>
#include <qel/displaybackend.hxx>
#include <qel/exchange.hxx>
#include <qel/metafile.hxx>
#include <qel/pngio.hxx>

#include <map>
#include <memory>
#include <vector>

namespace
{
// Holds the same entries as aFormatNames, the other way round; both must grow together.
std::map<std::string, uint32_t> aFormatNumbers;
std::vector<std::string> aFormatNames;   // index n: number FORMAT_USER_FIRST + n
}

uint32_t Exchange::RegisterFormatName(const String& rName)
{
    std::string aName(rName.GetStr(), rName.Len());
    if (aName.empty())
        return 0;
    auto it = aFormatNumbers.find(aName);
    if (it != aFormatNumbers.end())
        return it->second;
    // The number follows from the table's size: 100 for the first name, 101 for the second.
    // Removing a name would let a number be given out twice.
    uint32_t nFormat = FORMAT_USER_FIRST + uint32_t(aFormatNames.size());
    aFormatNames.push_back(aName);
    aFormatNumbers.emplace(aName, nFormat);
    return nFormat;
}

String Exchange::GetFormatName(uint32_t nFormat)
{
    // The lower bound is tested first, as the unsigned subtraction would wrap for smaller numbers.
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
    // FORMAT_STRING and registered formats end here, so HasFormat answers false for them.
    default: return std::string();
    }
}

bool Clipboard::HasFormat(uint32_t nFormat)
{
    std::string aType = Exchange::GetFormatType(nFormat);
    if (aType.empty())
        return false;
    // Asks only whether the type is announced; a paste can still fail when the data is fetched or
    // decoded.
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
    // Encoding comes before the clipboard is touched, so a failure leaves its contents as they
    // were.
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
