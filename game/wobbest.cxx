#include "wobbest.hxx"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tulk/filereplace.hxx>
#include <tulk/stream.hxx>
#include <tulk/utf8.hxx>

namespace
{
// The score field holds at most four decimal digits; anything else in it (signs, garbage,
// a missing NUL) must not turn into a huge or an out-of-bounds read.
uint32_t ParseScoreField(const uint8_t* pField)
{
    // Skips the left padding, then takes digits up to the first other byte. Two spaces, '7' and
    // NUL give 7; "9999" fills all four bytes and ends by the count, without a NUL.
    int i = 0;
    while (i < 4 && pField[i] == ' ')
        ++i;
    uint32_t n = 0;
    for (; i < 4 && pField[i] >= '0' && pField[i] <= '9'; ++i)
        n = n * 10 + (pField[i] - '0');
    return n;
}

// Four bytes of "%3d"; a score of five digits or more does not fit and is kept as the
// largest that does, so that it still ranks above everything below it.
void FormatScoreField(uint32_t nScore, uint8_t* pField)
{
    char aBuf[16];
    std::snprintf(aBuf, sizeof(aBuf), "%3u", std::min<uint32_t>(nScore, 9999));
    std::memcpy(pField, aBuf, 4);
}

// The name as the hall of fame shows it: a damaged file may hold control bytes and stray
// bytes of no character, which would reach the screen raw; each becomes a blank.
std::string ShownName(const char* pName)
{
    const size_t nLen = strnlen(pName, 8);
    std::string aName;
    size_t nSeq = 0;
    for (size_t i = 0; i < nLen; i += nSeq)
    {
        const uint32_t c = Utf8CharAt(pName, nLen, i, nSeq);
        if (c < 0x20 || c == 0x7F || Utf8IsStrayByte(c, nSeq))
            aName += ' ';
        else
            aName.append(pName + i, nSeq);
    }
    return aName;
}
}

WobBestListDlg::WobBestListDlg(Window* pParent)
    : ModalDialog(pParent, 0x24), aNames{FixedText(this, 0), FixedText(this, 0), FixedText(this, 0),
                                          FixedText(this, 0), FixedText(this, 0)},
      aScores{FixedText(this, 0), FixedText(this, 0), FixedText(this, 0), FixedText(this, 0), FixedText(this, 0)},
      aLevelText(this, 0), aLevelUp(this, 0), aLevelDown(this, 0), aOK(this, 256), aInput(this)
{
    SetOutputSizePixel(Size(225, 215));
    SetText(String("Hall of fame"));
    aLevelText.SetPosSizePixel(Point(10, 10), Size(80, 23));
    aLevelText.Show();
    for (int i = 0; i < 5; ++i)
    {
        aNames[i].SetPosSizePixel(Point(10, 40 + 25 * i), Size(100, 23));
        aNames[i].Show();
        aScores[i].SetPosSizePixel(Point(115, 40 + 25 * i), Size(50, 23));
        aScores[i].Show();
    }
    aLevelUp.SetSymbol(SYMBOL_ARROW_UP);
    aLevelUp.SetPosSizePixel(Point(170, 10), Size(40, 40));
    aLevelUp.SetClickHdl(LINK(this, WobBestListDlg, CmdHigherLevel));
    aLevelUp.Show();
    aLevelDown.SetSymbol(SYMBOL_ARROW_DOWN);
    aLevelDown.SetPosSizePixel(Point(170, 60), Size(40, 40));
    aLevelDown.SetClickHdl(LINK(this, WobBestListDlg, CmdLowerLevel));
    aLevelDown.Show();
    aOK.SetPosSizePixel(Point(170, 110), Size(40, 40));
    aOK.Show();

    LoadData();
    nShownLevel = 1;
    ShowScoreData();
}

WobBestListDlg::~WobBestListDlg() = default;

short WobBestListDlg::Execute()
{
    // NewScore changes the table without touching the controls, so the texts are refilled at each
    // opening.
    nShownLevel = 1;
    ShowScoreData();
    return ModalDialog::Execute();
}

void WobBestListDlg::EmptyHighFile()
{
    for (auto& rLevel : aTable)
        for (ScoreEntry& r : rLevel)
            r = ScoreEntry();
    SaveScoreData();
}

