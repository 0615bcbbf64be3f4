/*
 * Records drawing calls made on a device, plays them back onto another, and converts them to and
 * from a compact byte form. While recording, a MetaRecorder stands in as the device's draw target:
 * it turns each call into a MetaAction, hands it to GDIMetaFile::Keep and forwards the call to the
 * earlier target. Actions are not changed once kept, so metafile copies and runs of calls in one
 * state can share them and their DrawState. Write and Read must agree field by field, and Read
 * checks sizes and counts against fixed limits before it replaces the current content.
 */
#include <qel/metafile.hxx>

#include <qel/bitmap.hxx>
#include <qel/outdev.hxx>
#include <qel/pngio.hxx>

#include <cstring>
#include <string>
#include <utility>

namespace
{
// These numbers are stored in the byte form, from Pixel 1 to Erase 8. Reordering them would change
// the meaning of stored data, and a new last kind needs the range check in Read moved along.
enum class MetaKind : uint8_t
{
    Pixel = 1,
    Line,
    Rect,
    Polygon,
    PolyLine,
    Text,
    Bitmap,
    Erase
};

constexpr char MTF_MAGIC[4] = { 'Q', 'M', 'T', 'F' };
// Read accepts exactly this number, so a change to the layout needs a new one.
constexpr uint16_t MTF_VERSION = 1;
// What no page shows; a bound on how long one call may take to draw.
constexpr uint16_t MTF_MAX_PEN_WIDTH = 64;
constexpr int32_t MTF_MAX_FONT_SIZE = 2048;
// Limits the rectangles of one state; states without a clip list store a count of 0.
constexpr uint32_t MTF_MAX_CLIP_RECTS = 4096;
constexpr uint32_t MTF_MAX_POINTS = 65535;
// Filling a polygon scans every row for every edge: the points of all polygons together are
// bounded too.
constexpr uint64_t MTF_MAX_TOTAL_POINTS = uint64_t(1) << 18;
constexpr uint32_t MTF_MAX_TEXT = 65535;
constexpr uint16_t MTF_MAX_FONT_NAME = 256;
}

namespace
{
bool SameState(const DrawState& a, const DrawState& b);
}

// One struct serves all kinds; only the fields belonging to eKind are filled, the rest keep their
// defaults.
struct MetaAction
{
    MetaKind eKind = MetaKind::Pixel;
    // Shared by the calls made in the same state.
    std::shared_ptr<const DrawState> pState;
    Point aPos;                // pixel, line start, text, bitmap
    Point aEnd;                // line end
    Rectangle aRect;
    Size aSize;                // bitmap, erase
    Color aColor;              // pixel
    std::vector<Point> aPoints;
    std::string aText;
    Bitmap aBitmap;
};

// Keeps every call and passes it on to the target the device had.
class MetaRecorder : public DrawTarget
{
public:
    // pNextTarget may be null; calls are then recorded without being drawn.
    MetaRecorder(GDIMetaFile& rMetaFile, DrawTarget* pNextTarget) : rMtf(rMetaFile), pNext(pNextTarget) {}

