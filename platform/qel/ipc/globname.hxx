#ifndef QEL_IPC_GLOBNAME_HXX
#define QEL_IPC_GLOBNAME_HXX

#include <cstdint>

#include <tulk/stream.hxx>
#include <tulk/string.hxx>

// A 16-byte identifier of a class or a service, written as text
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (hex digits, either case). The bytes are kept in the
// order the text reads them.
class QelGlobalName
{
public:
    QelGlobalName();                                 // all zero
    QelGlobalName(uint32_t n1, uint16_t n2, uint16_t n3, uint8_t b8, uint8_t b9, uint8_t b10,
                  uint8_t b11, uint8_t b12, uint8_t b13, uint8_t b14, uint8_t b15);
    // Text that is not an identifier gives the all-zero one.
    explicit QelGlobalName(const String& rText);

    // False, leaving the identifier as it was, when the text is not an identifier.
    bool MakeId(const String& rText);
    String GetHexName() const;                       // upper case
    const uint8_t* GetBytes() const { return maBytes; }
    void SetBytes(const uint8_t* pBytes);
    bool IsNull() const;

    bool operator==(const QelGlobalName& r) const;
    bool operator!=(const QelGlobalName& r) const { return !(*this == r); }

private:
    uint8_t maBytes[16];
};

// The first field as a 32-bit number, the next two as 16-bit numbers, all in the stream's number
// format, then the last eight bytes as they are.
QelStream& operator<<(QelStream& rStream, const QelGlobalName& rName);
QelStream& operator>>(QelStream& rStream, QelGlobalName& rName);

#endif
