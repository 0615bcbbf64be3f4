/*
 * Records what is drawn during a print job and turns it into an A4 PDF file through cairo, then
 * optionally starts a command on that file. StartJob creates the file and the Job; while a page is
 * open GetOwnDrawTarget hands out the job's PageRecorder, which stores calls instead of drawing.
 * EndPage moves those calls to the page list, and EndJob replays the list through PdfDrawTarget
 * once per copy, closes the file and spawns the command. The printer counts as busy while pJob is
 * set or nCommandPid is not 0, so a new job has to wait for both.
 */
#include <qel/printer.hxx>

#include <cairo.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// A4 at the devices' 96 pixels an inch; PDF measures in points, 72 an inch.
constexpr double PX_PER_INCH = 96.0;
// 210 mm gives 793.70 pixels and 297 mm gives 1122.52. The fractions are kept for the PDF page
// size; GetPaperSizePixel rounds them to 794 by 1123.
constexpr double PAPER_WIDTH_PX = 210.0 / 25.4 * PX_PER_INCH;
constexpr double PAPER_HEIGHT_PX = 297.0 / 25.4 * PX_PER_INCH;
constexpr int32_t MARGIN_PX = 48;

struct SurfaceFree
{
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
typedef std::unique_ptr<cairo_surface_t, SurfaceFree> SurfacePtr;

struct ContextFree
{
    void operator()(cairo_t* p) const { cairo_destroy(p); }
};
typedef std::unique_ptr<cairo_t, ContextFree> ContextPtr;

// Splits 0xRRGGBB into cairo's 0 to 1 range: 0xFF8000 becomes 1.0, 0.502 and 0.
void SetColor(cairo_t* cr, const Color& rColor)
{
    uint32_t n = rColor.GetRGB();
    cairo_set_source_rgb(cr, ((n >> 16) & 0xFF) / 255.0, ((n >> 8) & 0xFF) / 255.0, (n & 0xFF) / 255.0);
}

// The faces the pages' text is drawn with: cairo's own FreeType faces of the text engine's
// font files, for the whole process. Cairo resizes a face as it pleases, so it never shares
// one with the text engine. Null when the file cannot be opened.
cairo_font_face_t* CairoFace(const std::string& rFile, int nIndex)
{
    static FT_Library pLibrary = nullptr;
    // Failures are stored as null too, so a file that cannot be opened is tried once only. The
    // faces belong to this map and callers must not destroy them.
    static std::map<std::pair<std::string, int>, cairo_font_face_t*> aFaces;
    auto aKey = std::make_pair(rFile, nIndex);
    auto it = aFaces.find(aKey);
    if (it != aFaces.end())
        return it->second;
    cairo_font_face_t* pCairoFace = nullptr;
    FT_Face pFace = nullptr;
    // The library is set up on the first call that gets here. The FT_Face is not freed after
    // success because the cairo face goes on using it.
    if ((pLibrary || FT_Init_FreeType(&pLibrary) == 0) && FT_New_Face(pLibrary, rFile.c_str(), nIndex, &pFace) == 0)
        pCairoFace = cairo_ft_font_face_create_for_ft_face(pFace, 0);
    aFaces[aKey] = pCairoFace;
    return pCairoFace;
}

// The text as valid UTF-8, with one cluster (its bytes, one glyph) per character: a byte that
// is no UTF-8 is drawn as U+FFFD, and that is what the PDF's text says there.
std::string ValidUtf8(const std::string& rText, std::vector<cairo_text_cluster_t>& rClusters)
{
    std::string a;
    for (size_t i = 0; i < rText.size();)
    {
        size_t nBytes = 0;
        uint32_t nChar = Utf8CharAt(rText.data(), rText.size(), i, nBytes);
        size_t nBefore = a.size();
        Utf8Append(a, nChar);
        // The cluster counts the bytes appended, not the bytes read: one invalid byte is read as 1
        // but written as the 3 bytes of U+FFFD. The sum of the clusters must equal the length of
        // the returned text.
        rClusters.push_back(cairo_text_cluster_t{int(a.size() - nBefore), 1});
        i += nBytes;
    }
    return a;
}

// Draws a page's calls with cairo, in device pixels. Pixel (x,y) is the unit square from (x,y), so shapes
// cover what the raster covers: rectangles include their right and bottom edges and lines run
// through pixel centres.
class PdfDrawTarget : public DrawTarget
{
public:
    // The context is borrowed: it must outlive the drawing calls, and without one Begin refuses
    // them all.
    void SetContext(cairo_t* p) { cr = p; }

