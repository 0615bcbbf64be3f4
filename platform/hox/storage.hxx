#ifndef HOX_STORAGE_HXX
#define HOX_STORAGE_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

// A storage: named elements in one file, each a stream of bytes or a storage of its own. The
// native documents of the suite are storages. The file, little-endian:
//
//   "QSTG"  magic, 4 bytes
//   u16     version, 1
//   u16     element count (at most QELSTORAGE_MAX_ELEMENTS)
//   then per element:
//     u8    kind: 1 stream, 2 storage (its bytes are a whole storage file)
//     u16   name length (1 to 255), then the name's bytes
//     u32   data length, then the data
//
// Load checks every length against what the file still holds, so a cut or forged file gives
// STREAM_ERROR_FORMAT and an empty storage, never a read past its end or an allocation larger
// than the file.
constexpr uint16_t QELSTORAGE_MAX_ELEMENTS = 1024;
constexpr uint8_t QELSTORAGE_STREAM = 1;
constexpr uint8_t QELSTORAGE_STORAGE = 2;

class QelStorage
{
public:
    QelStorage() = default;

    // Whether the stream holds a storage at its position (the magic); the position and the
    // error state are put back.
    static bool IsStorageStream(QelStream& rStream);
    // Reads a storage file from the stream's position to its end.
    ErrCode Load(QelStream& rStream);
    ErrCode Save(QelStream& rStream) const;
    // The same on a whole file.
    ErrCode LoadFile(const String& rPath);
    ErrCode SaveFile(const String& rPath) const;

    bool IsContained(const String& rName) const { return Find(rName) != nullptr; }
    bool IsStream(const String& rName) const;
    bool IsStorage(const String& rName) const;
    uint16_t GetElementCount() const { return uint16_t(aElements.size()); }
    String GetElementName(uint16_t n) const { return n < aElements.size() ? aElements[n].aName : String(); }

    // A stream element's bytes, or null when there is no stream of that name.
    const std::vector<uint8_t>* GetStreamData(const String& rName) const;
    // Creates or replaces a stream element; false for a name that cannot be stored.
    bool SetStreamData(const String& rName, const std::vector<uint8_t>& rData);
    // A stream element as a memory stream to read (null when absent).
    std::unique_ptr<QelMemoryStream> OpenStream(const String& rName) const;
    void Remove(const String& rName);

private:
    struct Element
    {
        uint8_t nKind = QELSTORAGE_STREAM;
        String aName;
        std::vector<uint8_t> aData;
    };
    const Element* Find(const String& rName) const;
    Element* Find(const String& rName);
    bool Parse(const std::vector<uint8_t>& rBytes);

    std::vector<Element> aElements;
};

#endif
