// GIF import through gifread's GraphicImport against giflib (DGifSlurp plus palette expansion
// to the same 32-bit pixels) and stb_image, on a photo-like, a flat and an interlaced picture;
// PCX and XBM import throughput beside a memcpy of the same output size.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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
constexpr int WIDTH = 1600, HEIGHT = 1200;

std::string aWork;
// The modules' entries, looked up by name as the graphic filter does.
GraphicImportFunc pGIFImport = nullptr;
GraphicImportFunc pPCXImport = nullptr;
GraphicImportConfigFunc pXBMImport = nullptr;

std::string WorkFile(const char* pName) { return aWork + "/" + pName; }

// A picture as palette indices with its 256-entry palette.
struct IndexedPicture
{
    std::vector<GifByteType> aPixels;
    std::vector<GifColorType> aPalette;
};

IndexedPicture PhotoLike()
{
    IndexedPicture a;
    a.aPalette.resize(256);
    for (int i = 0; i < 256; i++)
        a.aPalette[i] = {GifByteType(i), GifByteType((i * 7) & 0xFF), GifByteType(255 - i)};
    a.aPixels.resize(size_t(WIDTH) * HEIGHT);
    uint32_t nSeed = 12345;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
        {
            nSeed = nSeed * 1103515245 + 12345;
            int nNoise = int((nSeed >> 16) % 9) - 4;
            a.aPixels[size_t(y) * WIDTH + x] = GifByteType((x / 7 + y / 5 + nNoise) & 0xFF);
        }
    return a;
}

IndexedPicture Flat()
{
    IndexedPicture a;
    a.aPalette.resize(16);
    for (int i = 0; i < 16; i++)
        a.aPalette[i] = {GifByteType(i * 16), GifByteType(i * 8), GifByteType(255 - i * 16)};
    a.aPixels.resize(size_t(WIDTH) * HEIGHT);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
            a.aPixels[size_t(y) * WIDTH + x] = GifByteType(((x / 200) + (y / 150) * 3) % 16);
    return a;
}

bool WriteGIF(const std::string& rPath, const IndexedPicture& rPicture, bool bInterlaced)
{
    int nError = 0;
    GifFileType* pGif = EGifOpenFileName(rPath.c_str(), false, &nError);
    if (pGif == nullptr)
        return false;
    ColorMapObject* pMap = GifMakeMapObject(int(rPicture.aPalette.size()), rPicture.aPalette.data());
    EGifSetGifVersion(pGif, true);
    bool bOk = EGifPutScreenDesc(pGif, WIDTH, HEIGHT, 8, 0, pMap) == GIF_OK &&
               EGifPutImageDesc(pGif, 0, 0, WIDTH, HEIGHT, bInterlaced, nullptr) == GIF_OK;
    static const int aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
    for (int p = 0; bOk && p < (bInterlaced ? 4 : 1); p++)
        for (int y = bInterlaced ? aStart[p] : 0; bOk && y < HEIGHT; y += bInterlaced ? aStep[p] : 1)
            bOk = EGifPutLine(pGif, const_cast<GifByteType*>(&rPicture.aPixels[size_t(y) * WIDTH]), WIDTH) == GIF_OK;
    GifFreeMapObject(pMap);
    return EGifCloseFile(pGif, &nError) == GIF_OK && bOk;
}

// An 8-bit run-length PCX of the photo-like picture.
bool WritePCX(const std::string& rPath, const IndexedPicture& rPicture)
{
    std::string a(128, '\0');
    a[0] = 0x0A;
    a[1] = 5;
    a[2] = 1;
    a[3] = 8;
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
            while (x + n < WIDTH && n < 63 && rPicture.aPixels[size_t(y) * WIDTH + x + n] == v)
                n++;
            if (n > 1 || v >= 0xC0)
                a.push_back(char(0xC0 | n));
            a.push_back(char(v));
            x += n;
        }
    a.push_back(12);
    for (const GifColorType& c : rPicture.aPalette)
        a += {char(c.Red), char(c.Green), char(c.Blue)};
    FILE* pFile = std::fopen(rPath.c_str(), "wb");
    bool bOk = pFile && std::fwrite(a.data(), 1, a.size(), pFile) == a.size();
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
            for (int b = 0; b < 8; b++)
                v |= (rPicture.aPixels[size_t(y) * WIDTH + x + b] & 1u) << b;
            std::fprintf(pFile, " 0x%02x,%s", v, ++nCount % 12 == 0 ? "\n" : "");
        }
    std::fprintf(pFile, " };\n");
    return std::fclose(pFile) == 0;
}

void OurGIF(benchmark::State& rState, const char* pName)
{
    String aPath(WorkFile(pName).c_str());
    for (auto _ : rState)
    {
        Graphic aGraphic;
        if (!pGIFImport(aPath, aGraphic, nullptr, nullptr))
        {
            rState.SkipWithError("import failed");
            break;
        }
        benchmark::DoNotOptimize(aGraphic.GetBitmap().GetPixelRGB(1, 1));
    }
}