    void DrawPixel(const DrawState& rState, const Point& rPoint, const Color& rColor) override
    {
        Record(MetaKind::Pixel, rState, [&](MetaAction& a) { a.aPos = rPoint; a.aColor = rColor; },
               [&](DrawTarget& t) { t.DrawPixel(rState, rPoint, rColor); });
    }
    void DrawLine(const DrawState& rState, const Point& rStart, const Point& rEnd) override
    {
        Record(MetaKind::Line, rState, [&](MetaAction& a) { a.aPos = rStart; a.aEnd = rEnd; },
               [&](DrawTarget& t) { t.DrawLine(rState, rStart, rEnd); });
    }
    void DrawRect(const DrawState& rState, const Rectangle& rRect) override
    {
        Record(MetaKind::Rect, rState, [&](MetaAction& a) { a.aRect = rRect; },
               [&](DrawTarget& t) { t.DrawRect(rState, rRect); });
    }
    void DrawPolygon(const DrawState& rState, const std::vector<Point>& rPoints) override
    {
        Record(MetaKind::Polygon, rState, [&](MetaAction& a) { a.aPoints = rPoints; },
               [&](DrawTarget& t) { t.DrawPolygon(rState, rPoints); });
    }
    void DrawPolyLine(const DrawState& rState, const std::vector<Point>& rPoints) override
    {
        Record(MetaKind::PolyLine, rState, [&](MetaAction& a) { a.aPoints = rPoints; },
               [&](DrawTarget& t) { t.DrawPolyLine(rState, rPoints); });
    }
    void DrawText(const DrawState& rState, const Point& rPos, const std::string& rText) override
    {
        Record(MetaKind::Text, rState, [&](MetaAction& a) { a.aPos = rPos; a.aText = rText; },
               [&](DrawTarget& t) { t.DrawText(rState, rPos, rText); });
    }
    void DrawBitmap(const DrawState& rState, const Point& rPos, const Size& rSize, const Bitmap& rBitmap) override
    {
        Record(MetaKind::Bitmap, rState, [&](MetaAction& a) { a.aPos = rPos; a.aSize = rSize; a.aBitmap = rBitmap; },
               [&](DrawTarget& t) { t.DrawBitmap(rState, rPos, rSize, rBitmap); });
    }
    void Erase(const DrawState& rState, const Size& rSize) override
    {
        Record(MetaKind::Erase, rState, [&](MetaAction& a) { a.aSize = rSize; },
               [&](DrawTarget& t) { t.Erase(rState, rSize); });
    }

private:
    // The common path of all calls: aFill copies the arguments into the new action, aPass repeats
    // the call on the next target. The action is complete before Keep gets it, since it is const
    // from then on.
    template <typename Fill, typename Pass> void Record(MetaKind eKind, const DrawState& rState, Fill aFill, Pass aPass)
    {
        std::shared_ptr<MetaAction> p = Make(eKind, rState);
        aFill(*p);
        rMtf.Keep(std::move(p));
        // aPass works with the caller's arguments, not with p, which was moved away above.
        if (pNext)
            aPass(*pNext);
    }
    std::shared_ptr<MetaAction> Make(MetaKind eKind, const DrawState& rState);

    GDIMetaFile& rMtf;
    // The state of the latest call, reused by Make as long as the state stays equal.
    std::shared_ptr<const DrawState> pLastState;
    DrawTarget* pNext = nullptr;
};

namespace
{
// --- the byte form: little-endian, the state written only when it changed ---

class Writer
{
public:
    explicit Writer(std::vector<uint8_t>& rOut) : r(rOut) {}
    void U8(uint8_t n) { r.push_back(n); }
    void U16(uint16_t n)
    {
        // Low byte first: 0x1234 is written as 0x34, 0x12.
        U8(uint8_t(n));
        U8(uint8_t(n >> 8));
    }
    void U32(uint32_t n)
    {
        U16(uint16_t(n));
        U16(uint16_t(n >> 16));
    }
    void I32(int32_t n) { U32(uint32_t(n)); }
    void Bytes(const void* p, size_t n)
    {
        // The pointer of an empty vector may be null, which memcpy must not be given even for zero
        // bytes.
        if (n == 0)
            return;
        const size_t nOld = r.size();
        r.resize(nOld + n);
        std::memcpy(r.data() + nOld, p, n);
    }
    void Pt(const Point& rPoint)
    {
        I32(rPoint.X());
        I32(rPoint.Y());
    }
    void Sz(const Size& rSize)
    {
        I32(rSize.Width());
        I32(rSize.Height());
    }
    void Rect(const Rectangle& rRect)
    {
        I32(rRect.Left());
        I32(rRect.Top());
        I32(rRect.Right());
        I32(rRect.Bottom());
    }
    void BrushOf(const Brush& rBrush)
    {
        U32(rBrush.GetColor().GetRGB());
        U16(rBrush.GetStyle());
        U8(rBrush.IsTransparent() ? 1 : 0);
    }
    // The order and width of these fields are the format; Reader::State reads them back in the
    // same sequence, so both must change together.
    void State(const DrawState& rState)
    {
        U32(rState.aPen.GetColor().GetRGB());
        U16(rState.aPen.GetWidth());
        U16(rState.aPen.GetStyle());
        BrushOf(rState.aFillInBrush);
        const Font& rFont = rState.aFont;
        // The name is stored as its length and then its bytes, with no terminator.
        U16(rFont.GetName().Len());
        Bytes(rFont.GetName().GetStr(), rFont.GetName().Len());
        Sz(rFont.GetSize());
        U16(rFont.GetWeight());
        // One bit for each attribute: italic and transparent without underline gives 1 + 4 = 5.
        U8(uint8_t((rFont.IsItalic() ? 1 : 0) | (rFont.IsUnderline() ? 2 : 0) | (rFont.IsTransparent() ? 4 : 0)));
        U32(rFont.GetColor().GetRGB());
        U32(rFont.GetFillColor().GetRGB());
        BrushOf(rState.aBackground);
        U8(rState.bClip ? 1 : 0);
        U32(uint32_t(rState.aClipRects.size()));
        for (const Rectangle& rClip : rState.aClipRects)
            Rect(rClip);
    }

private:
    std::vector<uint8_t>& r;
};

// Reads the byte form with a failure that sticks: the first short read or value out of range
// clears bOK and drops the remaining input. Later number reads then give 0, so callers can read
// several fields in a row and test bOK once, before relying on the values.
class Reader
{
public:
    Reader(const uint8_t* pData, size_t nSize) : p(pData), nLeft(nSize) {}
    bool bOK = true;

