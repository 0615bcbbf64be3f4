/*
 * Holds a storage as a list of named elements in memory and converts it to and from its file
 * format as a whole. Load gathers the stream's bytes and hands them to Parse, which replaces the
 * list only when everything fits; Save builds the complete file before it writes. The path
 * variants only open a file around these two. Access by name goes through Find, so lookups share
 * one rule for matching.
 */
#include <hox/storage.hxx>

#include <cstring>

namespace
{
const char aMagic[4] = { 'Q', 'S', 'T', 'G' };
constexpr uint16_t STORAGE_VERSION = 1;
constexpr uint16_t MAX_NAME = 255;
// A storage file is read into memory whole; larger files are refused.
constexpr uint32_t MAX_FILE = 256u * 1024u * 1024u;

// Put together byte by byte, so the result does not depend on the machine's byte order: 01 04
// gives 0x0401, 1025. The caller makes sure that the bytes exist.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift; shifted as an int, a top byte of 0x80 or more would reach
// the sign bit.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put16(std::vector<uint8_t>& r, uint16_t n) { r.push_back(uint8_t(n)); r.push_back(uint8_t(n >> 8)); }
// Lowest byte first: 100 is written as 64 00 00 00.
void Put32(std::vector<uint8_t>& r, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        r.push_back(uint8_t(n >> (8 * i)));
}
}

bool QelStorage::IsStorageStream(QelStream& rStream)
{
    const uint32_t nPos = rStream.Tell();
    const ErrCode nError = rStream.GetError();
    char aHead[4] = {};
    const bool bIs = rStream.Read(aHead, 4) == 4 && std::memcmp(aHead, aMagic, 4) == 0;
    // A stream shorter than the magic leaves a read error behind. It is cleared before the seek,
    // and an error that was there on entry is set again afterwards.
    rStream.ResetError();
    rStream.Seek(nPos);
    if (nError)
        rStream.SetError(nError);
    return bIs;
}

// Fills a local list and moves it into place at the very end, so a failure halfway leaves
// aElements untouched.
bool QelStorage::Parse(const std::vector<uint8_t>& rBytes)
{
    const size_t nSize = rBytes.size();
    // The header takes 8 bytes. The size is tested first, so the reads after it stay inside the
    // buffer.
    if (nSize < 8 || std::memcmp(rBytes.data(), aMagic, 4) != 0 || Get16(&rBytes[4]) != STORAGE_VERSION)
        return false;
    const uint16_t nCount = Get16(&rBytes[6]);
    if (nCount > QELSTORAGE_MAX_ELEMENTS)
        return false;
    size_t nPos = 8;
    std::vector<Element> aRead;
    for (uint16_t i = 0; i < nCount; ++i)
    {
        // nPos never passes nSize, so the subtraction cannot wrap; adding a length from the file
        // to nPos is put off until it has been checked. The 3 bytes are the kind and the name
        // length.
        if (nSize - nPos < 3)
            return false;
        Element aElement;
        aElement.nKind = rBytes[nPos];
        const uint16_t nNameLen = Get16(&rBytes[nPos + 1]);
        nPos += 3;
        // The 4 extra bytes are the data length that follows the name, so this one test also
        // covers the Get32 below.
        if ((aElement.nKind != QELSTORAGE_STREAM && aElement.nKind != QELSTORAGE_STORAGE) || nNameLen == 0 ||
            nNameLen > MAX_NAME || nSize - nPos < size_t(nNameLen) + 4)
            return false;
        aElement.aName = String(reinterpret_cast<const char*>(&rBytes[nPos]), nNameLen);
        nPos += nNameLen;
        const uint32_t nDataLen = Get32(&rBytes[nPos]);
        nPos += 4;
        // Tested before the copy, so a length such as 0x7FFFFFFF in a small file is refused
        // without allocating.
        if (nSize - nPos < nDataLen)
            return false;
        aElement.aData.assign(rBytes.begin() + long(nPos), rBytes.begin() + long(nPos + nDataLen));
        nPos += nDataLen;
        aRead.push_back(std::move(aElement));
    }
    aElements = std::move(aRead);
    return true;
}

ErrCode QelStorage::Load(QelStream& rStream)
{
    // Cleared first, so every way out with an error leaves an empty storage.
    aElements.clear();
    std::vector<uint8_t> aBytes;
    uint8_t aChunk[65536];
    for (;;)
    {
        const uint32_t nRead = rStream.Read(aChunk, sizeof(aChunk));
        // Checked before the chunk is added, so the buffer stays within MAX_FILE.
        if (aBytes.size() + nRead > MAX_FILE)
            return STREAM_ERROR_TOOBIG;
        aBytes.insert(aBytes.end(), aChunk, aChunk + nRead);
        // A short read means the end or a failure; the test after the loop tells which.
        if (nRead < sizeof(aChunk))
            break;
    }
    // Reading up to the end sets the read error; only a failure before the end counts.
    if (!rStream.IsEof() && rStream.HasError())
        return rStream.GetError();
    rStream.ResetError();
    return Parse(aBytes) ? ERRCODE_NONE : STREAM_ERROR_FORMAT;
}

