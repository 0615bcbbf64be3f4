/*
 * Decodes one of three stored resolutions of a PhotoCD image pack into a 24-bit bitmap. ReadPCD
 * runs the steps in a fixed order: signature, orientation, choice of size and offset, row map,
 * colour conversion, then a DIB in memory that is read back as the bitmap. The steps share
 * nStatus: once it leaves 1, the later ones return without working, while ReadPCD still frees the
 * map. The map needs orientation and size first, since a quarter turn swaps width and height.
 */
#include "pcdread.hxx"

#include <cstring>
#include <utility>

#include <qel/bitmap.hxx>
#include <tulk/config.hxx>
#include <tulk/memory.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

namespace
{
// Converted channels can leave the byte range: luma 84 with chroma 72 and 255 gives red 329,
// stored as 255, and blue -72, stored as 0.
uint8_t Clamp(int32_t nValue)
{
    return static_cast<uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
}

// Frees the row-pair buffers however ReadImage leaves.
struct PCDRowBuffers
{
    uint8_t* aBuf[8] = {};
    ~PCDRowBuffers()
    {
        for (uint8_t* p : aBuf)
            QelMemFree(p);
    }
};
}

void PCDReader::MayCallback(uint32_t nPercent)
{
    ImportMayCallback(pCallback, pCallerData, nLastPercent, nStatus, nPercent, false);
}

void PCDReader::CheckPCDImagePacFile()
{
    char aSignature[7] = {};
    pStream->Seek(2048);
    if (pStream->Read(aSignature, 7) != 7 || std::memcmp(aSignature, "PCD_IPI", 7) != 0)
        nStatus = 0;
}

void PCDReader::ReadOrientation()
{
    if (nStatus != 1)
        return;
    uint8_t nByte = 0;
    pStream->Seek(194635);
    *pStream >> nByte;
    if (ImportStreamFailed(*pStream))
        nStatus = 0;
    nOrientation = nByte & 3;
}

void PCDReader::AllocBMPMap()
{
    if (nStatus != 1)
        return;
    // Orientations 1 and 3 are quarter turns: a 768 by 512 source becomes 512 wide and 768 high,
    // with rows of 1536 bytes.
    nBMPWidth = (nOrientation == 1 || nOrientation == 3) ? nHeight : nWidth;
    nBMPHeight = (nOrientation == 1 || nOrientation == 3) ? nWidth : nHeight;
    nRowSize = static_cast<uint32_t>(ImportDIBRowSize(nBMPWidth, 24));
    pMap = static_cast<uint8_t**>(QelMemAlloc(sizeof(uint8_t*) * nBMPHeight, 1));
    if (pMap == nullptr)
    {
        nStatus = 0;
        return;
    }
    for (uint32_t y = 0; y < nBMPHeight; y++)
    {
        // Zero-filled: pixels of a failed read never carry old memory.
        pMap[y] = static_cast<uint8_t*>(QelMemAlloc(nRowSize, 1));
        if (pMap[y] == nullptr)
        {
            nStatus = 0;
            return;
        }
    }
}

// Walks nBMPHeight entries, so the height must not change while a map exists. Nulling pMap makes a
// second call, such as the destructor's, do nothing.
void PCDReader::FreeBMPMap()
{
    if (pMap == nullptr)
        return;
    for (uint32_t y = 0; y < nBMPHeight; y++)
        QelMemFree(pMap[y]);
    QelMemFree(pMap);
    pMap = nullptr;
}