    uint8_t U8()
    {
        if (nLeft < 1)
            return Fail();
        --nLeft;
        return *p++;
    }
    uint16_t U16()
    {
        // The low byte is read in a statement of its own, because the two operands of | may be
        // evaluated in either order. U32, Pt and Sz separate their reads for the same reason.
        uint16_t n = U8();
        return uint16_t(n | (U8() << 8));
    }
    uint32_t U32()
    {
        uint32_t n = U16();
        return n | (uint32_t(U16()) << 16);
    }
    int32_t I32() { return int32_t(U32()); }
    // A signed position within MTF_MAX_COORD either way. A value out of range is still returned,
    // so only bOK tells that it is unusable.
    int32_t Coord()
    {
        int32_t n = I32();
        if (n < -MTF_MAX_COORD || n > MTF_MAX_COORD)
            Fail();
        return n;
    }
    // A width or height: like Coord, but negative values fail too.
    int32_t Extent()
    {
        int32_t n = I32();
        if (n < 0 || n > MTF_MAX_COORD)
            Fail();
        return n;
    }
    // Copies n bytes into rOut; when fewer are left, rOut stays untouched and the reader fails.
    bool Bytes(size_t n, std::string& rOut)
    {
        if (nLeft < n)
            return Fail();
        rOut.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        nLeft -= n;
        return true;
    }
    // Answers a pointer into the input instead of a copy, so it is valid only while the input
    // buffer is. Null means too few bytes were left; a length of 0 is no failure.
    const uint8_t* Take(size_t n)
    {
        if (nLeft < n)
            return Fail(), nullptr;
        const uint8_t* pStart = p;
        p += n;
        nLeft -= n;
        return pStart;
    }
    Point Pt()
    {
        int32_t x = Coord();
        return Point(x, Coord());
    }
    Size Sz()
    {
        int32_t w = Extent();
        return Size(w, Extent());
    }
    Rectangle Rect()
    {
        // The declarators are evaluated from left to right, so the reads follow the written order
        // left, top, right, bottom.
        int32_t l = Coord(), t = Coord(), r = Coord(), b = Coord();
        if (l > r || t > b)
            Fail();
        return Rectangle(l, t, r, b);
    }
    Brush BrushOf()
    {
        Brush aBrush(Color::FromRGB(U32()));
        aBrush.SetStyle(U16());
        aBrush.SetTransparent(U8() != 0);
        return aBrush;
    }
    DrawState State()
    {
        DrawState s;
        Color aPenColor = Color::FromRGB(U32());
        uint16_t nWidth = U16();
        if (nWidth > MTF_MAX_PEN_WIDTH)
            Fail();
        s.aPen = Pen(aPenColor, nWidth, U16());
        s.aFillInBrush = BrushOf();
        uint16_t nName = U16();
        std::string aName;
        // The length is checked first, so an oversized name is never copied; aName is then empty
        // and the font below is built from that.
        if (nName > MTF_MAX_FONT_NAME || !Bytes(nName, aName))
            Fail();
        Font aFont(String(aName.c_str(), uint16_t(aName.size())), Size());
        int32_t w = I32(), h = I32();
        if (w < 0 || h < 0 || w > MTF_MAX_FONT_SIZE || h > MTF_MAX_FONT_SIZE)
            Fail();
        aFont.SetSize(Size(w, h));
        aFont.SetWeight(U16());
        // The same bits as in Writer::State: 1 italic, 2 underline, 4 transparent.
        uint8_t nFlags = U8();
        aFont.SetItalic(nFlags & 1);
        aFont.SetUnderline(nFlags & 2);
        aFont.SetTransparent(nFlags & 4);
        aFont.SetColor(Color::FromRGB(U32()));
        aFont.SetFillColor(Color::FromRGB(U32()));
        s.aFont = aFont;
        s.aBackground = BrushOf();
        s.bClip = U8() != 0;
        uint32_t nRects = U32();
        if (nRects > MTF_MAX_CLIP_RECTS)
            Fail();
        // Testing bOK ends the loop at the first bad rectangle, and skips it altogether when the
        // count was refused.
        for (uint32_t i = 0; bOK && i < nRects; ++i)
            s.aClipRects.push_back(Rect());
        return s;
    }
    size_t Left() const { return nLeft; }

private:
    // Emptying nLeft is what makes the failure stick, as each later read of a byte or more finds
    // too little. The 0 serves as the number for U8 and as false for Bytes.
    uint8_t Fail()
    {
        bOK = false;
        nLeft = 0;
        return 0;
    }

