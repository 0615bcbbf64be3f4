// GIF import through gifread's GraphicImport against giflib (DGifSlurp, palette expansion to
// 32-bit pixels and compositing of every image, the same picture) and stb_image, on a photo-like,
// a flat, an interlaced picture and an animation, whole frames and sub-rectangles with
// transparency; the import with the picture's colours taken row by row, as grfimport writes them;
// PCX and XBM import throughput beside a memcpy of the same output size. Every peer's picture is
// compared with ours before anything is timed.
//
//   bench_imagein [benchmark flags]
//   bench_imagein --once ROAD PICTURE   one run of a road (ours, ours-rgb, giflib, stb_image) on
//                                        a picture, for instruction counts under callgrind
//                                        (--toggle-collect=RunOnce)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <stb_image.h>

#include <imagein/importentry.hxx>
#include <qel/graphic.hxx>
#include <tulk/library.hxx>
#include <tulk/string.hxx>

namespace
{
// Row length matters to the writers below: 2000 is a multiple of 8, which WriteXBM needs to pack
// eight pixels a byte, and even, as the bytes per line of a PCX file must be.
constexpr int WIDTH = 2000, HEIGHT = 1500;
constexpr int FRAME_WIDTH = 400, FRAME_HEIGHT = 300, FRAMES = 40;
// The animation's pictures use the indices below this one; sub-rectangles use it for the pixels
// that stay as they were.
constexpr GifByteType FRAME_TRANSPARENT = 255;

// Directory of the generated inputs, without a trailing slash; main sets it before WorkFile is
// first used.
std::string aWork;
// The modules' entries, looked up by name as the graphic filter does.
GraphicImportFunc pGIFImport = nullptr;
GraphicImportFunc pPCXImport = nullptr;
GraphicImportConfigFunc pXBMImport = nullptr;

std::string WorkFile(const char* pName) { return aWork + "/" + pName; }

// A picture as palette indices with its palette.
struct IndexedPicture
{
    int nWidth = WIDTH;
    int nHeight = HEIGHT;
    std::vector<GifByteType> aPixels;
    std::vector<GifColorType> aPalette;
};

std::vector<GifColorType> PhotoPalette()
{
    std::vector<GifColorType> a(256);
    // Red equals the index, so no two entries share a colour and a wrong index shows up as a wrong
    // colour. Index 100 gives 100, 188, 155.
    for (int i = 0; i < 256; i++)
        a[i] = {GifByteType(i), GifByteType((i * 7) & 0xFF), GifByteType(255 - i)};
    return a;
}

// A gradient with noise, nColours indices of the photo palette.
IndexedPicture PhotoLike(int nWidth, int nHeight, int nColours)
{
    IndexedPicture a;
    a.nWidth = nWidth;
    a.nHeight = nHeight;
    a.aPalette = PhotoPalette();
    a.aPixels.resize(size_t(nWidth) * nHeight);
    // A fixed seed gives the same picture on each run, so times stay comparable; the 32-bit
    // multiplication below wraps, which unsigned arithmetic allows.
    uint32_t nSeed = 12345;
    for (int y = 0; y < nHeight; y++)
        for (int x = 0; x < nWidth; x++)
        {
            nSeed = nSeed * 1103515245 + 12345;
            int nNoise = int((nSeed >> 16) % 9) - 4;
            // The noise is -4 to 4, so the sum can be negative near the top left corner. Taken as
            // unsigned, -4 becomes 4294967292, which modulo 256 is 252, a valid index.
            a.aPixels[size_t(y) * nWidth + x] = GifByteType(unsigned(x / 7 + y / 5 + nNoise) % unsigned(nColours));
        }
    return a;
}

// Large areas of 8 colours.
IndexedPicture Flat()
{
    IndexedPicture a;
    a.aPalette.resize(8);
    for (int i = 0; i < 8; i++)
        a.aPalette[i] = {GifByteType(i * 32), GifByteType(i * 16), GifByteType(255 - i * 32)};
    a.aPixels.resize(size_t(WIDTH) * HEIGHT);
    // Blocks of 250 by 190 pixels: (500, 200) gives 2 + 1 * 3 = 5. Neighbours differ by 1 across
    // and 3 down before the modulo, so blocks that share an edge differ in colour.
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
            a.aPixels[size_t(y) * WIDTH + x] = GifByteType(((x / 250) + (y / 190) * 3) % 8);
    return a;
}

// One image of a file: where it goes and, for the animation, the index that leaves the screen as
// it was.
struct GIFImage
{
    int nLeft = 0, nTop = 0;
    IndexedPicture aPicture;
    // NO_TRANSPARENT_COLOR makes WriteGIF leave out the control block. The palette in aPicture is
    // not written either; images use the file's global one.
    int nTransparent = NO_TRANSPARENT_COLOR;
};

// Writes one file with a global palette and the images in order. After the first failure bOk keeps
// the remaining writes from running, but the colour map is still freed and the file still closed.
// The palette size has to be a power of two, which giflib's GifMakeMapObject insists on.
bool WriteGIF(const std::string& rPath, int nWidth, int nHeight, const std::vector<GifColorType>& rPalette,
              const std::vector<GIFImage>& rImages, bool bInterlaced)
{
    int nError = 0;
    GifFileType* pGif = EGifOpenFileName(rPath.c_str(), false, &nError);
    if (pGif == nullptr)
        return false;
    ColorMapObject* pMap = GifMakeMapObject(int(rPalette.size()), rPalette.data());
    // Selects GIF89a, the version that has the graphics control extension written below.
    EGifSetGifVersion(pGif, true);
    bool bOk = EGifPutScreenDesc(pGif, nWidth, nHeight, 8, 0, pMap) == GIF_OK;
    for (const GIFImage& rImage : rImages)
    {
        const IndexedPicture& r = rImage.aPicture;
        if (bOk && rImage.nTransparent != NO_TRANSPARENT_COLOR)
        {
            // The extension applies to the image that follows, so it goes before the image
            // descriptor. DISPOSE_DO_NOT leaves the image on the screen for the next one to draw
            // over.
            GraphicsControlBlock aControl{DISPOSE_DO_NOT, false, 0, rImage.nTransparent};
            GifByteType aExtension[4];
            size_t n = EGifGCBToExtension(&aControl, aExtension);
            bOk = EGifPutExtension(pGif, GRAPHICS_EXT_FUNC_CODE, int(n), aExtension) == GIF_OK;
        }
        bOk = bOk && EGifPutImageDesc(pGif, rImage.nLeft, rImage.nTop, r.nWidth, r.nHeight, bInterlaced, nullptr) == GIF_OK;
        // Interlaced rows are sent in four passes: 0, 8, 16 and on, then 4, 12, then 2, 6, 10,
        // then 1, 3, 5. EGifPutLine writes rows in the order it gets them, so the reordering is
        // done here.
        static const int aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
        for (int p = 0; bOk && p < (bInterlaced ? 4 : 1); p++)
            for (int y = bInterlaced ? aStart[p] : 0; bOk && y < r.nHeight; y += bInterlaced ? aStep[p] : 1)
                bOk = EGifPutLine(pGif, const_cast<GifByteType*>(&r.aPixels[size_t(y) * r.nWidth]), r.nWidth) == GIF_OK;
    }
    GifFreeMapObject(pMap);
    return EGifCloseFile(pGif, &nError) == GIF_OK && bOk;
}

bool WriteGIF(const std::string& rPath, const IndexedPicture& rPicture, bool bInterlaced)
{
    return WriteGIF(rPath, rPicture.nWidth, rPicture.nHeight, rPicture.aPalette, {GIFImage{0, 0, rPicture}},
                    bInterlaced);
}

// A block moving over a still photo-like background, one whole picture a frame.
std::vector<IndexedPicture> AnimationFrames()
{
    // With 255 colours the indices stop at 254, so FRAME_TRANSPARENT occurs in no frame; the
    // block's own indices are 30 to 32 and 200 to 204.
    const IndexedPicture aBackground = PhotoLike(FRAME_WIDTH, FRAME_HEIGHT, FRAME_TRANSPARENT);
    std::vector<IndexedPicture> a(FRAMES, aBackground);
    for (int k = 0; k < FRAMES; k++)
    {
        // For the last frame, k = 39, the block starts at (283, 176) and ends at 379 and 248,
        // inside 400 by 300. Changing FRAMES or the steps needs this worked out again, as nothing
        // clips the block.
        int nLeft = 10 + 7 * k, nTop = 20 + 4 * k;
        for (int y = 0; y < 72; y++)
            for (int x = 0; x < 96; x++)
                a[k].aPixels[size_t(nTop + y) * FRAME_WIDTH + nLeft + x] =
                    GifByteType(((x / 8 + y / 8) & 1) ? 200 + (x + y) % 5 : 30 + (x * y) % 3);
    }
    return a;
}

bool WriteAnimation(const std::string& rPath, bool bSubRectangles)
{
    std::vector<IndexedPicture> aFrames = AnimationFrames();
    std::vector<GIFImage> aImages;
    for (int k = 0; k < FRAMES; k++)
    {
        // The first frame is whole in both files, since a sub-rectangle needs a picture to draw
        // over.
        if (!bSubRectangles || k == 0)
        {
            aImages.push_back(GIFImage{0, 0, aFrames[k]});
            continue;
        }
        // The rectangle of what changed; within it what did not change is transparent.
        const std::vector<GifByteType>& rOld = aFrames[k - 1].aPixels;
        const std::vector<GifByteType>& rNew = aFrames[k].aPixels;
        // Starts as an inverted box that the first differing pixel opens; right and bottom are
        // exclusive. It takes in where the block was and where it is, at most 103 by 76 pixels.
        // Two equal frames would leave a negative size, so consecutive frames must differ.
        int nLeft = FRAME_WIDTH, nTop = FRAME_HEIGHT, nRight = 0, nBottom = 0;
        for (int y = 0; y < FRAME_HEIGHT; y++)
            for (int x = 0; x < FRAME_WIDTH; x++)
                if (rOld[size_t(y) * FRAME_WIDTH + x] != rNew[size_t(y) * FRAME_WIDTH + x])
                {
                    nLeft = std::min(nLeft, x);
                    nTop = std::min(nTop, y);
                    nRight = std::max(nRight, x + 1);
                    nBottom = std::max(nBottom, y + 1);
                }
        GIFImage aImage{nLeft, nTop, {}, FRAME_TRANSPARENT};
        aImage.aPicture.nWidth = nRight - nLeft;
        aImage.aPicture.nHeight = nBottom - nTop;
        for (int y = nTop; y < nBottom; y++)
            for (int x = nLeft; x < nRight; x++)
            {
                size_t n = size_t(y) * FRAME_WIDTH + x;
                aImage.aPicture.aPixels.push_back(rOld[n] == rNew[n] ? FRAME_TRANSPARENT : rNew[n]);
            }
        aImages.push_back(aImage);
    }
    return WriteGIF(rPath, FRAME_WIDTH, FRAME_HEIGHT, PhotoPalette(), aImages, false);
}

bool WritePCX(const std::string& rPath, const IndexedPicture& rPicture)
{
    // The 128-byte header; bytes not set below stay zero, among them the left and top edges, so
    // the right and bottom edges at 8 and 10 are size minus 1.
    std::string a(128, '\0');
    a[0] = 0x0A;
    a[1] = 5;
    a[2] = 1;
    a[3] = 8;
    // PCX numbers are little-endian: 1999 is 0x07CF, stored as CF 07.
    auto Put16 = [&](size_t nPos, int n) {
        a[nPos] = char(n & 0xFF);
        a[nPos + 1] = char(n >> 8);
    };
    Put16(8, WIDTH - 1);
    Put16(10, HEIGHT - 1);
    a[65] = 1;
    Put16(66, WIDTH);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH;)
        {
            GifByteType v = rPicture.aPixels[size_t(y) * WIDTH + x];
            int n = 1;
            // A run stops at 63, the most that fits the six low bits of a count byte, and at the
            // end of the row.
            while (x + n < WIDTH && n < 63 && rPicture.aPixels[size_t(y) * WIDTH + x + n] == v)
                n++;
            // A byte with both top bits set is read as a count, so even a single value from 0xC0
            // up needs one: 0xC5 becomes C1 C5. Five pixels of 7 become C5 07, a single 7 stays
            // 07.
            if (n > 1 || v >= 0xC0)
                a.push_back(char(0xC0 | n));
            a.push_back(char(v));
            x += n;
        }
    // The byte 12 marks the palette, which readers look for 769 bytes before the end of the file;
    // the picture must therefore have 256 colours.
    a.push_back(12);
    for (const GifColorType& c : rPicture.aPalette)
        a += {char(c.Red), char(c.Green), char(c.Blue)};
    FILE* pFile = std::fopen(rPath.c_str(), "wb");
    bool bOk = pFile && std::fwrite(a.data(), 1, a.size(), pFile) == a.size();
    // fclose is part of the result because buffered data may fail to reach the disk as late as
    // that.
    return pFile && std::fclose(pFile) == 0 && bOk;
}

