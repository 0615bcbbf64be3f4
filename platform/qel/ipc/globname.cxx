/*
 * Stores an identifier as sixteen bytes, the high byte of each number first, and converts it to
 * and from numbers, text and a stream. Text follows this byte order directly, whereas the stream
 * operators turn the first three fields back into numbers so that the stream's own format decides
 * how they are written. MakeId gathers its bytes in a local array and copies them at the end, so
 * rejected text never leaves a half-changed identifier.
 */
#include <qel/ipc/globname.hxx>
#include <tulk/string.hxx>

#include <cstring>

QelGlobalName::QelGlobalName()
{
    std::memset(maBytes, 0, sizeof(maBytes));
}

QelGlobalName::QelGlobalName(uint32_t n1, uint16_t n2, uint16_t n3, uint8_t b8, uint8_t b9,
                             uint8_t b10, uint8_t b11, uint8_t b12, uint8_t b13, uint8_t b14,
                             uint8_t b15)
{
    // Shifting fixes the order whatever the machine's own is: 0x12345678 is kept as 12 34 56 78.
    maBytes[0] = static_cast<uint8_t>(n1 >> 24);
    maBytes[1] = static_cast<uint8_t>(n1 >> 16);
    maBytes[2] = static_cast<uint8_t>(n1 >> 8);
    maBytes[3] = static_cast<uint8_t>(n1);
    maBytes[4] = static_cast<uint8_t>(n2 >> 8);
    maBytes[5] = static_cast<uint8_t>(n2);
    maBytes[6] = static_cast<uint8_t>(n3 >> 8);
    maBytes[7] = static_cast<uint8_t>(n3);
    const uint8_t aRest[8] = { b8, b9, b10, b11, b12, b13, b14, b15 };
    std::memcpy(maBytes + 8, aRest, 8);
}

// The bytes are zeroed first, because MakeId leaves them untouched when it rejects the text.
QelGlobalName::QelGlobalName(const String& rText) : QelGlobalName()
{
    MakeId(rText);
}

bool QelGlobalName::MakeId(const String& rText)
{
    // Groups of 8, 4, 4, 4 and 12 hex digits.
    static const uint16_t aDashes[4] = { 8, 13, 18, 23 };
    // With the length settled here, the reads at i and i + 1 stay inside the text, and the 32
    // characters besides the 4 dashes fill aNew exactly.
    if (rText.Len() != 36)
        return false;
    uint8_t aNew[16];
    uint16_t nByte = 0;
    uint16_t nDash = 0;
    for (uint16_t i = 0; i < 36;)
    {
        // i moves by two over digits and by one over a dash, so it lands on each dash position:
        // four pairs bring it to 8, the dash to 9 and two more pairs to 13.
        if (nDash < 4 && i == aDashes[nDash])
        {
            if (rText.GetChar(i) != '-')
                return false;
            ++nDash;
            ++i;
            continue;
        }
        int nHigh = HexDigitValue(rText.GetChar(i));
        int nLow = HexDigitValue(rText.GetChar(static_cast<uint16_t>(i + 1)));
        if (nHigh < 0 || nLow < 0)
            return false;
        aNew[nByte++] = static_cast<uint8_t>(nHigh << 4 | nLow);
        i = static_cast<uint16_t>(i + 2);
    }
    std::memcpy(maBytes, aNew, 16);
    return true;
}

String QelGlobalName::GetHexName() const
{
    static const char aDigits[] = "0123456789ABCDEF";
    String aText;
    for (int i = 0; i < 16; ++i)
    {
        // Counted in bytes, these are the same places as the text positions 8, 13, 18 and 23 in
        // MakeId, so the result can be read back.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            aText += '-';
        aText += aDigits[maBytes[i] >> 4];
        aText += aDigits[maBytes[i] & 0x0F];
    }
    return aText;
}

void QelGlobalName::SetBytes(const uint8_t* pBytes)
{
    // pBytes must point to at least 16 readable bytes.
    std::memcpy(maBytes, pBytes, 16);
}

bool QelGlobalName::IsNull() const
{
    for (uint8_t b : maBytes)
        if (b)
            return false;
    return true;
}

bool QelGlobalName::operator==(const QelGlobalName& r) const
{
    return std::memcmp(maBytes, r.maBytes, 16) == 0;
}

QelStream& operator<<(QelStream& rStream, const QelGlobalName& rName)
{
    const uint8_t* p = rName.GetBytes();
    // The bytes are widened before the shift, since 0x80 or more shifted left by 24 doesn't fit a
    // signed int.
    uint32_t n1 = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                  static_cast<uint32_t>(p[2]) << 8 | p[3];
    uint16_t n2 = static_cast<uint16_t>(p[4] << 8 | p[5]);
    uint16_t n3 = static_cast<uint16_t>(p[6] << 8 | p[7]);
    rStream << n1 << n2 << n3;
    rStream.Write(p + 8, 8);
    return rStream;
}

QelStream& operator>>(QelStream& rStream, QelGlobalName& rName)
{
    uint32_t n1 = 0;
    uint16_t n2 = 0;
    uint16_t n3 = 0;
    uint8_t aRest[8] = {};
    rStream >> n1 >> n2 >> n3;
    if (rStream.Read(aRest, 8) != 8)
        return rStream;              // a short read leaves the identifier as it was
    rName = QelGlobalName(n1, n2, n3, aRest[0], aRest[1], aRest[2], aRest[3], aRest[4], aRest[5],
                          aRest[6], aRest[7]);
    return rStream;
}