ErrCode QelStorage::Save(QelStream& rStream) const
{
    std::vector<uint8_t> aBytes(aMagic, aMagic + 4);
    Put16(aBytes, STORAGE_VERSION);
    Put16(aBytes, uint16_t(aElements.size()));
    for (const Element& rElement : aElements)
    {
        aBytes.push_back(rElement.nKind);
        Put16(aBytes, rElement.aName.Len());
        aBytes.insert(aBytes.end(), rElement.aName.GetStr(), rElement.aName.GetStr() + rElement.aName.Len());
        Put32(aBytes, uint32_t(rElement.aData.size()));
        aBytes.insert(aBytes.end(), rElement.aData.begin(), rElement.aData.end());
    }
    // The file is complete in memory by now, so one that is too large is refused before a byte
    // reaches the stream.
    if (aBytes.size() > MAX_FILE)
        return STREAM_ERROR_TOOBIG;
    rStream.Write(aBytes.data(), uint32_t(aBytes.size()));
    // Flushed before the error is read, so that a failure in flushing is reported too.
    rStream.Flush();
    return rStream.HasError() ? rStream.GetError() : ERRCODE_NONE;
}

ErrCode QelStorage::LoadFile(const String& rPath)
{
    QelFileStream aFile(rPath, STREAM_READ);
    if (aFile.HasError())
    {
        // Load is not reached on this path, so its promise of an empty storage after an error is
        // kept here.
        aElements.clear();
        return aFile.GetError();
    }
    return Load(aFile);
}

ErrCode QelStorage::SaveFile(const String& rPath) const
{
    // Truncating matters when the new storage is shorter: the tail of the old file would otherwise
    // remain behind it.
    QelFileStream aFile(rPath, STREAM_WRITE | STREAM_TRUNC);
    if (aFile.HasError())
        return aFile.GetError();
    return Save(aFile);
}

// Answers the first element of that name. The pointer holds only until elements are added, removed
// or loaded.
const QelStorage::Element* QelStorage::Find(const String& rName) const
{
    for (const Element& r : aElements)
        if (r.aName.Equals(rName))
            return &r;
    return nullptr;
}

QelStorage::Element* QelStorage::Find(const String& rName)
{
    for (Element& r : aElements)
        if (r.aName.Equals(rName))
            return &r;
    return nullptr;
}

bool QelStorage::IsStream(const String& rName) const
{
    const Element* p = Find(rName);
    return p && p->nKind == QELSTORAGE_STREAM;
}

bool QelStorage::IsStorage(const String& rName) const
{
    const Element* p = Find(rName);
    return p && p->nKind == QELSTORAGE_STORAGE;
}

const std::vector<uint8_t>* QelStorage::GetStreamData(const String& rName) const
{
    const Element* p = Find(rName);
    return p && p->nKind == QELSTORAGE_STREAM ? &p->aData : nullptr;
}

bool QelStorage::SetStreamData(const String& rName, const std::vector<uint8_t>& rData)
{
    if (rName.Len() == 0 || rName.Len() > MAX_NAME || rData.size() > MAX_FILE)
        return false;
    // An existing element keeps its place and becomes a stream even if it was a storage. The limit
    // on the count applies only to new names.
    if (Element* p = Find(rName))
    {
        p->nKind = QELSTORAGE_STREAM;
        p->aData = rData;
        return true;
    }
    if (aElements.size() >= QELSTORAGE_MAX_ELEMENTS)
        return false;
    aElements.push_back(Element{ QELSTORAGE_STREAM, rName, rData });
    return true;
}

std::unique_ptr<QelMemoryStream> QelStorage::OpenStream(const String& rName) const
{
    const std::vector<uint8_t>* pData = GetStreamData(rName);
    if (!pData)
        return nullptr;
    auto pStream = std::make_unique<QelMemoryStream>(uint32_t(pData->size()) + 16);
    // An empty vector may have a null data pointer, so nothing is written for it; the result is an
    // empty stream, not null.
    if (!pData->empty())
        pStream->Write(pData->data(), uint32_t(pData->size()));
    // Writing left the position at the end; readers expect the start. The stream has its own copy
    // of the bytes, so later changes to the element do not reach it.
    pStream->Seek(0);
    return pStream;
}

void QelStorage::Remove(const String& rName)
{
    for (auto it = aElements.begin(); it != aElements.end(); ++it)
        if (it->aName.Equals(rName))
        {
            aElements.erase(it);
            // Leaves at once, because erasing has made the iterator invalid.
            return;
        }
}
