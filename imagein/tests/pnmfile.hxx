/*
 * Turns picture data held in memory into one common form: 8-bit samples, row by row from the top,
 * nDepth of them per pixel. ParsePnm reads the header word by word and then copies the sample
 * block; RGB and Alpha afterwards give pixels in the same shape whatever the depth was.
 * ReadPnmFile fetches a file's bytes through RunCommand, which can equally capture a picture that
 * a program writes to its output.
 */
#ifndef IMAGEIN_TESTS_PNMFILE_HXX
#define IMAGEIN_TESTS_PNMFILE_HXX

// Reads the two picture files the comparison tests meet: binary PPM (P6, maxval 255) from the
// reference decoders and PAM (P7) from grfimport.

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// The accessors do no bounds check: x must be below nWidth, y below nHeight, and aSamples must be
// filled.
struct PnmPicture
{
    uint32_t nWidth = 0, nHeight = 0, nDepth = 0; // depth: samples per pixel
    std::string aTupleType;
    std::vector<uint8_t> aSamples;

    uint32_t RGB(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &aSamples[(size_t(y) * nWidth + x) * nDepth];
        // Below three samples the first one counts as gray and is spread over the three channels:
        // 0x80 gives 0x808080.
        return nDepth >= 3 ? (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2] : 0x010101u * p[0];
    }
    uint8_t Alpha(uint32_t x, uint32_t y) const
    {
        // Depths other than 4 read as opaque, a depth of 2 included.
        return nDepth == 4 ? aSamples[(size_t(y) * nWidth + x) * 4 + 3] : 255;
    }
};

// Parses one picture from the data; false when it is neither form.
inline bool ParsePnm(const std::string& rData, PnmPicture& rPicture)
{
    size_t nPos = 0;
    auto Word = [&]() {
        std::string w;
        while (nPos < rData.size())
        {
            char c = rData[nPos];
            // Skips up to the newline but leaves it in place, so it still separates words on the
            // next turn.
            if (c == '#')
                while (nPos < rData.size() && rData[nPos] != '\n')
                    nPos++;
            else if (isspace(uint8_t(c)))
            {
                // The whitespace that ends a word is not consumed. After the last header word nPos
                // therefore stands on the one separator, and sample bytes that happen to look like
                // whitespace stay untouched.
                if (!w.empty())
                    break;
                nPos++;
            }
            else
            {
                w += c;
                nPos++;
            }
        }
        return w;
    };
    std::string aMagic = Word();
    if (aMagic == "P6")
    {
        rPicture.nWidth = std::stoul(Word());
        rPicture.nHeight = std::stoul(Word());
        if (Word() != "255")
            return false;
        rPicture.nDepth = 3;
        rPicture.aTupleType = "RGB";
    }
    else if (aMagic == "P7")
    {
        // An empty word means the data ran out, which ends the loop without ENDHDR.
        for (std::string w = Word(); w != "ENDHDR" && !w.empty(); w = Word())
        {
            if (w == "WIDTH")
                rPicture.nWidth = std::stoul(Word());
            else if (w == "HEIGHT")
                rPicture.nHeight = std::stoul(Word());
            else if (w == "DEPTH")
                rPicture.nDepth = std::stoul(Word());
            else if (w == "MAXVAL")
            {
                if (Word() != "255")
                    return false;
            }
            else if (w == "TUPLTYPE")
                rPicture.aTupleType = Word();
        }
    }
    else
        return false;
    nPos++; // the single whitespace before the samples
    size_t nBytes = size_t(rPicture.nWidth) * rPicture.nHeight * rPicture.nDepth;
    // Bytes after the picture are ignored; a 2 by 2 picture of depth 3 needs 12 bytes after the
    // header.
    if (rData.size() < nPos + nBytes)
        return false;
    rPicture.aSamples.assign(rData.begin() + nPos, rData.begin() + nPos + nBytes);
    return true;
}

// Runs a shell command and gives what it wrote; false when it failed.
inline bool RunCommand(const std::string& rCommand, std::string& rOutput)
{
    rOutput.clear();
    FILE* pPipe = popen(rCommand.c_str(), "r");
    if (pPipe == nullptr)
        return false;
    char aBuf[65536];
    size_t n;
    // Appends by length because picture data may contain zero bytes; the pipe is drained before
    // pclose collects the exit status.
    while ((n = fread(aBuf, 1, sizeof aBuf, pPipe)) > 0)
        rOutput.append(aBuf, n);
    return pclose(pPipe) == 0;
}

inline bool ReadPnmFile(const std::string& rPath, PnmPicture& rPicture)
{
    std::string aData;
    // The quotes keep a path with spaces in one piece, and a missing file makes cat fail, which
    // gives false.
    return RunCommand("cat '" + rPath + "'", aData) && ParsePnm(aData, rPicture);
}

#endif
