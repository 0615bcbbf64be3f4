/*
 * Declares the high-score dialog and the row type of its table. The table in memory is the source
 * for both the file and the text controls, so a change to it needs SaveScoreData and ShowScoreData
 * to reach them. Levels count from 1 in the interface and from 0 in the array.
 */
#ifndef GAME_WOBBEST_HXX
#define GAME_WOBBEST_HXX

#include <cstdint>
#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/fixed.hxx>
#include <tulk/link.hxx>
#include "wobdlg.hxx"

struct ScoreEntry
{
    // Eight characters and the NUL; all nine bytes go to the file as they are.
    char name[9] = {};
    uint32_t score = 0;
};

// The five best scores of each starting level, kept in "HIGH.DAT" in the current folder:
// 15 records of 13 bytes, a 4-byte decimal score field and a 9-byte NUL-terminated name.
class WobBestListDlg : public ModalDialog
{
public:
    explicit WobBestListDlg(Window* pParent);
    ~WobBestListDlg() override;

    short Execute() override;
    void NewScore(uint8_t nLevel, uint32_t nPoints);

    void LoadData();
    void SaveScoreData();
    void EmptyHighFile();
    void ShowScoreData();

    DECLARE_LINK(CmdHigherLevel, ImageButton*);
    DECLARE_LINK(CmdLowerLevel, ImageButton*);

    // Not range-checked: nLevel must be 1 to 3 and nRow 0 to 4.
    const ScoreEntry& GetEntry(int nLevel, int nRow) const { return aTable[nLevel - 1][nRow]; }
    uint8_t GetShownLevel() const { return nShownLevel; }
    String GetNameText(int nRow) const { return aNames[nRow].GetText(); }
    String GetScoreText(int nRow) const { return aScores[nRow].GetText(); }
    String GetLevelText() const { return aLevelText.GetText(); }
    ImageButton& GetHigherButton() { return aLevelUp; }
    ImageButton& GetLowerButton() { return aLevelDown; }
    WobHighInputDlg& GetInputDialog() { return aInput; }

    static constexpr const char* FILE_NAME = "HIGH.DAT";
    static constexpr int RECORD_SIZE = 13;
    // 15 * 13 = 195 bytes, the length to which saving sets the file.
    static constexpr int FILE_SIZE = 15 * RECORD_SIZE;

private:
    FixedText aNames[5];
    FixedText aScores[5];
    FixedText aLevelText;
    ScoreEntry aTable[3][5];
    uint8_t nShownLevel = 1;
    ImageButton aLevelUp;
    ImageButton aLevelDown;
    OKButton aOK;
    WobHighInputDlg aInput;
};

#endif
