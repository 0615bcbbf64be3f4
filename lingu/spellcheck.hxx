// Checks single words: strips marks, asks the cache and the engine, applies the caller's
// options and lists, and collects suggestions for a wrong word.
#ifndef LINGU_SPELLCHECK_HXX
#define LINGU_SPELLCHECK_HXX

#include <lingu/hyphenator.hxx>

#include <arrays/qelarray.hxx>

#include <cstdint>

// SpellWord and SpellQuick answers
constexpr uint16_t SPELL_OK = 0;
constexpr uint16_t SPELL_CHANGE_ALL = 1;
constexpr uint16_t SPELL_WRONG = 2;

// Options
constexpr uint16_t SPELL_OPT_DIGITS = 0x01;
constexpr uint16_t SPELL_OPT_CAPITALS = 0x02;
constexpr uint16_t SPELL_OPT_STRICT = 0x04;

// States
constexpr uint16_t SPELL_STATE_NONE = 0;
constexpr uint16_t SPELL_STATE_FLAGGED = 1;
constexpr uint16_t SPELL_STATE_WRONG = 2;
constexpr uint16_t SPELL_STATE_SINGLE = 3;

constexpr uint16_t SPELL_MAX_CORE = 63;

class IgnAllItem : public QelStrings
{
public:
    IgnAllItem() : QelStrings(1, 1) {}
    ~IgnAllItem() { DeleteAndDestroy(0, Count()); }
    bool IsContained(const String& rWord) const;
};

class ChgAllItem
{
public:
    ChgAllItem();
    ~ChgAllItem();
    void Add(const String& rWord, const String& rReplacement, uint16_t nLanguage);
    bool IsContained(const String& rWord);

    QelStrings aWords;
    QelStrings aReplacements;
    QelUShorts aLanguages;
    uint16_t nFoundPos = 0;
};

String CustomStrip(const String& rWord, String& rLeading, String& rTrailing);

class SpellCheck : public Hyphenator
{
public:
    SpellCheck(const DirEntry& rDataFolder, const DirEntry& rDicFolder);
    ~SpellCheck() override;

    uint16_t SpellWord(const String& rWord, unsigned char bStrip);
    uint16_t SpellQuick(const String& rWord, unsigned char bStrip);
    void TransformList();
    void SetSpellCache(unsigned char bOn) { pImpl->bCacheOn = bOn ? 1 : 0; }
    bool IsSpellCache() const { return pImpl->bCacheOn != 0; }
    static void AddUserExtension(String& rName, unsigned char);

    IgnAllItem aIgnAll;
    ChgAllItem aChgAll;
    QelStrings aSuggestions;
    String aCore;
    String aTrailing;
    String aLeading;
    uint16_t nOptions = 0;
    uint16_t nState = 0;

private:
    uint16_t Spell(const String& rWord, unsigned char bStrip, bool bQuick);
    // The options and the two lists: SPELL_OK or SPELL_CHANGE_ALL when they decide, else
    // 0xFFFF.
    uint16_t ApplyOptionsAndLists(const String& rCore);
    // The word to verify, with the leading and trailing marks split off when asked to: the
    // caller's word itself, or what stripping left of it, kept in aStripped.
    const String& TakeWord(const String& rWord, unsigned char bStrip);

    String aStripped;
};

#endif