bool WriteXBM(const std::string& rPath, const IndexedPicture& rPicture)
{
    FILE* pFile = std::fopen(rPath.c_str(), "w");
    if (pFile == nullptr)
        return false;
    std::fprintf(pFile, "#define b_width %d\n#define b_height %d\nstatic unsigned char b_bits[] = {\n", WIDTH, HEIGHT);
    int nCount = 0;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x += 8)
        {
            unsigned v = 0;
            // XBM keeps the leftmost pixel in the lowest bit. Odd indices set their bit: 1, 0, 1
            // followed by five even ones gives 0x05.
            for (int b = 0; b < 8; b++)
                v |= (rPicture.aPixels[size_t(y) * WIDTH + x + b] & 1u) << b;
            std::fprintf(pFile, " 0x%02x,%s", v, ++nCount % 12 == 0 ? "\n" : "");
        }
    std::fprintf(pFile, " };\n");
    return std::fclose(pFile) == 0;
}

// What every road gives: the screen's colours, 0x00RRGGBB, and which pixels are transparent
// (empty when none is).
struct Screen
{
    int nWidth = 0, nHeight = 0;
    std::vector<uint32_t> aRGB;
    std::vector<uint8_t> aTransparent;
};

bool OursImport(const std::string& rPath, Graphic& rGraphic)
{
    return pGIFImport(String(rPath.c_str()), rGraphic, nullptr, nullptr);
}