    const uint8_t* p;
    size_t nLeft;
};

// Compares by value. Clip rectangles must match in order as well: the same ones listed differently
// count as another state.
bool SameState(const DrawState& a, const DrawState& b)
{
    if (!(a.aPen == b.aPen && a.aFillInBrush == b.aFillInBrush && a.aFont == b.aFont &&
          a.aBackground == b.aBackground && a.bClip == b.bClip && a.aClipRects.size() == b.aClipRects.size()))
        return false;
    for (size_t i = 0; i < a.aClipRects.size(); ++i)
        if (!(a.aClipRects[i] == b.aClipRects[i]))
            return false;
    return true;
}
}

std::shared_ptr<MetaAction> MetaRecorder::Make(MetaKind eKind, const DrawState& rState)
{
    auto p = std::make_shared<MetaAction>();
    p->eKind = eKind;
    // A state is copied only when it differs from the previous call's: a hundred lines drawn with
    // one pen share a single DrawState.
    if (!pLastState || !SameState(*pLastState, rState))
        pLastState = std::make_shared<const DrawState>(rState);
    p->pState = pLastState;
    return p;
}

GDIMetaFile::GDIMetaFile() = default;

// Copies the pointers to the shared actions, not the actions. A recording in progress stays with
// the original; the copy starts without a recorder.
GDIMetaFile::GDIMetaFile(const GDIMetaFile& rOther) : aActions(rOther.aActions), aPrefSize(rOther.aPrefSize)
{
}

GDIMetaFile& GDIMetaFile::operator=(const GDIMetaFile& rOther)
{
    if (this != &rOther)
    {
        // A recording running on this object is not stopped; its next calls are added after the
        // assigned ones.
        aActions = rOther.aActions;
        aPrefSize = rOther.aPrefSize;
    }
    return *this;
}

GDIMetaFile::~GDIMetaFile()
{
    // The recorder refers to this object and the device points at the recorder, so both ties must
    // end before the members go. The device must therefore still exist while it is being recorded.
    Stop();
}

// Adds to the calls already kept; Clear first for a fresh recording. The preferred size becomes
// the device's current output size.
void GDIMetaFile::Record(OutputDevice& rDevice)
{
    // Ends an earlier recording before the device's target is read; otherwise, on the same device,
    // the new recorder would take the old one as its next target just before that one is
    // destroyed.
    Stop();
    pRecorder = std::make_unique<MetaRecorder>(*this, rDevice.GetDrawTarget());
    pRecorded = &rDevice;
    aPrefSize = rDevice.GetOutputSizePixel();
    rDevice.SetDrawTarget(pRecorder.get());
}

void GDIMetaFile::Stop()
{
    if (!pRecorder)
        return;
    // The device gives up its pointer before the recorder is deleted, so it is never left with a
    // dangling target.
    pRecorded->SetDrawTarget(nullptr);
    pRecorded = nullptr;
    pRecorder.reset();
}

void GDIMetaFile::Clear()
{
    // Drops only the calls: the preferred size stays, and so does a running recording.
    aActions.clear();
}

