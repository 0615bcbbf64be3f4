/*
 * Measures, draws and lays out UTF-8 text with FreeType, in fonts that Fontconfig selects. One
 * cache for the whole process opens a font once for each pixel height, and Measure, Draw and
 * Layout all begin by asking it for the face. They walk the text with the same reader and sum
 * advances in 1/64 pixel, rounding only when a pixel position is needed. Loading a character
 * overwrites the face's single glyph slot, so its data must be used before the next load.
 */
#include <qel/outdev.hxx>
#include <tulk/string.hxx>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

namespace
{
// The pixel height belongs to the key because it is set on the face itself: two heights need two
// faces. A field left out of the comparison would make different fonts share one.
struct FaceKey
{
    std::string aName;
    bool bBold;
    bool bItalic;
    int32_t nPixelHeight;
    bool operator<(const FaceKey& r) const
    {
        return std::tie(aName, bBold, bItalic, nPixelHeight) < std::tie(r.aName, r.bBold, r.bItalic, r.nPixelHeight);
    }
};

class FaceCache
{
public:
    // Faces are closed before the library, since FT_Done_FreeType destroys those still open. Null
    // entries are fonts that could not be opened.
    ~FaceCache()
    {
        for (auto& [k, f] : aFaces)
            if (f)
                FT_Done_Face(f);
        if (pLibrary)
            FT_Done_FreeType(pLibrary);
    }

    // Null when no font file can be found or opened (text then measures 0 and draws nothing).
    FT_Face Get(const Font& rFont)
    {
        // Only two weights are told apart: semibold and heavier ask for bold, the rest for
        // regular.
        FaceKey aKey{rFont.GetName().GetStr(), rFont.GetWeight() >= WEIGHT_SEMIBOLD, rFont.IsItalic(),
                     rFont.GetPixelHeight()};
        auto it = aFaces.find(aKey);
        if (it != aFaces.end())
            return it->second;
        FT_Face pFace = Open(aKey);
        // A failure is stored as null as well, so a font that cannot be opened is looked up once
        // and not for every text.
        aFaces[aKey] = pFace;
        return pFace;
    }

private:
    FT_Face Open(const FaceKey& rKey)
    {
        if (!pLibrary && FT_Init_FreeType(&pLibrary) != 0)
        {
            pLibrary = nullptr;
            return nullptr;
        }
        std::string aFile;
        int nIndex = 0;
        if (!Match(rKey, aFile, nIndex))
        {
            // One warning for the whole run, whichever font is missing first.
            if (!bWarned)
                fprintf(stderr, "qel: no font found for \"%s\"\n", rKey.aName.c_str());
            bWarned = true;
            return nullptr;
        }
        FT_Face pFace = nullptr;
        if (FT_New_Face(pLibrary, aFile.c_str(), nIndex, &pFace) != 0)
            return nullptr;
        // Width 0 means the same as the height.
        FT_Set_Pixel_Sizes(pFace, 0, FT_UInt(rKey.nPixelHeight));
        aFiles[pFace] = {aFile, nIndex};
        return pFace;
    }

public:
    // The font file a face was opened from, and the face's index in it.
    const std::pair<std::string, int>& GetFile(FT_Face pFace) { return aFiles[pFace]; }

private:

    static bool Match(const FaceKey& rKey, std::string& rFile, int& rIndex)
    {
        FcPattern* pPattern = FcPatternCreate();
        FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(rKey.aName.c_str()));
        FcPatternAddInteger(pPattern, FC_WEIGHT, rKey.bBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pPattern, FC_SLANT, rKey.bItalic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
        FcPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
        // FcFontMatch needs both substitutions first: they apply the configured aliases and fill
        // in what the pattern leaves open. It then returns the closest font, so an unknown family
        // normally yields another one and not a failure.
        FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
        FcDefaultSubstitute(pPattern);
        FcResult eResult;
        FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &eResult);
        bool bOk = false;
        if (pMatch)
        {
            FcChar8* pFile = nullptr;
            if (FcPatternGetString(pMatch, FC_FILE, 0, &pFile) == FcResultMatch && pFile)
            {
                // pFile points into pMatch, so the name is copied before the pattern is destroyed.
                rFile = reinterpret_cast<const char*>(pFile);
                if (FcPatternGetInteger(pMatch, FC_INDEX, 0, &rIndex) != FcResultMatch)
                    rIndex = 0;
                bOk = true;
            }
            FcPatternDestroy(pMatch);
        }
        FcPatternDestroy(pPattern);
        return bOk;
    }

