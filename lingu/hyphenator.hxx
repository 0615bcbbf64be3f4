// Where a single word may be broken at the end of a line.
#ifndef LINGU_HYPHENATOR_HXX
#define LINGU_HYPHENATOR_HXX

#include <lingu/lingubase.hxx>

#include <cstdint>

// The character put at every allowed break of an expanded word; initially '='.
extern "C" char TX_SOFT_HYPHEN;

constexpr uint16_t HYPH_NO_BREAK = 0xFFFF;
constexpr uint16_t HYPH_MAX_WORD = 63;

constexpr uint8_t HYPH_FLAG_CALLER = 0x01;
constexpr uint8_t HYPH_FLAG_ALTERNATIVE = 0x02;
constexpr uint8_t HYPH_FLAG_CONSTRUCTED = 0x08;

struct HyphData
{
    String aWord;
    uint16_t nMinTrail = 0;
    uint16_t nDefTrail = 2;
    uint16_t nMinLead = 2;
    uint16_t nPos = 0;
    uint16_t nAltPos = 0;
    uint8_t nFlags = HYPH_FLAG_CONSTRUCTED;
};

// Walks a break map (bit 31 of the first word is index 0) and answers the last allowed
// index; with a word given, inserts TX_SOFT_HYPHEN at every allowed point.
uint16_t GetIdx(const uint32_t* pMap, uint16_t nInsertStart, uint16_t nLen, uint16_t nMinLead,
                uint16_t nMinTrail, String* pWord);

class Hyphenator : public LinguBase
{
public:
    Hyphenator(const DirEntry& rDataFolder, const DirEntry& rDicFolder);
    ~Hyphenator() override;

    uint16_t HyphenateWord(const String& rWord, uint16_t nMinTrail);
    String GetExpHyphenatedWord();
    String GetAlternativeWord();
    String GetExpAlternativeWord();
    bool IsAlternativeSpellingAtIndex();
    void PushHyphData();
    void PopHyphData();
    bool IsHyphAvailable(uint16_t nLanguage);

    HyphData& GetHyphData() { return *pCurrent; }
    uint16_t GetSavedCount() const { return nSaved; }

private:
    // The block's alternative spelling, engine characters, always terminated.
    String GetRawAlternative() const;

    HyphData* pSaved = nullptr;
    HyphData* pCurrent;
    uint16_t nSaved = 0;
};

#endif