void GDIMetaFile::Keep(std::shared_ptr<const MetaAction> pAction)
{
    // Calls beyond the limit are dropped without notice, but the recorder still passes them to the
    // next target.
    if (aActions.size() < MTF_MAX_ACTIONS)
        aActions.push_back(std::move(pAction));
}

void GDIMetaFile::Play(OutputDevice& rDevice) const
{
    // The calls go straight to the draw target with their recorded states, so the device's own
    // pen, font or clipping has no part in it. Without a target nothing is played.
    DrawTarget* pTarget = rDevice.GetDrawTarget();
    if (!pTarget)
        return;
    // Playing onto a device this metafile records adds to the list being walked.
    const std::vector<std::shared_ptr<const MetaAction>> aNow = aActions;
    for (const auto& p : aNow)
    {
        const MetaAction& a = *p;
        const DrawState& rState = *a.pState;
        switch (a.eKind)
        {
        case MetaKind::Pixel: pTarget->DrawPixel(rState, a.aPos, a.aColor); break;
        case MetaKind::Line: pTarget->DrawLine(rState, a.aPos, a.aEnd); break;
        case MetaKind::Rect: pTarget->DrawRect(rState, a.aRect); break;
        case MetaKind::Polygon: pTarget->DrawPolygon(rState, a.aPoints); break;
        case MetaKind::PolyLine: pTarget->DrawPolyLine(rState, a.aPoints); break;
        case MetaKind::Text: pTarget->DrawText(rState, a.aPos, a.aText); break;
        case MetaKind::Bitmap: pTarget->DrawBitmap(rState, a.aPos, a.aSize, a.aBitmap); break;
        case MetaKind::Erase: pTarget->Erase(rState, a.aSize); break;
        }
    }
}

// Writes the header (magic, version, preferred size, number of calls) and then each call as kind,
// state flag, state if flagged, and its own data. On false, rData holds an incomplete result and
// must not be used.
bool GDIMetaFile::Write(std::vector<uint8_t>& rData) const
{
    rData.clear();
    Writer w(rData);
    w.Bytes(MTF_MAGIC, sizeof MTF_MAGIC);
    w.U16(MTF_VERSION);
    w.Sz(aPrefSize);
    w.U32(uint32_t(aActions.size()));
    const DrawState* pLast = nullptr;
    for (const auto& p : aActions)
    {
        const MetaAction& a = *p;
        w.U8(uint8_t(a.eKind));
        // Equal pointers settle the common case cheaply. Different pointers can still hold equal
        // states, for instance after two recordings, as each recorder starts without a last state.
        // Calls in states A, A, B, B get the flags 1, 0, 1, 0.
        bool bNewState = !pLast || (pLast != a.pState.get() && !SameState(*pLast, *a.pState));
        w.U8(bNewState ? 1 : 0);
        if (bNewState)
            w.State(*a.pState);
        pLast = a.pState.get();
        switch (a.eKind)
        {
        case MetaKind::Pixel:
            w.Pt(a.aPos);
            w.U32(a.aColor.GetRGB());
            break;
        case MetaKind::Line:
            w.Pt(a.aPos);
            w.Pt(a.aEnd);
            break;
        case MetaKind::Rect: w.Rect(a.aRect); break;
        case MetaKind::Polygon:
        case MetaKind::PolyLine:
            w.U32(uint32_t(a.aPoints.size()));
            for (const Point& rPoint : a.aPoints)
                w.Pt(rPoint);
            break;
        case MetaKind::Text:
            w.Pt(a.aPos);
            w.U32(uint32_t(a.aText.size()));
            w.Bytes(a.aText.data(), a.aText.size());
            break;
        case MetaKind::Bitmap:
        {
            w.Pt(a.aPos);
            w.Sz(a.aSize);
            std::vector<uint8_t> aPng;
            // An empty bitmap is stored as length 0, which Read turns back into an empty one.
            if (!a.aBitmap.IsEmpty() && !WritePNG(a.aBitmap, aPng))
                return false;
            w.U32(uint32_t(aPng.size()));
            w.Bytes(aPng.data(), aPng.size());
            break;
        }
        case MetaKind::Erase: w.Sz(a.aSize); break;
        }
    }
    return true;
}