void GiflibGIF(benchmark::State& rState, const char* pName)
{
    std::string aPath = WorkFile(pName);
    for (auto _ : rState)
    {
        int nError = 0;
        GifFileType* pGif = DGifOpenFileName(aPath.c_str(), &nError);
        if (pGif == nullptr || DGifSlurp(pGif) != GIF_OK)
        {
            rState.SkipWithError("giflib failed");
            break;
        }
        const SavedImage& rImage = pGif->SavedImages[0];
        const ColorMapObject* pMap = rImage.ImageDesc.ColorMap ? rImage.ImageDesc.ColorMap : pGif->SColorMap;
        uint32_t aRGB[256] = {};
        for (int i = 0; i < pMap->ColorCount; i++)
            aRGB[i] = (uint32_t(pMap->Colors[i].Red) << 16) | (uint32_t(pMap->Colors[i].Green) << 8) |
                      pMap->Colors[i].Blue;
        size_t nPixels = size_t(rImage.ImageDesc.Width) * rImage.ImageDesc.Height;
        std::vector<uint32_t> aOut(nPixels);
        // DGifSlurp leaves interlaced rows in file order; put them in picture order as the
        // import does.
        static const int aStart[4] = {0, 4, 2, 1}, aStep[4] = {8, 8, 4, 2};
        int nWidth = rImage.ImageDesc.Width, nHeight = rImage.ImageDesc.Height, nRow = 0;
        for (int p = 0; p < (rImage.ImageDesc.Interlace ? 4 : 1); p++)
            for (int y = rImage.ImageDesc.Interlace ? aStart[p] : 0; y < nHeight;
                 y += rImage.ImageDesc.Interlace ? aStep[p] : 1, nRow++)
                for (int x = 0; x < nWidth; x++)
                    aOut[size_t(y) * nWidth + x] = aRGB[rImage.RasterBits[size_t(nRow) * nWidth + x]];
        benchmark::DoNotOptimize(aOut.data());
        DGifCloseFile(pGif, &nError);
    }
}

void StbGIF(benchmark::State& rState, const char* pName)
{
    std::string aPath = WorkFile(pName);
    for (auto _ : rState)
    {
        int w, h, n;
        unsigned char* pPixels = stbi_load(aPath.c_str(), &w, &h, &n, 4);
        if (pPixels == nullptr)
        {
            rState.SkipWithError("stb_image failed");
            break;
        }
        benchmark::DoNotOptimize(pPixels);
        stbi_image_free(pPixels);
    }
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
}

int main(int argc, char** argv)
{
    char aTemplate[] = "/tmp/bench-imagein-XXXXXX";
    if (mkdtemp(aTemplate) == nullptr)
        return 1;
    aWork = aTemplate;
    Library aGIF(String("libgifread.so")), aPCX(String("libpcxread.so")), aXBM(String("libxbmread.so"));
    pGIFImport = reinterpret_cast<GraphicImportFunc>(aGIF.GetFunction(String("GraphicImport")));
    pPCXImport = reinterpret_cast<GraphicImportFunc>(aPCX.GetFunction(String("GraphicImport")));
    pXBMImport = reinterpret_cast<GraphicImportConfigFunc>(aXBM.GetFunction(String("GraphicImport")));
    if (!pGIFImport || !pPCXImport || !pXBMImport)
    {
        std::fprintf(stderr, "bench_imagein: cannot load the import modules: %s\n", aGIF.GetErrorText().GetStr());
        return 1;
    }
    IndexedPicture aPhoto = PhotoLike(), aFlat = Flat();
    if (!WriteGIF(WorkFile("photo.gif"), aPhoto, false) || !WriteGIF(WorkFile("flat.gif"), aFlat, false) ||
        !WriteGIF(WorkFile("interlaced.gif"), aPhoto, true) || !WritePCX(WorkFile("photo.pcx"), aPhoto) ||
        !WriteXBM(WorkFile("photo.xbm"), aPhoto))
    {
        std::fprintf(stderr, "bench_imagein: cannot write the input files in %s\n", aTemplate);
        return 1;
    }

    for (const char* p : {"photo.gif", "flat.gif", "interlaced.gif"})
    {
        std::string aName(p);
        using Function = void (*)(benchmark::State&, const char*);
        const std::pair<const char*, Function> aRoads[] = {{"ours", OurGIF}, {"giflib", GiflibGIF}, {"stb_image", StbGIF}};
        for (auto [pPeer, pFunction] : aRoads)
            benchmark::RegisterBenchmark(("gif/" + std::string(pPeer) + "/" + aName).c_str(), pFunction, p)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("pcx/ours/photo.pcx", OurThroughput, "photo.pcx")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("xbm/ours/photo.xbm", OurThroughput, "photo.xbm")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/same-output-size", Memcpy)->Unit(benchmark::kMillisecond);

    // Repetitions of ours and of the peers in random order, so that a change in the machine's
    // load during the run does not fall on one side only. A flag on the command line wins.
    std::vector<char*> aArgs(argv, argv + argc);
    static char aInterleave[] = "--benchmark_enable_random_interleaving=true";
    aArgs.insert(aArgs.begin() + 1, aInterleave);
    int nArgs = int(aArgs.size());
    aArgs.push_back(nullptr);
    benchmark::Initialize(&nArgs, aArgs.data());
    RatioReporter aReporter;
    benchmark::RunSpecifiedBenchmarks(&aReporter);
    std::printf("\nGIF import time relative to the peers, medians (below 1: ours is faster)\n");
    for (const char* p : {"photo.gif", "flat.gif", "interlaced.gif"})
    {
        std::string aName(p);
        double nOurs = aReporter.Time("gif/ours/" + aName);
        for (const char* pPeer : {"giflib", "stb_image"})
        {
            double nPeer = aReporter.Time(std::string("gif/") + pPeer + "/" + aName);
            if (nOurs > 0 && nPeer > 0)
                std::printf("  %-15s ours / %-9s = %.2f\n", p, pPeer, nOurs / nPeer);
        }
    }
    std::system(("rm -rf '" + aWork + "'").c_str());
    benchmark::Shutdown();
    return 0;
}