    void DrawPixel(const DrawState& s, const Point& p, const Color& c) override
    {
        if (!Begin(s))
            return;
        SetColor(cr, c);
        cairo_rectangle(cr, p.X(), p.Y(), 1, 1);
        cairo_fill(cr);
        End();
    }

    void DrawLine(const DrawState& s, const Point& a, const Point& b) override
    {
        if (!Begin(s))
            return;
        // With a 1 pixel pen, a line from (0,0) to (10,0) runs from 0.5 to 10.5, and the square
        // caps add half a pixel at each end, so 11 whole pixels are covered, both end points
        // included.
        cairo_move_to(cr, a.X() + 0.5, a.Y() + 0.5);
        cairo_line_to(cr, b.X() + 0.5, b.Y() + 0.5);
        Stroke(s.aPen);
        End();
    }

    void DrawRect(const DrawState& s, const Rectangle& r) override
    {
        if (!Begin(s))
            return;
        // The fill comes first so that the outline lies on top of it.
        if (s.aFillInBrush.IsFilling())
        {
            SetColor(cr, s.aFillInBrush.GetColor());
            cairo_rectangle(cr, r.Left(), r.Top(), r.GetWidth(), r.GetHeight());
            cairo_fill(cr);
        }
        if (s.aPen.GetStyle() != PEN_NULL)
        {
            // The path is inset by half a pixel so that a 1 pixel pen stays inside the filled
            // area: Left 10 and width 5 give a path from 10.5 to 14.5, which inks 10 to 15.
            cairo_rectangle(cr, r.Left() + 0.5, r.Top() + 0.5, r.GetWidth() - 1, r.GetHeight() - 1);
            Stroke(s.aPen);
        }
        End();
    }

    void DrawPolygon(const DrawState& s, const std::vector<Point>& rPts) override
    {
        // Begin is tested last, here and in the other methods, because once it returns true the
        // saved state must be given back by End.
        if (rPts.empty() || !Begin(s))
            return;
        if (s.aFillInBrush.IsFilling())
        {
            Path(rPts, 0.0, true);
            // Areas that the outline encloses twice stay empty. End puts the fill rule back, so
            // the clip in Begin still works with cairo's default rule.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            SetColor(cr, s.aFillInBrush.GetColor());
            cairo_fill(cr);
        }
        if (s.aPen.GetStyle() != PEN_NULL)
        {
            Path(rPts, 0.5, true);
            Stroke(s.aPen);
        }
        End();
    }

    void DrawPolyLine(const DrawState& s, const std::vector<Point>& rPts) override
    {
        if (rPts.empty() || !Begin(s))
            return;
        Path(rPts, 0.5, false);
        if (rPts.size() == 1)
            cairo_line_to(cr, rPts[0].X() + 0.5, rPts[0].Y() + 0.5);
        Stroke(s.aPen);
        End();
    }