// Everything is read into locals, and the members change only at the very end, so false leaves the
// metafile as it was.
bool GDIMetaFile::Read(const uint8_t* pData, size_t nSize)
{
    if (!pData || nSize > MTF_MAX_BYTES)
        return false;
    Reader r(pData, nSize);
    const uint8_t* pMagic = r.Take(sizeof MTF_MAGIC);
    // Evaluated from left to right: the version is read only after the magic matched, which leaves
    // the reader at the size field.
    if (!pMagic || memcmp(pMagic, MTF_MAGIC, sizeof MTF_MAGIC) != 0 || r.U16() != MTF_VERSION)
        return false;
    Size aSize = r.Sz();
    uint32_t nCount = r.U32();
    // Every call takes at least two bytes: a count beyond that is a lie.
    if (!r.bOK || nCount > MTF_MAX_ACTIONS || nCount > r.Left() / 2)
        return false;
    std::vector<std::shared_ptr<const MetaAction>> aRead;
    aRead.reserve(nCount);
    std::shared_ptr<const DrawState> pState;
    uint64_t nBitmapPixels = 0;
    uint64_t nPoints = 0;
    for (uint32_t i = 0; i < nCount && r.bOK; ++i)
    {
        auto p = std::make_shared<MetaAction>();
        MetaAction& a = *p;
        uint8_t nKind = r.U8();
        // Checked before the cast, so the switch sees only known kinds. A failed read gives 0,
        // which lies below Pixel and is refused as well.
        if (nKind < uint8_t(MetaKind::Pixel) || nKind > uint8_t(MetaKind::Erase))
            return false;
        a.eKind = MetaKind(nKind);
        if (r.U8())
            pState = std::make_shared<const DrawState>(r.State());
        // The first call must bring a state; later ones without the flag share the latest one
        // read.
        if (!pState)
            return false;
        a.pState = pState;
        switch (a.eKind)
        {
        case MetaKind::Pixel:
            a.aPos = r.Pt();
            a.aColor = Color::FromRGB(r.U32());
            break;
        case MetaKind::Line:
            a.aPos = r.Pt();
            a.aEnd = r.Pt();
            break;
        case MetaKind::Rect: a.aRect = r.Rect(); break;
        case MetaKind::Polygon:
        case MetaKind::PolyLine:
        {
            uint32_t nPolyPoints = r.U32();
            nPoints += nPolyPoints;
            // A point takes 8 bytes, so with 80 bytes left a count of 11 is refused before reserve
            // allocates for it. The running total is 64 bits wide, so adding 32-bit counts does
            // not wrap before it is checked.
            if (nPolyPoints > MTF_MAX_POINTS || nPolyPoints > r.Left() / 8 || nPoints > MTF_MAX_TOTAL_POINTS)
                return false;
            a.aPoints.reserve(nPolyPoints);
            for (uint32_t k = 0; k < nPolyPoints && r.bOK; ++k)
                a.aPoints.push_back(r.Pt());
            break;
        }
        case MetaKind::Text:
        {
            a.aPos = r.Pt();
            uint32_t nLen = r.U32();
            if (nLen > MTF_MAX_TEXT || !r.Bytes(nLen, a.aText))
                return false;
            break;
        }
        case MetaKind::Bitmap:
        {
            a.aPos = r.Pt();
            a.aSize = r.Sz();
            uint32_t nLen = r.U32();
            const uint8_t* pPng = r.Take(nLen);
            // Length 0 skips the decoder and leaves the bitmap empty; any other length must decode
            // as PNG.
            if (!pPng || (nLen > 0 && !ReadPNG(pPng, nLen, a.aBitmap)))
                return false;
            // Small files can hold large plain pictures: all of them together are bounded.
            nBitmapPixels += uint64_t(a.aBitmap.GetWidth()) * a.aBitmap.GetHeight();
            // The sum covers all bitmaps so far, so many pictures that are each acceptable can
            // still be refused together.
            if (nBitmapPixels > PNG_MAX_PIXELS)
                return false;
            break;
        }
        case MetaKind::Erase: a.aSize = r.Sz(); break;
        }
        aRead.push_back(std::move(p));
    }
    // Catches failures inside the last call, which the loop condition alone would let through.
    // Bytes after the last call are ignored.
    if (!r.bOK)
        return false;
    aActions = std::move(aRead);
    aPrefSize = aSize;
    return true;
}
