// Look-ups in the engine's thesaurus for one language: the headwords matching a word, the
// meanings of the current headword and the synonyms of the current meaning.
#ifndef LINGU_THESAURUS_HXX
#define LINGU_THESAURUS_HXX

#include <arrays/qelarray.hxx>
#include <lexa/lexa.hxx>
#include <tulk/fsys.hxx>
#include <tulk/string.hxx>

#include <cstdint>

class HMImpl;
class LinguBase;

// Error values beside the engine's own error numbers.
constexpr uint16_t THES_ERR_NOBLOCK = 0xFFFF;     // the engine refused to allocate a block
constexpr uint16_t THES_ERR_NOLANGUAGE = 0xFFFE;  // the language has no row in the table
constexpr uint16_t THES_NO_MEANING = 0xFFFF;

// The shared conversion buffer: at most this many characters and a terminating zero.
constexpr uint16_t THES_BUFFER_SIZE = 200;

// Copies at most 199 characters of rText into the buffer shared by all thesauri and converts
// them there (direction 1 application to engine, 0 back). Valid until the next conversion.
char* ConvertToThesBuffer(const String& rText, uint16_t nDirection, HMImpl* pBinding);

// The engine blocks of one thesaurus. Their release in the engine is the thesaurus's work.
class REImpl
{
public:
    REImpl() = default;
    ~REImpl() = default;
    REImpl(const REImpl&) = delete;
    REImpl& operator=(const REImpl&) = delete;

    RE_db_hdr* pDb = nullptr;
    RE_entry_hdr* pEntry = nullptr;
    RE_entlst_hdr* pEntLst = nullptr;
    RE_parse_hdr* pParser = nullptr;
};

class Thesaurus
{
public:
    explicit Thesaurus(LinguBase* pBase);
    ~Thesaurus();
    Thesaurus(const Thesaurus&) = delete;
    Thesaurus& operator=(const Thesaurus&) = delete;

    void OpenDB(uint16_t nLanguage);
    void TermDB();
    void SetLanguage(uint16_t nLanguage);
    bool HasError() const { return nResult == RE_RESULT_FAIL; }

    bool LookUp(const String& rWord);
    void EndLookUp();
    void SetEntry(uint16_t nEntry);
    void SetMeaning(uint16_t nMeaning);

    // The steps of a look-up.
    void InitEntryList(const String& rWord);
    void TermEntryList();
    void Parse();
    void TermParser();
    bool OpenParser();
    void PrepareType1();
    void PrepareType2();
    void ParseMngs(uint16_t nMeaning);
    void CreaMeaningLst(RE_syn_hdr* pHeader);
    void CreaSynonymLst(RE_syn_hdr* pHeader, uint16_t nMeaning);

    const QelStrings& GetEntries() const { return aEntries; }
    const QelStrings& GetMeanings() const { return aMeanings; }
    const QelStrings& GetSynonyms() const { return aSynonyms; }
    const String& GetCore() const { return aCore; }
    const String& GetLeading() const { return aLeading; }
    const String& GetTrailing() const { return aTrailing; }
    uint16_t GetResult() const { return nResult; }
    uint16_t GetError() const { return nError; }
    uint16_t GetListStatus() const { return nListStatus; }
    uint16_t GetParsedMeaning() const { return nParsedMeaning; }
    uint16_t GetCurrentEntry() const { return nCurrentEntry; }
    uint16_t GetCurrentMeaning() const { return nCurrentMeaning; }
    uint16_t GetLanguage() const { return nLanguage; }
    const REImpl& GetBlocks() const { return *pRE; }

    // English and Finnish come with an overview of all meanings; every other language gives
    // all synonyms of an entry at once.
    static bool UsesOverview(uint16_t nLanguage);

private:
    HMImpl* GetHM() const;
    RE_syn_hdr* GetParseResult() const;
    uint16_t GetHeadwordCount() const;
    // Feeds the rest of the entry's chunks to the parser entry until the last one.
    void ReadChunks(RE_BlockEntry fnParser, int16_t nRequest);

    DirEntry aDataFolder;
    QelStrings aEntries;
    QelStrings aMeanings;
    QelStrings aSynonyms;
    String aCore;
    String aLeading;
    String aTrailing;
    LinguBase* pBase;
    REImpl* pRE;
    uint16_t nResult = 0;
    uint16_t nError = 0;
    uint16_t nListStatus = 0;
    uint16_t nParsedMeaning = THES_NO_MEANING;
    uint16_t nCurrentEntry = 0;
    uint16_t nCurrentMeaning = 0;
    uint16_t nLanguage;
};

#endif