    FT_Library pLibrary = nullptr;
    std::map<FaceKey, FT_Face> aFaces;
    std::map<FT_Face, std::pair<std::string, int>> aFiles;
    bool bWarned = false;
};

FaceCache& Cache()
{
    static FaceCache aCache;
    return aCache;
}

int32_t LineHeight(FT_Face pFace)
{
    // The descender is negative, so subtracting it adds its depth, and 63 rounds up: 800 and -192
    // give (992 + 63) >> 6 = 16 pixels for 15.5.
    return int32_t((pFace->size->metrics.ascender - pFace->size->metrics.descender + 63) >> 6);
}

int32_t Ascender(FT_Face pFace)
{
    // Rounds to the nearest pixel: 800 gives 832 >> 6 = 13.
    return int32_t((pFace->size->metrics.ascender + 32) >> 6);
}

// Walks a UTF-8 text by characters; a byte that begins no valid sequence reads as U+FFFD, so
// that a damaged name still shows where each of its bytes is.
class CharReader
{
public:
    // Keeps only the pointer, so the text must outlive the reader.
    CharReader(const char* pText, size_t nLen) : pStart(pText), nEnd(nLen) {}
    bool Next(FT_ULong& rChar)
    {
        size_t nBytes = 0;
        rChar = Utf8CharAt(pStart, nEnd, nPos, nBytes);
        nPos += nBytes;
        // The end is told by the number of bytes used, not by the character's value.
        return nBytes != 0;
    }

private:
    const char* pStart;
    size_t nEnd;
    size_t nPos = 0;
};
}

Size TextEngine::Measure(const Font& rFont, const char* pText, size_t nLen)
{
    FT_Face pFace = Cache().Get(rFont);
    if (!pFace)
        return Size(0, rFont.GetPixelHeight());
    int64_t nAdvance = 0;
    CharReader aReader(pText, nLen);
    // A character that cannot be loaded adds no width; Draw and Layout skip it the same way.
    for (FT_ULong nChar = 0; aReader.Next(nChar);)
        if (FT_Load_Char(pFace, nChar, FT_LOAD_DEFAULT) == 0)
            nAdvance += pFace->glyph->advance.x;
    // Rounded once for the whole text: ten advances of 410 are 4100, or 64 pixels, where rounding
    // each would give 60.
    return Size(int32_t((nAdvance + 32) >> 6), LineHeight(pFace));
}

