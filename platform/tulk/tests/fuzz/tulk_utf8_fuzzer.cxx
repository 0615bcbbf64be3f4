// Names and pasted texts are any bytes: reading them as UTF-8 must take every byte exactly once,
// stop at the same places forwards and backwards, and write valid characters back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <tulk/string.hxx>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > STRING_MAXLEN)
        nSize = STRING_MAXLEN;
    const char* pText = reinterpret_cast<const char*>(pData);
    String aText(pText, uint16_t(nSize));
    std::vector<uint16_t> aStarts;
    std::string aRewritten;
    size_t nBytes = 0;
    for (size_t i = 0; i < nSize; i += nBytes)
    {
        uint32_t nChar = Utf8CharAt(pText, nSize, i, nBytes);
        if (nBytes < 1 || nBytes > 4 || i + nBytes > nSize)
            abort();
        if (Utf8NextPos(aText, uint16_t(i)) != i + nBytes)
            abort();
        aStarts.push_back(uint16_t(i));
        if (nBytes == 1 && nChar == UTF8_REPLACEMENT)
            aRewritten.push_back(pText[i]);
        else
            Utf8Append(aRewritten, nChar);
    }
    if (aRewritten != std::string(pText, nSize))
        abort();
    uint16_t nPos = aText.Len();
    for (size_t i = aStarts.size(); i-- > 0;)
    {
        nPos = Utf8PrevPos(aText, nPos);
        if (nPos != aStarts[i])
            abort();
    }
    return 0;
}
