#ifndef IMAGEIN_GIF_GIFLZW_HXX
#define IMAGEIN_GIF_GIFLZW_HXX

#include <cstdint>
#include <vector>

class QelStream;

// Bytes a frame must have before its start, where the decoder keeps the strings of the root
// codes, and beyond its size: the last string may run past the end by almost the longest
// string, and strings are copied in whole words, which may write a little past where they end.
constexpr uint32_t GIFLZW_FRAME_ROOTS = 2048;
constexpr uint32_t GIFLZW_FRAME_SLACK = 4096 + 32;

// A table entry: where its string is, counted from the frame's start, and its length.
struct GIFLZWString
{
    int32_t nStart;
    uint32_t nLength;
};

// Decodes the LZW data of one GIF image, pulled pixel by pixel from its sub-blocks.
//
// Every decoded string goes whole into a frame, the image's pixels in the order of the data.
// A table entry is the place of its string in the frame and its length, so a string is copied
// from where it was decoded before instead of being rebuilt byte by byte along its prefixes.
class GIFLZWDecompressor
{
public:
    GIFLZWDecompressor();
    ~GIFLZWDecompressor();
    GIFLZWDecompressor(const GIFLZWDecompressor&) = delete;
    GIFLZWDecompressor& operator=(const GIFLZWDecompressor&) = delete;

    // The stream must stand on the image's minimum code size byte.
    void StartDecompression(QelStream& rStream, uint32_t nStreamSize);
    // The next pixels, each as a 16-bit value. Without a frame of the caller's the decoder
    // keeps one of its own, which grows with the image.
    uint32_t Decompress(uint16_t* pTarget, uint32_t nCount);
    // Decodes into the caller's pFrame from now on: nFrameSize pixels, with GIFLZW_FRAME_ROOTS
    // bytes before them and GIFLZW_FRAME_SLACK beyond. Given right after the start, before any
    // pixel.
    void SetFrame(uint8_t* pFrame, uint32_t nFrameSize);
    // Makes the next nCount pixels of the caller's frame ready and answers how many are: fewer
    // when the data ends. Bytes of the frame after those answered for may have been written.
    uint32_t DecompressFrame(uint32_t nCount);
    // True when the end of the stream was reached while skipping the rest of the data.
    bool EndDecompression();

private:
    static constexpr uint16_t TABLE_SIZE = 4096;

    // Decodes strings until nEnd pixels are in the frame or the data stops, and answers how
    // far the pixels may be delivered.
    uint32_t DecodeUntil(uint32_t nEnd);
    uint32_t Deliver(uint32_t nCount);
    bool FetchBlock();
    void PlaceRoots();

    uint32_t nStreamSize;
    QelStream* pStream;
    GIFLZWString* pTable;
    uint16_t nTableSize; // the next free code
    uint16_t nClearCode;
    uint16_t nEOICode;
    uint16_t nCodeSize;
    bool bEOIFound;
    uint32_t nPrevLength; // of the previous code's string, the last in the frame; 0: none
    uint8_t nInputBitsReqSize;
    uint8_t* pBlockBuf;
    uint8_t nBlockBufSize;
    uint8_t nBlockBufPos;
    uint64_t nInputBitsBuf;
    uint32_t nInputBitsBufSize;

    uint8_t* pFrame;      // the first pixel; the roots' strings lie before it
    uint32_t nFrameSize;
    uint32_t nFrameFill;      // pixels decoded into the frame
    uint32_t nFrameDelivered; // pixels handed out
    std::vector<uint8_t> aOwnFrame;
};

#endif