void WobBestListDlg::LoadData()
{
    QelFileStream aFile(String(FILE_NAME), 5);
    if (!aFile.IsOpen() || aFile.GetError())
    {
        EmptyHighFile();
        return;
    }
    // A short file leaves the entries it does not reach empty.
    for (int nRecord = 0; nRecord < 15; ++nRecord)
    {
        uint8_t aRecord[RECORD_SIZE];
        if (aFile.Read(aRecord, RECORD_SIZE) != RECORD_SIZE)
            break;
        ScoreEntry& r = aTable[nRecord / 5][nRecord % 5];
        r.score = ParseScoreField(aRecord);
        // What follows the name's end in a damaged record is not carried into the next write.
        std::memset(r.name, 0, sizeof(r.name));
        std::memcpy(r.name, aRecord + 4, strnlen(reinterpret_cast<const char*>(aRecord + 4), 8));
    }
    aFile.Close();
}

void WobBestListDlg::SaveScoreData()
{
    // The whole table replaces the old file, never written into it: a failed write keeps the
    // old table, and a damaged file of another length is gone at the next entry.
    QelReplaceStream aFile((String(FILE_NAME)));
    if (!aFile.IsOpen())
        return;
    for (int nRecord = 0; nRecord < 15; ++nRecord)
    {
        const ScoreEntry& r = aTable[nRecord / 5][nRecord % 5];
        uint8_t aRecord[RECORD_SIZE];
        FormatScoreField(r.score, aRecord);
        std::memcpy(aRecord + 4, r.name, 9);
        aFile.Write(aRecord, RECORD_SIZE);
    }
    aFile.Commit();
}

// Ranks nPoints among the five of its level. Levels outside 1 to 3 are ignored, and the name is
// asked for only when the score gets a place.
void WobBestListDlg::NewScore(uint8_t nLevel, uint32_t nPoints)
{
    if (nLevel == 0 || nLevel > 3)
        return;
    ScoreEntry* pLevel = aTable[nLevel - 1];
    int nPos = 0;
    // An equal score keeps its rank and the new one goes below it. Empty rows hold 0, so a result
    // of 0 never gets in.
    while (nPos < 5 && pLevel[nPos].score >= nPoints)
        ++nPos;
    if (nPos == 5)
        return;
    // Moves from the bottom up so that no row is overwritten before it is copied; the old fifth
    // place drops out.
    for (int i = 4; i > nPos; --i)
        pLevel[i] = pLevel[i - 1];
    pLevel[nPos].score = nPoints;
    pLevel[nPos].name[0] = 0;
    aInput.Execute();
    const char* pName = aInput.GetInput();
    const size_t nLen = strnlen(pName, 8);
    std::memcpy(pLevel[nPos].name, pName, nLen);
    pLevel[nPos].name[nLen] = 0;
    SaveScoreData();
}

void WobBestListDlg::ShowScoreData()
{
    char aBuf[32];
    std::snprintf(aBuf, sizeof(aBuf), "Level:%2d", int(nShownLevel));
    aLevelText.SetText(String(aBuf));
    for (int i = 0; i < 5; ++i)
    {
        const ScoreEntry& r = aTable[nShownLevel - 1][i];
        std::snprintf(aBuf, sizeof(aBuf), "%2d.%s", i + 1, ShownName(r.name).c_str());
        aNames[i].SetText(String(aBuf));
        std::snprintf(aBuf, sizeof(aBuf), "%3u", r.score);
        aScores[i].SetText(String(aBuf));
    }
}

IMPLEMENT_LINK(WobBestListDlg, CmdHigherLevel, ImageButton*, /*pButton*/)
{
    // The level stays within 1 to 3, since ShowScoreData uses it minus one as a table index.
    if (nShownLevel < 3)
    {
        ++nShownLevel;
        ShowScoreData();
    }
    return 0;
}

IMPLEMENT_LINK(WobBestListDlg, CmdLowerLevel, ImageButton*, /*pButton*/)
{
    if (nShownLevel > 1)
    {
        --nShownLevel;
        ShowScoreData();
    }
    return 0;
}