void PCDReader::ReadImage(uint32_t nStart, uint32_t nEnd)
{
    if (nStatus != 1)
        return;
    uint32_t nW2 = nWidth / 2;
    PCDRowBuffers aBuffers;
    for (int i = 0; i < 8; i++)
    {
        // Chroma rows get one extra byte: at width 768 the last pixel, k = 767, has p = 383 and
        // reads p + 1 = 384.
        uint32_t nSize = (i % 4) < 2 ? nWidth : nW2 + 1;
        aBuffers.aBuf[i] = static_cast<uint8_t*>(QelMemAlloc(nSize, 1));
        if (aBuffers.aBuf[i] == nullptr)
        {
            nStatus = 0;
            return;
        }
    }
    uint8_t* pL0 = aBuffers.aBuf[0];
    uint8_t* pL1 = aBuffers.aBuf[1];
    uint8_t* pCb = aBuffers.aBuf[2];
    uint8_t* pCr = aBuffers.aBuf[3];
    uint8_t* pL0N = aBuffers.aBuf[4];
    uint8_t* pL1N = aBuffers.aBuf[5];
    uint8_t* pCbN = aBuffers.aBuf[6];
    uint8_t* pCrN = aBuffers.aBuf[7];

    auto ReadPair = [&](uint8_t* pY0, uint8_t* pY1, uint8_t* pC1, uint8_t* pC2) {
        pStream->Read(pY0, nWidth);
        pStream->Read(pY1, nWidth);
        pStream->Read(pC1, nW2);
        pStream->Read(pC2, nW2);
        // The extra byte repeats the last sample, so the rightmost pixel averages that sample with
        // itself.
        pC1[nW2] = pC1[nW2 - 1];
        pC2[nW2] = pC2[nW2 - 1];
    };

    pStream->Seek(nImagePos);
    ReadPair(pL0, pL1, pCb, pCr);
    uint32_t nPairs = nHeight / 2;
    for (uint32_t i = 0; i < nPairs; i++)
    {
        // A short file stops before its stale buffers are turned into pixels.
        if (ImportStreamFailed(*pStream))
        {
            nStatus = 0;
            break;
        }
        // The next pair is read ahead because lower rows average their chroma with the pair below;
        // the last pair has none and uses its own chroma twice.
        if (i + 1 < nPairs)
            ReadPair(pL0N, pL1N, pCbN, pCrN);
        else
        {
            std::memcpy(pCbN, pCb, nW2 + 1);
            std::memcpy(pCrN, pCr, nW2 + 1);
        }
        if (ImportStreamFailed(*pStream))
        {
            nStatus = 0;
            break;
        }
        for (uint32_t j = 0; j < 2; j++)
        {
            const uint8_t* pY = j == 0 ? pL0 : pL1;
            uint32_t r = 2 * i + j;
            for (uint32_t k = 0; k < nWidth; k++)
            {
                uint32_t p = k / 2;
                int32_t nC1, nC2;
                if (j == 0 && (k & 1) == 0)
                {
                    nC1 = pCb[p];
                    nC2 = pCr[p];
                }
                else if (j == 0)
                {
                    nC1 = (pCb[p] + pCb[p + 1]) / 2;
                    nC2 = (pCr[p] + pCr[p + 1]) / 2;
                }
                else if ((k & 1) == 0)
                {
                    nC1 = (pCb[p] + pCbN[p]) / 2;
                    nC2 = (pCr[p] + pCrN[p]) / 2;
                }
                else
                {
                    nC1 = (pCb[p] + pCb[p + 1] + pCbN[p] + pCbN[p + 1]) / 4;
                    nC2 = (pCr[p] + pCr[p + 1] + pCrN[p] + pCrN[p + 1]) / 4;
                }
                // Fixed point with 16 fraction bits; 0x8000 rounds to nearest. At chroma 156 and
                // 137 the colour terms vanish and the pixel is grey: luma 140 gives (12463360 +
                // 32768) >> 16 = 190 in all three channels.
                int32_t nL = 89024 * int32_t(pY[k]);
                int32_t nRed = (nL + 119374 * (nC2 - 137) + 0x8000) >> 16;
                int32_t nGreen = (nL - 28198 * (nC1 - 156) - 60761 * (nC2 - 137) + 0x8000) >> 16;
                int32_t nBlue = (nL + 145352 * (nC1 - 156) + 0x8000) >> 16;

                uint32_t nMapRow, nMapCol;
                // Orientation 1 turns the picture a quarter counter-clockwise: source pixel (0, 0)
                // lands in the bottom row, column 0. Orientation 3 turns it clockwise, sending
                // that pixel to the top right corner; 2 is a half turn.
                switch (nOrientation)
                {
                    case 0: nMapRow = r; nMapCol = k; break;
                    case 1: nMapRow = nWidth - 1 - k; nMapCol = r; break;
                    case 2: nMapRow = nHeight - 1 - r; nMapCol = nWidth - 1 - k; break;
                    default: nMapRow = k; nMapCol = nHeight - 1 - r; break;
                }
                uint8_t* pPixel = pMap[nMapRow] + 3 * nMapCol;
                pPixel[0] = Clamp(nBlue);
                pPixel[1] = Clamp(nGreen);
                pPixel[2] = Clamp(nRed);
            }
        }
        MayCallback(nStart + (nEnd - nStart) * i / nPairs);
        if (nStatus != 1)
            break;
        std::swap(pL0, pL0N);
        std::swap(pL1, pL1N);
        std::swap(pCb, pCbN);
        std::swap(pCr, pCrN);
    }
}