    void DrawText(const DrawState& s, const Point& p, const std::string& rText) override
    {
        TextEngine::GlyphRun aRun;
        // Text that cannot be laid out draws nothing at all, not even its background.
        if (!TextEngine::Layout(s.aFont, rText.data(), rText.size(), aRun))
            return;
        cairo_font_face_t* pFace = CairoFace(aRun.aFontFile, aRun.nFaceIndex);
        if (!pFace || !Begin(s))
            return;
        const Font& rFont = s.aFont;
        Size aBox = TextEngine::Measure(rFont, rText.data(), rText.size());
        if (!rFont.IsTransparent() && aBox.Width() > 0)
        {
            SetColor(cr, rFont.GetFillColor());
            cairo_rectangle(cr, p.X(), p.Y(), aBox.Width(), aBox.Height());
            cairo_fill(cr);
        }
        std::vector<cairo_glyph_t> aGlyphs;
        // The point is the top left of the text, while cairo places glyphs on the baseline, hence
        // the added ascent.
        for (size_t i = 0; i < aRun.aGlyphs.size(); ++i)
            aGlyphs.push_back(cairo_glyph_t{aRun.aGlyphs[i], p.X() + aRun.aX[i], double(p.Y() + aRun.nAscent)});
        // Each character is one glyph, so the text maps back one to one and the PDF's text can
        // be searched and copied.
        std::vector<cairo_text_cluster_t> aClusters;
        std::string aUtf8 = ValidUtf8(rText, aClusters);
        SetColor(cr, rFont.GetColor());
        cairo_set_font_face(cr, pFace);
        cairo_set_font_size(cr, rFont.GetPixelHeight());
        // The mapping needs exactly one glyph per character. When the counts differ, the glyphs
        // are still drawn but without the text behind them.
        if (aGlyphs.size() == aClusters.size())
            cairo_show_text_glyphs(cr, aUtf8.data(), int(aUtf8.size()), aGlyphs.data(), int(aGlyphs.size()),
                                   aClusters.data(), int(aClusters.size()), cairo_text_cluster_flags_t(0));
        else
            cairo_show_glyphs(cr, aGlyphs.data(), int(aGlyphs.size()));
        if (rFont.IsUnderline())
        {
            // The underline is one pixel high and starts one pixel below the baseline: at y 100
            // with an ascent of 12 it fills 113 to 114. It uses the text colour set above.
            cairo_rectangle(cr, p.X(), p.Y() + aRun.nAscent + 1, aRun.nWidth, 1);
            cairo_fill(cr);
        }
        End();
    }