// The colours row by row, as grfimport takes them for its output.
void OursColours(const Graphic& rGraphic, Screen& rScreen)
{
    const Bitmap& rBitmap = rGraphic.GetBitmap();
    rScreen.nWidth = int(rBitmap.GetWidth());
    rScreen.nHeight = int(rBitmap.GetHeight());
    rScreen.aRGB.resize(size_t(rScreen.nWidth) * rScreen.nHeight);
    for (int y = 0; y < rScreen.nHeight; y++)
        rBitmap.GetPixelRowRGB(uint32_t(y), &rScreen.aRGB[size_t(y) * rScreen.nWidth]);
    const Bitmap& rMask = rGraphic.GetMask();
    // Without a mask as wide as the picture aTransparent stays as it came, so callers pass a fresh
    // Screen, whose empty vector stands for an opaque picture.
    if (!rGraphic.IsTransparent() || rMask.GetWidth() != rBitmap.GetWidth())
        return;
    std::vector<uint32_t> aRow(rMask.GetWidth());
    rScreen.aTransparent.resize(rScreen.aRGB.size());
    for (int y = 0; y < rScreen.nHeight; y++)
    {
        rMask.GetPixelRowRGB(uint32_t(y), aRow.data());
        for (int x = 0; x < rScreen.nWidth; x++)
            rScreen.aTransparent[size_t(y) * rScreen.nWidth + x] = aRow[x] != 0;
    }
}