void PCDReader::MakeQelBitmap(Bitmap& rBitmap, uint32_t nStart, uint32_t nEnd)
{
    if (nStatus != 1)
        return;
    QelMemoryStream aOut(0x10000, 0x10000);
    aOut.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    ImportWriteDIBHeader(aOut, nBMPWidth, nBMPHeight, 24);
    for (uint32_t w = 0; w < nBMPHeight; w++)
    {
        // DIB rows run from bottom to top, so the last map row is written first. Each is freed and
        // nulled at once, so FreeBMPMap does not free it again.
        uint32_t y = nBMPHeight - 1 - w;
        aOut.Write(pMap[y], nRowSize);
        QelMemFree(pMap[y]);
        pMap[y] = nullptr;
        if (ImportStreamFailed(aOut))
            nStatus = 0;
        // Writing covers two thirds of the range: from 65 to 100 with 512 rows, row 256 reports 65
        // + 17920 / 1536 = 76. The last third is left for ReadBitmap.
        MayCallback(nStart + (w * (nEnd - nStart) * 2) / (nBMPHeight * 3));
        if (nStatus != 1)
            return;
    }
    aOut.Seek(0);
    ReadBitmap(aOut, rBitmap, 0, 0);
    if (ImportStreamFailed(aOut))
        nStatus = 0;
    MayCallback(nEnd);
}

uint8_t PCDReader::ReadPCD(QelStream& rStream, Bitmap& rBitmap, FilterProgressCallback pCall,
                           void* pData, Config* pConfig)
{
    nStatus = 1;
    pCallback = pCall;
    pCallerData = pData;
    nLastPercent = 0;
    pStream = &rStream;
    MayCallback(0);

    CheckPCDImagePacFile();
    ReadOrientation();

    nResolution = 2;
    if (pConfig != nullptr)
    {
        // Upper-casing makes base/4 match as well; a value other than the two compared below keeps
        // resolution 2, as does a null pConfig.
        String aValue = pConfig->ReadKey(String(PCD_RESOLUTION_KEY), String("BASE"));
        aValue.ToUpper();
        if (aValue == String("BASE/16"))
            nResolution = 0;
        else if (aValue == String("BASE/4"))
            nResolution = 1;
    }
    switch (nResolution)
    {
        case 0: nWidth = 192; nHeight = 128; nImagePos = 0x2000; break;
        case 1: nWidth = 384; nHeight = 256; nImagePos = 0xB800; break;
        default: nWidth = 768; nHeight = 512; nImagePos = 0x30000; break;
    }

    AllocBMPMap();
    ReadImage(5, 65);
    MakeQelBitmap(rBitmap, 65, 100);
    FreeBMPMap();
    return nStatus;
}