void TextEngine::Draw(const Font& rFont, const char* pText, size_t nLen, int32_t x, int32_t y, uint32_t* pPixels,
                      int32_t nWidth, int32_t nHeight, const Rectangle& rClip)
{
    FT_Face pFace = Cache().Get(rFont);
    if (!pFace)
        return;
    // The edges are inclusive, hence the - 1. Every pixel is tested against this clip before it is
    // written, which keeps writes within the buffer.
    Rectangle aClip = rClip.GetIntersection(Rectangle(0, 0, nWidth - 1, nHeight - 1));
    if (aClip.IsEmpty())
        return;
    uint32_t nColor = rFont.GetColor().GetRGB();
    // y is the top of the line, not the baseline.
    int32_t nBaseline = y + Ascender(pFace);
    int64_t nPen = int64_t(x) << 6;
    CharReader aReader(pText, nLen);
    for (FT_ULong nChar = 0; aReader.Next(nChar);)
    {
        if (FT_Load_Char(pFace, nChar, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot g = pFace->glyph;
        const FT_Bitmap& b = g->bitmap;
        int32_t gx = int32_t((nPen + 32) >> 6) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows count downwards.
        int32_t gy = nBaseline - g->bitmap_top;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col)
            {
                int32_t px = gx + int32_t(col), py = gy + int32_t(row);
                if (!aClip.IsInside(Point(px, py)))
                    continue;
                // Coverage from 0 to 255. Monochrome glyphs hold eight pixels to a byte, highest
                // bit first, and give only the two extremes.
                unsigned a;
                if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                    a = (b.buffer[row * b.pitch + (col >> 3)] & (0x80 >> (col & 7))) ? 255 : 0;
                else
                    a = b.buffer[row * b.pitch + col];
                if (!a)
                    continue;
                uint32_t& d = pPixels[size_t(py) * nWidth + px];
                uint32_t nOut = 0;
                for (int shift = 0; shift <= 16; shift += 8)
                {
                    unsigned s = (nColor >> shift) & 0xFF, t = (d >> shift) & 0xFF;
                    // 127 rounds the division: black at coverage 128 over white gives (255 * 127 +
                    // 127) / 255 = 127. Full coverage yields exactly the font's colour.
                    nOut |= uint32_t((s * a + t * (255 - a) + 127) / 255) << shift;
                }
                d = nOut;
            }
        nPen += g->advance.x;
    }
    if (rFont.IsUnderline())
    {
        // The line lies one row below the baseline and ends at the rounded pen, so it is as long
        // as the width Measure returns.
        int32_t nLineY = nBaseline + 1, nEnd = int32_t((nPen + 32) >> 6);
        for (int32_t px = x; px < nEnd; ++px)
            if (aClip.IsInside(Point(px, nLineY)))
                pPixels[size_t(nLineY) * nWidth + px] = nColor;
    }
}

void TextEngine::GetAppFontUnits(double& rAveWidth, double& rHeight)
{
    static double nAve = 0, nHeight = 0;
    // Zero means not yet measured. Both outcomes below set a height above zero, so the measuring
    // happens once. Without a face the width is 0 and the average becomes 6.
    if (nHeight == 0)
    {
        static const char aLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        Size aSize = Measure(Font(), aLetters, 52);
        nAve = aSize.Width() > 0 ? aSize.Width() / 52.0 : 6.0;
        nHeight = aSize.Height() > 0 ? aSize.Height() : 14.0;
    }
    rAveWidth = nAve;
    rHeight = nHeight;
}

bool TextEngine::Layout(const Font& rFont, const char* pText, size_t nLen, GlyphRun& rRun)
{
    // Emptied first, so a failure leaves no glyphs of an earlier text.
    rRun = GlyphRun();
    FT_Face pFace = Cache().Get(rFont);
    if (!pFace)
        return false;
    rRun.aFontFile = Cache().GetFile(pFace).first;
    rRun.nFaceIndex = Cache().GetFile(pFace).second;
    rRun.nAscent = Ascender(pFace);
    // The same advances as Measure and Draw, so a text is as wide on every device.
    int64_t nPen = 0;
    CharReader aReader(pText, nLen);
    for (FT_ULong nChar = 0; aReader.Next(nChar);)
    {
        // A character the font lacks gets index 0, the missing glyph, and still takes its place in
        // the run.
        FT_UInt nGlyph = FT_Get_Char_Index(pFace, nChar);
        if (FT_Load_Char(pFace, nChar, FT_LOAD_DEFAULT) != 0)
            continue;
        rRun.aGlyphs.push_back(nGlyph);
        // Whole pixels, rounded as in Draw: a pen at 410 gives 442 >> 6 = 6. Both lists grow
        // together, so entry i of one belongs to entry i of the other.
        rRun.aX.push_back(double((nPen + 32) >> 6));
        nPen += pFace->glyph->advance.x;
    }
    rRun.nWidth = int32_t((nPen + 32) >> 6);
    return true;
}