    void DrawBitmap(const DrawState& s, const Point& p, const Size& z, const Bitmap& rBitmap) override
    {
        int w = int(rBitmap.GetWidth()), h = int(rBitmap.GetHeight());
        if (w <= 0 || h <= 0 || z.Width() <= 0 || z.Height() <= 0 || !Begin(s))
            return;
        SurfacePtr pImage(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
        if (cairo_surface_status(pImage.get()) == CAIRO_STATUS_SUCCESS)
        {
            // Cairo requires a flush before its pixels are touched directly and mark_dirty
            // afterwards, or it may work from stale contents.
            cairo_surface_flush(pImage.get());
            unsigned char* pData = cairo_image_surface_get_data(pImage.get());
            int nStride = cairo_image_surface_get_stride(pImage.get());
            for (int y = 0; y < h; ++y)
            {
                // Rows are stepped by the stride, which cairo chooses and which may exceed four
                // bytes per pixel. Each RGB24 pixel is a native 32-bit value with red in bits 16
                // to 23.
                uint32_t* pRow = reinterpret_cast<uint32_t*>(pData + size_t(y) * nStride);
                for (int x = 0; x < w; ++x)
                    pRow[x] = rBitmap.GetPixelRGB(uint32_t(x), uint32_t(y));
            }
            cairo_surface_mark_dirty(pImage.get());
            cairo_rectangle(cr, p.X(), p.Y(), z.Width(), z.Height());
            // The clip is set in device pixels before the coordinates change. After that the
            // image's corner lies at p and the image is stretched: 10 by 10 pixels in a 40 by 20
            // box scale by 4 and 2.
            cairo_clip(cr);
            cairo_translate(cr, p.X(), p.Y());
            cairo_scale(cr, double(z.Width()) / w, double(z.Height()) / h);
            cairo_set_source_surface(cr, pImage.get(), 0, 0);
            // The filter belongs to the source pattern, so it has to follow
            // cairo_set_source_surface. Nearest keeps enlarged pixels as hard-edged blocks.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
        }
        // Reached also when the image surface could not be made, since Begin has already saved the
        // state.
        End();
    }

    void Erase(const DrawState& s, const Size& z) override
    {
        if (!s.aBackground.IsFilling() || !Begin(s))
            return;
        SetColor(cr, s.aBackground.GetColor());
        cairo_rectangle(cr, 0, 0, z.Width(), z.Height());
        cairo_fill(cr);
        End();
    }

private:
    // Applies the clip; false when nothing may be drawn.
    bool Begin(const DrawState& s)
    {
        // A clip without rectangles hides everything, whereas bClip false means no limit.
        if (!cr || (s.bClip && s.aClipRects.empty()))
            return false;
        cairo_save(cr);
        if (s.bClip)
        {
            // The rectangles form one path, so the clip is their union. It is intersected with the
            // clip already in force, which keeps the page margins that WriteFile sets.
            for (const Rectangle& r : s.aClipRects)
                cairo_rectangle(cr, r.Left(), r.Top(), r.GetWidth(), r.GetHeight());
            cairo_clip(cr);
        }
        return true;
    }

    void End() { cairo_restore(cr); }

    void Path(const std::vector<Point>& rPts, double fShift, bool bClose)
    {
        // The current path is not part of what cairo_save keeps, so it is cleared here. With no
        // current point, the first cairo_line_to acts as a move.
        cairo_new_path(cr);
        for (const Point& p : rPts)
            cairo_line_to(cr, p.X() + fShift, p.Y() + fShift);
        if (bClose)
            cairo_close_path(cr);
    }

    void Stroke(const Pen& rPen)
    {
        SetColor(cr, rPen.GetColor());
        // A pen of width 0 draws as 1 pixel.
        cairo_set_line_width(cr, rPen.GetWidth() > 1 ? rPen.GetWidth() : 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
    }

    cairo_t* cr = nullptr;
};

// Keeps a page's calls until the job ends, when they are drawn into the file once for each copy.
class PageRecorder : public DrawTarget
{
public:
    typedef std::vector<std::function<void(DrawTarget&)>> Page;

    void DrawPixel(const DrawState& s, const Point& p, const Color& c) override
    {
        // Capturing by value copies the objects behind the reference parameters. That is essential
        // here and in the methods below, because the call runs at the end of the job, when the
        // caller's objects may be gone.
        aPage.push_back([=](DrawTarget& t) { t.DrawPixel(s, p, c); });
    }
    void DrawLine(const DrawState& s, const Point& a, const Point& b) override
    {
        aPage.push_back([=](DrawTarget& t) { t.DrawLine(s, a, b); });
    }
    void DrawRect(const DrawState& s, const Rectangle& r) override
    {
        aPage.push_back([=](DrawTarget& t) { t.DrawRect(s, r); });
    }
    void DrawPolygon(const DrawState& s, const std::vector<Point>& v) override
    {
        aPage.push_back([=](DrawTarget& t) { t.DrawPolygon(s, v); });
    }
    void DrawPolyLine(const DrawState& s, const std::vector<Point>& v) override
    {
        aPage.push_back([=](DrawTarget& t) { t.DrawPolyLine(s, v); });
    }
    void DrawText(const DrawState& s, const Point& p, const std::string& r) override
    {
        aPage.push_back([=](DrawTarget& t) { t.DrawText(s, p, r); });
    }
    void DrawBitmap(const DrawState& s, const Point& p, const Size& z, const Bitmap& b) override
    {
        aPage.push_back([=](DrawTarget& t) { t.DrawBitmap(s, p, z, b); });
    }
    void Erase(const DrawState& s, const Size& z) override
    {
        aPage.push_back([=](DrawTarget& t) { t.Erase(s, z); });
    }

    Page aPage;
};

// A job name as a file name: one plain name, never a path.
std::string FileStem(const String& rJobName)
{
    std::string a;
    // The character is unsigned so that UTF-8 bytes from 0x80 up are not mistaken for control
    // characters. "a/b" becomes "a_b".
    for (unsigned char c : std::string(rJobName.GetStr()))
        a += (c == '/' || c < 0x20 || c == 0x7F) ? '_' : char(c);
    if (a.empty())
        a = "print";
    // A leading dot would hide the file: ".." becomes "_.".
    if (a[0] == '.')
        a[0] = '_';
    // Leaves room for the "-999.pdf" that StartJob may add within the usual limit of 255 bytes for
    // a name.
    if (a.size() > 200)
        a.resize(200);
    return a;
}

std::vector<std::string> SplitCommand(const std::string& rCommand)
{
    std::vector<std::string> aWords;
    std::string aWord;
    // The added blank flushes the last word. Runs of blanks make no empty words, and quotes have
    // no special meaning, so no argument can contain a blank.
    for (char c : rCommand + " ")
        if (c == ' ' || c == '\t')
        {
            if (!aWord.empty())
                aWords.push_back(aWord);
            aWord.clear();
        }
        else
            aWord += c;
    return aWords;
}

// Cairo's output callback; the closure points to the job's fd. write may take only part of the
// data, so the loop goes on with the rest, and an error returned here ends up in the status that
// WriteFile checks.
cairo_status_t WriteToFd(void* pClosure, const unsigned char* pData, unsigned int nLen)
{
    int fd = *static_cast<int*>(pClosure);
    while (nLen > 0)
    {
        ssize_t n = write(fd, pData, nLen);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return CAIRO_STATUS_WRITE_ERROR;
        pData += n;
        nLen -= unsigned(n);
    }
    return CAIRO_STATUS_SUCCESS;
}
}

struct Printer::Job
{
    // -1 when no file is open, which keeps DropJob from closing a descriptor that WriteFile has
    // already closed.
    int fd = -1;
    std::vector<PageRecorder::Page> aPages;
    bool bInPage = false;
    PageRecorder aRecorder;
};

Printer::Printer()
{
    const char* pPrinter = getenv("QEL_PRINTER");
    // The name stays empty, and that is what StartJob takes as having no printer.
    if (pPrinter && strcmp(pPrinter, "none") == 0)
        return;
    const char* pDir = getenv("QEL_PRINTER_DIR");
    const char* pHome = getenv("HOME");
    aFolder = pDir && *pDir ? pDir : (pHome && *pHome ? pHome : ".");
    const char* pCommand = getenv("QEL_PRINT_COMMAND");
    // A command of nothing but blanks counts as none, so RunCommand can rely on having a first
    // word.
    if (pCommand && !SplitCommand(pCommand).empty())
        aCommand = pCommand;
    aName = String(aCommand.empty() ? "PDF file" : aCommand.c_str());
}

Printer::~Printer()
{
    // A print command still at work goes on with the file; only an unfinished job is dropped.
    if (pJob)
        DropJob(true);
    ReapCommand(false);
}

Size Printer::GetPaperSizePixel() const
{
    return Size(int32_t(PAPER_WIDTH_PX + 0.5), int32_t(PAPER_HEIGHT_PX + 0.5));
}

Size Printer::GetOutputSizePixel() const
{
    Size aPaper = GetPaperSizePixel();
    return Size(aPaper.Width() - 2 * MARGIN_PX, aPaper.Height() - 2 * MARGIN_PX);
}

bool Printer::Fail(const std::string& rWhy)
{
    aLastError = rWhy;
    return false;
}

bool Printer::StartJob(const String& rJobName)
{
    if (!aName.Len())
        return Fail("There is no printer.");
    if (IsJobActive())
        return Fail("The printer is still busy with the last job.");
    std::string aStem = aFolder + "/" + FileStem(rJobName);
    int fd = -1;
    std::string aFile;
    // Tries List.pdf, then List-2.pdf up to List-999.pdf. O_EXCL makes the test and the creation
    // one step, so a file that appears in between is not overwritten either. Only EEXIST leads to
    // the next name; other errors would recur and end the search.
    for (int i = 1; i < 1000 && fd < 0; ++i)
    {
        aFile = aStem;
        if (i > 1)
        {
            aFile += '-';
            aFile += std::to_string(i);
        }
        aFile += ".pdf";
        fd = open(aFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST)
            return Fail("Cannot create " + aFile + ": " + strerror(errno));
    }
    if (fd < 0)
        return Fail("Cannot create a new file for " + aStem + ".pdf: too many exist");
    // Nothing in the printer but the error text changes until the file is open, so a failed start
    // keeps the previous job's file name.
    pJob = std::make_unique<Job>();
    pJob->fd = fd;
    aJobFile = aFile;
    aLastError.clear();
    return true;
}

bool Printer::StartPage()
{
    if (!pJob)
        return Fail("No print job is running.");
    if (pJob->bInPage)
        EndPage();
    pJob->bInPage = true;
    return true;
}

bool Printer::EndPage()
{
    if (!pJob || !pJob->bInPage)
        return false;
    pJob->aPages.push_back(std::move(pJob->aRecorder.aPage));
    // A moved-from vector has no guaranteed contents; the next page must start empty.
    pJob->aRecorder.aPage.clear();
    pJob->bInPage = false;
    return true;
}

DrawTarget* Printer::GetOwnDrawTarget()
{
    // The recorder lives inside the job, so the pointer is dead once DropJob has run.
    return pJob && pJob->bInPage ? &pJob->aRecorder : nullptr;
}

bool Printer::WriteFile()
{
    Size aPaper = GetPaperSizePixel();
    double fScale = 72.0 / PX_PER_INCH;
    SurfacePtr pPdf(cairo_pdf_surface_create_for_stream(WriteToFd, &pJob->fd, PAPER_WIDTH_PX * fScale,
                                                        PAPER_HEIGHT_PX * fScale));
    ContextPtr pContext(cairo_create(pPdf.get()));
    // 72 / 96 is 0.75, so the page is about 595.28 by 841.89 points and the replayed calls can
    // keep using device pixels.
    cairo_scale(pContext.get(), fScale, fScale);
    PdfDrawTarget aTarget;
    aTarget.SetContext(pContext.get());
    // Two copies of three pages come out as 1 2 3 1 2 3. The count is read here, so changing it
    // during the job still takes effect.
    for (uint16_t nCopy = 0; nCopy < nCopyCount; ++nCopy)
        for (const PageRecorder::Page& rPage : pJob->aPages)
        {
            // Saved for each page, or the margin offset would add up from page to page. Drawing is
            // clipped to the output area and its pixel (0,0) lands at (48,48).
            cairo_save(pContext.get());
            cairo_rectangle(pContext.get(), MARGIN_PX, MARGIN_PX, aPaper.Width() - 2 * MARGIN_PX,
                            aPaper.Height() - 2 * MARGIN_PX);
            cairo_clip(pContext.get());
            cairo_translate(pContext.get(), MARGIN_PX, MARGIN_PX);
            for (const auto& rCall : rPage)
                rCall(aTarget);
            cairo_restore(pContext.get());
            cairo_show_page(pContext.get());
        }
    cairo_status_t eStatus = cairo_status(pContext.get());
    pContext.reset();
    // Finishing still writes through the fd, so it must come before close, and the surface is
    // asked again for errors from these last writes.
    cairo_surface_finish(pPdf.get());
    if (eStatus == CAIRO_STATUS_SUCCESS)
        eStatus = cairo_surface_status(pPdf.get());
    bool bClosed = close(pJob->fd) == 0;
    pJob->fd = -1;
    if (eStatus != CAIRO_STATUS_SUCCESS || !bClosed)
        return Fail("Cannot write " + aJobFile + ": " +
                    (eStatus != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(eStatus) : strerror(errno)));
    return true;
}

bool Printer::RunCommand()
{
    std::vector<std::string> aWords = SplitCommand(aCommand);
    // Added before the pointers are collected, because growing the vector may move the strings and
    // leave aArgv dangling.
    aWords.push_back(aJobFile);
    std::vector<char*> aArgv;
    for (std::string& r : aWords)
        aArgv.push_back(r.data());
    aArgv.push_back(nullptr);
    // Its own process group, so that aborting ends whatever the command started too.
    posix_spawnattr_t aAttr;
    posix_spawnattr_init(&aAttr);
    posix_spawnattr_setflags(&aAttr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child leader of a new group whose id is its own process id; AbortJob
    // relies on that when it signals -nCommandPid.
    posix_spawnattr_setpgroup(&aAttr, 0);
    pid_t nPid = 0;
    int nError = posix_spawnp(&nPid, aArgv[0], nullptr, &aAttr, aArgv.data(), environ);
    posix_spawnattr_destroy(&aAttr);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (nError != 0)
        return Fail("Cannot run " + aWords[0] + ": " + strerror(nError));
    nCommandPid = nPid;
    return true;
}

bool Printer::EndJob()
{
    if (!pJob)
        return false;
    // Closes a page left open; false only means that there was none.
    EndPage();
    if (pJob->aPages.empty())
    {
        // StartJob has already created the file, so a job without pages has to remove it. This
        // still counts as success.
        DropJob(true);
        return true;
    }
    bool bOk = WriteFile();
    // Keeps the file and its name after a good write, since RunCommand needs aJobFile. If the
    // command cannot be started, the PDF stays although the answer is false.
    DropJob(!bOk);
    if (bOk && !aCommand.empty())
        bOk = RunCommand();
    return bOk;
}

// Needs a job. Removing the file also clears its name, so GetJobFile is empty afterwards.
void Printer::DropJob(bool bRemoveFile)
{
    if (pJob->fd >= 0)
        close(pJob->fd);
    if (bRemoveFile && !aJobFile.empty())
    {
        unlink(aJobFile.c_str());
        aJobFile.clear();
    }
    pJob.reset();
}

bool Printer::AbortJob()
{
    if (pJob)
    {
        DropJob(true);
        return true;
    }
    // Collecting a finished command first clears its id, so the signals below cannot reach an
    // unrelated process that was given the same number.
    ReapCommand(false);
    if (!nCommandPid)
        return false;
    kill(-nCommandPid, SIGTERM);
    // A command that does not end on the request is ended for good after a second.
    for (int i = 0; i < 100 && nCommandPid; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ReapCommand(false);
    }
    if (nCommandPid)
    {
        kill(-nCommandPid, SIGKILL);
        // SIGKILL cannot be caught or ignored, so it is reasonable to block here until the command
        // is gone.
        ReapCommand(true);
    }
    return true;
}

// Const because IsJobActive calls it, which is why nCommandPid is mutable.
void Printer::ReapCommand(bool bWait) const
{
    if (!nCommandPid)
        return;
    int nStatus = 0;
    pid_t n;
    do
        n = waitpid(nCommandPid, &nStatus, bWait ? 0 : WNOHANG);
    while (n < 0 && errno == EINTR);
    // Without waiting, waitpid returns 0 for a command still running, and the id is kept. ECHILD
    // means there is no such child left to wait for, so it counts as ended.
    if (n == nCommandPid || (n < 0 && errno == ECHILD))
        nCommandPid = 0;
}

bool Printer::IsJobActive() const
{
    // Without this, a command that has ended would keep the printer busy, as nothing else reports
    // its end.
    ReapCommand(false);
    return pJob != nullptr || nCommandPid != 0;
}
