#ifndef IMAGEIN_GIF_GIFLZW_HXX
#define IMAGEIN_GIF_GIFLZW_HXX

#include <cstdint>

class QelStream;

// Links are table indices. Eight bytes an entry: an index then scales straight into an
// address, which matters while the links are followed, one dependent load a byte.
struct GIFLZWTableEntry
{
    uint16_t nPrefix;   // the string without its last byte; GIFLZW_NO_ENTRY for a root
    uint8_t nFirstData; // the string's first byte: the byte of its root entry, kept here
    uint8_t nData;      // the string's last byte
    uint16_t nLength; // of the whole string, so that it can be written straight to the target
    uint16_t nUnused;
};

constexpr uint16_t GIFLZW_NO_ENTRY = 0xFFFF;

// Decodes the LZW data of one GIF image, pulled pixel by pixel from its sub-blocks.
class GIFLZWDecompressor
{
public:
    GIFLZWDecompressor();
    ~GIFLZWDecompressor();
    GIFLZWDecompressor(const GIFLZWDecompressor&) = delete;
    GIFLZWDecompressor& operator=(const GIFLZWDecompressor&) = delete;

    // The stream must stand on the image's minimum code size byte.
    void StartDecompression(QelStream& rStream, uint32_t nStreamSize);
    uint32_t Decompress(uint16_t* pTarget, uint32_t nCount);
    // True when the end of the stream was reached while skipping the rest of the data.
    bool EndDecompression();

private:
    static constexpr uint16_t TABLE_SIZE = 4096;
    static constexpr uint16_t NO_CODE = 0xFFFF;

    // What changes with every code, held in locals while Decompress runs.
    struct CodeState
    {
        uint32_t nBits;     // the bit buffer
        uint32_t nBitCount;
        uint32_t nCodeSize;
        uint32_t nNextFree;
        uint32_t nPrev;     // NO_CODE for none
        uint32_t nBlockPos; // of the block buffer
        uint32_t nBlockSize;
        bool bStreamFailed;
        bool bStop;         // the end, a stream error or a string on the stack
    };

    void AddToTable(CodeState& rState, uint32_t nPrefixCode, uint32_t nCode);
    // Decodes one code. Its string goes straight to pDirect when it fits in nRoom (the answer
    // is then its length), else onto the output stack (the answer is 0).
    uint32_t ProcessOneCode(CodeState& rState, uint16_t* pDirect, uint32_t nRoom);
    // The bytes of nCode's string, ending just before pEnd.
    void WriteString(uint32_t nCode, uint16_t* pEnd, uint32_t nLength) const;
    uint32_t TakePending(uint16_t* pTarget, uint32_t nCount);
    bool FetchBlock();

    uint32_t nStreamSize;
    QelStream* pStream;
    GIFLZWTableEntry* pTable;
    uint16_t nTableSize; // the next free code
    uint16_t nClearCode;
    uint16_t nEOICode;
    uint16_t nCodeSize;
    bool bEOIFound;
    uint16_t nOldCode;
    uint8_t* pOutBuf;
    uint8_t* pOutBufData;
    uint16_t nOutBufDataLen;
    uint8_t nInputBitsReqSize;
    uint8_t* pBlockBuf;
    uint8_t nBlockBufSize;
    uint8_t nBlockBufPos;
    uint32_t nInputBitsBuf;
    uint16_t nInputBitsBufSize;
};

#endif