// DGifSlurp gives every image with its rows in picture order, interlaced or not; each is drawn
// over the background as the import does, its transparent pixels leaving what was there.
bool GiflibScreen(const std::string& rPath, Screen& rScreen)
{
    int nError = 0;
    GifFileType* pGif = DGifOpenFileName(rPath.c_str(), &nError);
    if (pGif == nullptr || DGifSlurp(pGif) != GIF_OK)
    {
        if (pGif)
            DGifCloseFile(pGif, &nError);
        return false;
    }
    rScreen.nWidth = pGif->SWidth;
    rScreen.nHeight = pGif->SHeight;
    // Black stands in when the file has no global palette or its background index lies outside it.
    uint32_t nBackground = 0;
    if (pGif->SColorMap && pGif->SBackGroundColor < pGif->SColorMap->ColorCount)
    {
        const GifColorType& c = pGif->SColorMap->Colors[pGif->SBackGroundColor];
        nBackground = (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
    rScreen.aRGB.assign(size_t(rScreen.nWidth) * rScreen.nHeight, nBackground);
    // Disposal modes are not looked at: the files written here ask for none or for leaving the
    // image in place.
    for (int i = 0; i < pGif->ImageCount; i++)
    {
        const SavedImage& rImage = pGif->SavedImages[i];
        GraphicsControlBlock aControl{};
        // Zero is a valid index, so a merely zeroed block would make index 0 transparent.
        aControl.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(pGif, i, &aControl);
        const ColorMapObject* pMap = rImage.ImageDesc.ColorMap ? rImage.ImageDesc.ColorMap : pGif->SColorMap;
        // Full 256 entries, so a pixel index beyond a shorter palette reads black and stays inside
        // the array.
        uint32_t aRGB[256] = {};
        for (int c = 0; pMap && c < pMap->ColorCount; c++)
            aRGB[c] = (uint32_t(pMap->Colors[c].Red) << 16) | (uint32_t(pMap->Colors[c].Green) << 8) |
                      pMap->Colors[c].Blue;
        const GifImageDesc& rDesc = rImage.ImageDesc;
        // Images are clipped to the screen on the right here and at the bottom by the loop below;
        // pIn still steps by the full image width, as the raster is not clipped.
        int nWidth = std::min(rDesc.Width, rScreen.nWidth - rDesc.Left);
        for (int y = 0; y < rDesc.Height && rDesc.Top + y < rScreen.nHeight; y++)
        {
            const GifByteType* pIn = rImage.RasterBits + size_t(y) * rDesc.Width;
            uint32_t* pOut = &rScreen.aRGB[size_t(rDesc.Top + y) * rScreen.nWidth + rDesc.Left];
            if (aControl.TransparentColor == NO_TRANSPARENT_COLOR)
                for (int x = 0; x < nWidth; x++)
                    pOut[x] = aRGB[pIn[x]];
            else
                for (int x = 0; x < nWidth; x++)
                    if (pIn[x] != aControl.TransparentColor)
                        pOut[x] = aRGB[pIn[x]];
        }
    }
    DGifCloseFile(pGif, &nError);
    return true;
}

// stbi_load for a single picture; an animation through its GIF road, whose last frame is the
// composite of all.
bool StbScreen(const std::string& rPath, bool bAnimated, Screen& rScreen)
{
    unsigned char* pPixels = nullptr;
    int nWidth = 0, nHeight = 0, nFrames = 1, nComponents = 0;
    // Asking for 4 components gives RGBA whatever the file holds, so nComponents is not used
    // afterwards.
    if (!bAnimated)
        pPixels = stbi_load(rPath.c_str(), &nWidth, &nHeight, &nComponents, 4);
    else
    {
        std::ifstream aIn(rPath, std::ios::binary);
        std::string aData((std::istreambuf_iterator<char>(aIn)), std::istreambuf_iterator<char>());
        int* pDelays = nullptr;
        pPixels = stbi_load_gif_from_memory(reinterpret_cast<const stbi_uc*>(aData.data()), int(aData.size()),
                                            &pDelays, &nWidth, &nHeight, &nFrames, &nComponents, 4);
        stbi_image_free(pDelays);
    }
    if (pPixels == nullptr)
        return false;
    rScreen.nWidth = nWidth;
    rScreen.nHeight = nHeight;
    rScreen.aRGB.resize(size_t(nWidth) * nHeight);
    // Frames lie one after another, each width * height * 4 bytes: for 400 by 300 the last of 40
    // starts at 39 * 480000 = 18720000. A single picture has nFrames 1 and starts at 0.
    const unsigned char* p = pPixels + size_t(nFrames - 1) * nWidth * nHeight * 4;
    bool bAnyTransparent = false;
    for (size_t i = 0; i < rScreen.aRGB.size(); i++, p += 4)
    {
        rScreen.aRGB[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        bAnyTransparent = bAnyTransparent || p[3] == 0;
    }
    // The vector is filled only when some pixel has zero alpha, which keeps opaque pictures in the
    // same form as the other roads give them.
    if (bAnyTransparent)
    {
        p = pPixels + size_t(nFrames - 1) * nWidth * nHeight * 4;
        rScreen.aTransparent.resize(rScreen.aRGB.size());
        for (size_t i = 0; i < rScreen.aRGB.size(); i++)
            rScreen.aTransparent[i] = p[4 * i + 3] == 0;
    }
    stbi_image_free(pPixels);
    return true;
}

// The same picture: the same size, the same transparent pixels (none given means none), the
// same colours wherever a pixel is not transparent.
bool SameScreen(const Screen& a, const Screen& b)
{
    if (a.nWidth != b.nWidth || a.nHeight != b.nHeight || a.aRGB.size() != b.aRGB.size())
        return false;
    auto Transparent = [](const Screen& r, size_t n) { return !r.aTransparent.empty() && r.aTransparent[n]; };
    for (size_t n = 0; n < a.aRGB.size(); n++)
        if (Transparent(a, n) != Transparent(b, n) || (!Transparent(a, n) && a.aRGB[n] != b.aRGB[n]))
            return false;
    return true;
}

struct GIFPicture
{
    const char* pName;
    bool bAnimated;
    double nGoal; // at most this time ratio to giflib
};

// The names must match the files WriteInputs makes. The table feeds the peer check, the benchmark
// registration, --once and the closing report; bAnimated picks the loader in StbScreen.
const GIFPicture aGIFPictures[] = {
    {"photo.gif", false, 0.55},    {"interlaced.gif", false, 0.65}, {"animated.gif", true, 0.45},
    {"flat.gif", false, 0.15},     {"subrect.gif", true, 0.25},
};

// RunOnce tells these apart by name, and a name other than the first three runs stb_image.
const char* const aGIFRoads[] = {"ours", "ours-rgb", "giflib", "stb_image"};

// One run of a road on a picture: what is timed.
[[gnu::noinline]] bool RunOnce(const std::string& rRoad, const GIFPicture& rPicture)
{
    std::string aPath = WorkFile(rPicture.pName);
    if (rRoad == "ours" || rRoad == "ours-rgb")
    {
        // Created here, so that building and freeing the picture is part of our time, as decoding
        // and releasing is in the peers' functions.
        Graphic aGraphic;
        if (!OursImport(aPath, aGraphic))
            return false;
        if (rRoad == "ours-rgb")
        {
            Screen aScreen;
            OursColours(aGraphic, aScreen);
            benchmark::DoNotOptimize(aScreen.aRGB.data());
        }
        benchmark::DoNotOptimize(aGraphic.GetBitmap().GetPixelRGB(1, 1));
        return true;
    }
    Screen aScreen;
    bool bOk = rRoad == "giflib" ? GiflibScreen(aPath, aScreen) : StbScreen(aPath, rPicture.bAnimated, aScreen);
    benchmark::DoNotOptimize(aScreen.aRGB.data());
    return bOk;
}

// Roads whose picture differed from ours, so that their times say nothing.
std::set<std::string> aWrongPeers;

void GIFRoad(benchmark::State& rState, std::string aRoad, const GIFPicture* pPicture)
{
    if (aWrongPeers.count(aRoad + "/" + pPicture->pName))
    {
        rState.SkipWithError("its picture differs from ours");
        return;
    }
    for (auto _ : rState)
        if (!RunOnce(aRoad, *pPicture))
        {
            rState.SkipWithError("decoding failed");
            break;
        }
}

// Every peer against ours, once per picture, before any timing.
bool CheckPeers()
{
    bool bAllSame = true;
    for (const GIFPicture& r : aGIFPictures)
    {
        std::string aPath = WorkFile(r.pName);
        Graphic aGraphic;
        Screen aOurs, aGiflib, aStb;
        if (!OursImport(aPath, aGraphic))
        {
            std::fprintf(stderr, "bench_imagein: our import of %s failed\n", r.pName);
            return false;
        }
        OursColours(aGraphic, aOurs);
        const std::pair<const char*, bool> aPeers[] = {
            {"giflib", GiflibScreen(aPath, aGiflib) && SameScreen(aOurs, aGiflib)},
            {"stb_image", StbScreen(aPath, r.bAnimated, aStb) && SameScreen(aOurs, aStb)}};
        for (auto [pPeer, bSame] : aPeers)
            if (!bSame)
            {
                std::fprintf(stderr, "bench_imagein: %s's picture of %s differs from ours; it is not timed\n", pPeer,
                             r.pName);
                aWrongPeers.insert(std::string(pPeer) + "/" + r.pName);
                bAllSame = false;
            }
    }
    return bAllSame;
}

void OurThroughput(benchmark::State& rState, const char* pName)
{
    String aPath(WorkFile(pName).c_str());
    bool bXBM = std::strstr(pName, ".xbm") != nullptr;
    for (auto _ : rState)
    {
        Graphic aGraphic;
        bool bOk = bXBM ? pXBMImport(aPath, aGraphic, nullptr, nullptr, nullptr)
                        : pPCXImport(aPath, aGraphic, nullptr, nullptr);
        if (!bOk)
        {
            rState.SkipWithError("import failed");
            break;
        }
    }
    // Counts the output as 32-bit pixels, 2000 * 1500 * 4 = 12000000 bytes an iteration, the
    // amount Memcpy moves, so the two rates can be set side by side.
    rState.SetBytesProcessed(int64_t(rState.iterations()) * WIDTH * HEIGHT * 4);
}

void Memcpy(benchmark::State& rState)
{
    std::vector<uint8_t> aFrom(size_t(WIDTH) * HEIGHT * 4, 1), aTo(aFrom.size());
    for (auto _ : rState)
    {
        std::memcpy(aTo.data(), aFrom.data(), aFrom.size());
        benchmark::ClobberMemory();
    }
    rState.SetBytesProcessed(int64_t(rState.iterations()) * int64_t(aFrom.size()));
}

// Keeps each run's time per iteration so that the ratios can be printed at the end: the
// median of the repetitions where there are some, since other work on the machine makes
// single runs wander.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& rRuns) override
    {
        for (const Run& r : rRuns)
        {
            // Failed and skipped runs leave no entry, and Time then answers 0.
            if (r.error_occurred)
                continue;
            // function_name is the registered name without parts such as /repeats:5 that the
            // library appends, so main can look times up under the names it registered.
            if (r.run_type == Run::RT_Iteration)
                aTimes[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.aggregate_name == "median")
                aMedians[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(rRuns);
    }
    double Time(const std::string& rName) const
    {
        auto it = aMedians.find(rName);
        if (it != aMedians.end())
            return it->second;
        it = aTimes.find(rName);
        return it != aTimes.end() ? it->second : 0;
    }

private:
    std::map<std::string, double> aTimes;
    std::map<std::string, double> aMedians;
};

bool WriteInputs()
{
    // The same photo-like picture goes into the plain and interlaced GIF, the PCX and the XBM; its
    // 256 colours suit the PCX palette.
    IndexedPicture aPhoto = PhotoLike(WIDTH, HEIGHT, 256), aFlat = Flat();
    return WriteGIF(WorkFile("photo.gif"), aPhoto, false) && WriteGIF(WorkFile("flat.gif"), aFlat, false) &&
           WriteGIF(WorkFile("interlaced.gif"), aPhoto, true) && WriteAnimation(WorkFile("animated.gif"), false) &&
           WriteAnimation(WorkFile("subrect.gif"), true) && WritePCX(WorkFile("photo.pcx"), aPhoto) &&
           WriteXBM(WorkFile("photo.xbm"), aPhoto);
}
}

int main(int argc, char** argv)
{
    char aTemplate[] = "/tmp/bench-imagein-XXXXXX";
    if (mkdtemp(aTemplate) == nullptr)
        return 1;
    aWork = aTemplate;
    // The destructor clears the directory on each return from main below this point. It reads
    // aWork, which is why that is set first.
    struct RemoveWork
    {
        ~RemoveWork() { std::system(("rm -rf '" + aWork + "'").c_str()); }
    } aRemoveWork;
    // These stay in scope until main ends, as the entry pointers refer to code inside the loaded
    // modules. The three entries share one name, so each is looked up in its own library.
    Library aGIF(String("libgifread.so")), aPCX(String("libpcxread.so")), aXBM(String("libxbmread.so"));
    pGIFImport = reinterpret_cast<GraphicImportFunc>(aGIF.GetFunction(String("GraphicImport")));
    pPCXImport = reinterpret_cast<GraphicImportFunc>(aPCX.GetFunction(String("GraphicImport")));
    pXBMImport = reinterpret_cast<GraphicImportConfigFunc>(aXBM.GetFunction(String("GraphicImport")));
    if (!pGIFImport || !pPCXImport || !pXBMImport)
    {
        std::fprintf(stderr, "bench_imagein: cannot load the import modules: %s\n", aGIF.GetErrorText().GetStr());
        return 1;
    }
    if (!WriteInputs())
    {
        std::fprintf(stderr, "bench_imagein: cannot write the input files in %s\n", aTemplate);
        return 1;
    }

    // Handled before the peer check and the benchmark library, so the process runs just one road
    // on one picture. An unknown picture gives exit code 1.
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0)
    {
        for (const GIFPicture& r : aGIFPictures)
            if (argv[3] == std::string(r.pName))
                return RunOnce(argv[2], r) ? 0 : 1;
        std::fprintf(stderr, "bench_imagein: no picture %s\n", argv[3]);
        return 1;
    }

    // Before the benchmarks run, since GIFRoad consults the set this fills.
    bool bPeersRight = CheckPeers();
    // The names built here are the ones the report asks RatioReporter for. The pointer &r stays
    // valid because the table has static storage.
    for (const GIFPicture& r : aGIFPictures)
        for (const char* pRoad : aGIFRoads)
            benchmark::RegisterBenchmark(("gif/" + std::string(pRoad) + "/" + r.pName).c_str(), GIFRoad,
                                         std::string(pRoad), &r)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("pcx/ours/photo.pcx", OurThroughput, "photo.pcx")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("xbm/ours/photo.xbm", OurThroughput, "photo.xbm")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/same-output-size", Memcpy)->Unit(benchmark::kMillisecond);

    // Repetitions of ours and of the peers in random order, so that a change in the machine's
    // load during the run does not fall on one side only. A flag on the command line wins.
    std::vector<char*> aArgs(argv, argv + argc);
    // Put right after the program name, so flags from the command line are parsed later and
    // override it.
    static char aInterleave[] = "--benchmark_enable_random_interleaving=true";
    aArgs.insert(aArgs.begin() + 1, aInterleave);
    int nArgs = int(aArgs.size());
    aArgs.push_back(nullptr);
    benchmark::Initialize(&nArgs, aArgs.data());
    RatioReporter aReporter;
    benchmark::RunSpecifiedBenchmarks(&aReporter);

    std::printf("\nGIF import time relative to the peers, medians (below 1: ours is faster)%s\n",
                bPeersRight ? "" : "; a peer whose picture differs from ours is left out");
    for (const GIFPicture& r : aGIFPictures)
    {
        std::string aName(r.pName);
        double nGiflib = aReporter.Time("gif/giflib/" + aName);
        for (const char* pOurs : {"ours", "ours-rgb"})
        {
            double nOurs = aReporter.Time("gif/" + std::string(pOurs) + "/" + aName);
            // A time of 0 means the run was filtered out, skipped or failed, so there is no ratio
            // to print.
            if (nOurs <= 0)
                continue;
            for (const char* pPeer : {"giflib", "stb_image"})
            {
                double nPeer = aReporter.Time(std::string("gif/") + pPeer + "/" + aName);
                if (nPeer <= 0)
                    continue;
                // Ours at 12 ms against 24 ms is 0.50, which meets the photo.gif goal of 0.55.
                double nRatio = nOurs / nPeer;
                std::printf("  %-15s %-8s / %-9s = %.2f", r.pName, pOurs, pPeer, nRatio);
                // The goals are against giflib, which gives its colours; ours with colours must
                // keep what the import gained.
                if (nGiflib > 0 && nPeer == nGiflib)
                    std::printf("   (goal: at most %.2f)  %s", r.nGoal, nRatio <= r.nGoal ? "met" : "NOT met");
                std::printf("\n");
            }
        }
    }
    benchmark::Shutdown();
    // A missed goal shows in the printed text, not in the exit code.
    return 0;
}
