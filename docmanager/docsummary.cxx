/*
 * Draws the details of the first selected document as labelled lines. The constructor sets the
 * colours and measures character, label, date and time widths once, and Paint turns these into
 * column positions. Each paint asks the parent manager for the document and has it create a new
 * DocInfo; when either is missing, nothing is drawn.
 */
#include "docsummary.hxx"

#include <algorithm>
#include <memory>

#include <qel/app.hxx>
#include <qel/color.hxx>
#include <qel/gdiobj.hxx>
#include <qel/intl.hxx>

#include "docconfig.hxx"
#include "docinfo.hxx"
#include "docmgr.hxx"
#include "docresid.hxx"

namespace
{
const International& Intl()
{
    static International aDefault;
    return GetpApp() ? GetpApp()->GetAppInternational() : aDefault;
}

String Res(uint16_t nId)
{
    return String(DocMgrResId(nId));
}
}

DocSummaryWindow::DocSummaryWindow(Window* pParent) : Window(pParent, WB_BORDER)
{
    SetBackgroundBrush(Brush(Color(21), BrushStyle(1)));
    Font aFont(GetFont());
    aFont.SetColor(Color(20));
    SetFont(aFont);
    auto Width = [this](const String& rText) { return uint16_t(GetTextSize(rText, 0, 0xFFFF).Width()); };
    for (uint16_t nId : {15600, 15601, 15603, 15604, 15605, 15608, 15611, 15614, 15615})
        nLabelWidth = std::max(nLabelWidth, Width(Res(nId)));
    Size aX = GetTextSize(String("X"), 0, 0xFFFF);
    nCharWidth = uint16_t(aX.Width());
    nLineHeight = uint16_t(aX.Height());
    // One formatted date and one formatted time serve as samples for the width of their columns.
    nDateWidth = Width(Intl().GetDate(Date()));
    nTimeWidth = Width(Intl().GetTime(Time(), true, false));
    nTimeLabelWidth = Width(Res(STR_DOC_SUMMARY_TIME));
    nAuthorLabelWidth = Width(Res(STR_DOC_SUMMARY_BY));
}

DocSummaryWindow::~DocSummaryWindow() = default;

void DocSummaryWindow::Paint(const Rectangle&)
{
    // The parent has to be a DocManager, as the cast doesn't check it.
    DocManager* pMgr = static_cast<DocManager*>(GetParent());
    const DirEntry* pFirst = pMgr->GetFirstDoc();
    if (!pFirst)
        return;
    const DirEntry aPath(*pFirst);
    // The block is 13 lines high: nine fixed ones and the four user fields. In a pane of height
    // 400 with lines of 20 it starts at (400 - 260) / 2 = 70.
    int32_t nY = (PixelToLogic(GetSizePixel()).Height() - 13 * nLineHeight) / 2;
    std::unique_ptr<DocInfo> pInfo(pMgr->CreateDocInfo(aPath));
    if (!pInfo)
        return;

    const Font aPaneFont(GetFont());
    Font aLabelFont(aPaneFont);
    aLabelFont.SetTransparent(true);
    Font aValueFont(aLabelFont);
    aValueFont.SetWeight(WEIGHT_NORMAL);
    // A print stamp equal to the creation stamp means not printed yet, and the line then shows
    // dashes.
    const bool bPrinted = pInfo->aPrintedDate != pInfo->aCreatedDate || pInfo->aPrintedTime != pInfo->aCreatedTime;
    const String aNone("---");
    const int32_t c = nCharWidth, L = nLabelWidth, D = nDateWidth, A = nTimeLabelWidth, T = nTimeWidth,
                  B = nAuthorLabelWidth;

    auto Draw = [&](const String& rLabel, const String& rValue, int32_t nLabelX, int32_t nValueX) {
        SetFont(aLabelFont);
        DrawText(Point(nLabelX, nY), rLabel);
        SetFont(aValueFont);
        DrawText(Point(nValueX, nY), rValue);
    };
    auto Line = [&](const String& rLabel, const String& rValue) {
        Draw(rLabel, rValue, c, L + 2 * c);
        nY += nLineHeight;
    };
    // A part starts one character after the space of the part before it. With c = 10, L = 80, D =
    // 70, A = 30, T = 50 and B = 20 the date stands at 100, the time label at 180, the time at
    // 220, the author label at 280 and the author at 310.
    auto Dated = [&](uint16_t nLabel, const String& rDate, const String& rTime, const String& rBy) {
        Draw(Res(nLabel), rDate, c, L + 2 * c);
        Draw(Res(STR_DOC_SUMMARY_TIME), rTime, L + 3 * c + D, L + 4 * c + D + A);
        Draw(Res(STR_DOC_SUMMARY_BY), rBy, L + 5 * c + D + A + T, L + 6 * c + D + A + T + B);
        nY += nLineHeight;
    };

    Line(Res(15600), aPath.GetFull(FSYS_STYLE_HOST, false, 0xFFF9));
    Line(Res(15601), String(GetDocSize(FileStat(aPath))));
    Line(Res(15603), pInfo->aTitle);
    Line(Res(15604), pInfo->aTopic);
    Dated(15605, Intl().GetDate(pInfo->aCreatedDate), Intl().GetTime(pInfo->aCreatedTime, true, false),
          pInfo->aCreatedBy);
    Dated(15608, Intl().GetDate(pInfo->aModifiedDate), Intl().GetTime(pInfo->aModifiedTime, true, false),
          pInfo->aModifiedBy);
    Dated(15611, bPrinted ? Intl().GetDate(pInfo->aPrintedDate) : aNone,
          bPrinted ? Intl().GetTime(pInfo->aPrintedTime, true, false) : aNone, bPrinted ? pInfo->aPrintedBy : aNone);
    Line(Res(15614), pInfo->aComment);
    Line(Res(15615), pInfo->aKeywords);
    const DocGroupConfig& rWork = pMgr->GetDocConfig()->GetWork();
    for (int i = 0; i < 4; i++)
        Line(rWork.aInfo[i], pInfo->aUserField[i]);
    // The next paint derives its fonts from the window's font, so the label font goes back in. If
    // the value font stayed, the labels would lose their weight.
    SetFont(aLabelFont);
}
