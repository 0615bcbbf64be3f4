// The base of the linguistic services: the folders, the user dictionaries, the languages
// open in the engine and the error state.
#ifndef LINGU_LINGUBASE_HXX
#define LINGU_LINGUBASE_HXX

#include <lingu/dictionary.hxx>
#include <lingu/hmimpl.hxx>
#include <lingu/spellcache.hxx>

#include <lexa/lexa.hxx>
#include <tulk/fsys.hxx>
#include <tulk/link.hxx>
#include <tulk/string.hxx>

#include <cstdint>

constexpr uint16_t LINGU_LANGUAGE_ROWS = 15;
// The buffer of active user lists: at most 19 lists and the terminating null.
constexpr uint16_t ACTIVE_DIC_SLOTS = 20;
constexpr uint16_t ACTIVE_DIC_MAX = ACTIVE_DIC_SLOTS - 1;

constexpr uint16_t LINGU_CACHE_FULL = 0x4000;
constexpr uint16_t LINGU_CACHE_REDUCED = 0x2000;
constexpr uint16_t LINGU_CACHE_REDUCED_OTHER = 0x1000;

// LinguBase flags
constexpr uint8_t LINGU_DICS_HANDED_OVER = 0x01;
constexpr uint8_t LINGU_REDUCED_CACHES = 0x02;
constexpr uint8_t LINGU_OTHER_CACHE_GIVEN = 0x04;
constexpr uint8_t LINGU_WORD_ADDED = 0x08;
constexpr uint8_t LINGU_DIC_SETTINGS_CHANGED = 0x10;

class LinguBaseImpl
{
public:
    LinguBaseImpl();
    ~LinguBaseImpl();
    LinguBaseImpl(const LinguBaseImpl&) = delete;
    LinguBaseImpl& operator=(const LinguBaseImpl&) = delete;

    void FlushCache();
    void PutWord(const String& rWord, uint16_t nLanguage);
    bool CheckWord(const String& rWord, uint16_t nLanguage);
    uint16_t InitAppSession();
    void NewHMImpl();
    // The binding for an engine call: made on first need and loaded (or tried again) when
    // the engine is not loaded yet. Each entry may still be missing.
    HMImpl* GetHM();

    void* pSavedHead = nullptr;
    SpellCache* pCache;
    UserListBlock** ppActiveDics;
    LangBlock* aLangBlocks[LINGU_LANGUAGE_ROWS] = {};
    void* pAppBlock = nullptr;
    HMImpl* pHM = nullptr;
    uint16_t nCurrentRow = 0;
    uint8_t bCacheOn = 1;
};

class LinguBase
{
public:
    LinguBase(const DirEntry& rDataFolder, const DirEntry& rDicFolder);
    virtual ~LinguBase();
    LinguBase(const LinguBase&) = delete;
    LinguBase& operator=(const LinguBase&) = delete;

    bool NewLanguage(uint16_t nLanguage);
    bool SetActualLanguage(uint16_t nLanguage);
    bool DelLanguage(uint16_t nLanguage);
    bool _DelLanguage(uint16_t nRow);
    void FlushAllLanguages();

    bool SetLangError(uint16_t nLanguage);
    bool HasError() const { return nLastResult == HM_FAILURE; }
    void ResetError();
    Link ChgErrorLink(const Link& rLink);

    bool LoadDll();
    uint16_t InitAppSession();
    void* GetAppIO() const { return pImpl->pAppBlock; }

    void InitializeDics();
    void AddHMBuffer(Dictionary* pDic);
    void ReorganizeHMBuffer();
    void TurnDicOff(unsigned char bOff);

    // User dictionaries by list position.
    void ScanDics();
    void SaveDics();
    uint16_t NewDic(const String& rName, uint16_t nLanguage, unsigned char bNegative);
    FSysError KillDic(uint16_t nPos);
    void SetActiveDic(uint16_t nPos);
    void RemoveDic(uint16_t nPos);
    bool AddWord(uint16_t nPos, const String& rWord);
    bool DelWord(uint16_t nPos, const String& rWord);
    void SetDicLanguage(uint16_t nPos, uint16_t nLanguage);
    bool OpenRead(uint16_t nPos);
    String GetNextWord(uint16_t nPos);
    bool CloseRead(uint16_t nPos);
    void OpenDic(DicListElem* pElem);

    LinguBaseImpl* GetImpl() const { return pImpl; }
    const DirEntry& GetDataFolder() const { return aDataFolder; }
    const DirEntry& GetDicFolder() const { return aDicFolder; }
    DicLst& GetDicList() { return aDicList; }
    uint16_t GetActualLanguage() const { return nActualLanguage; }
    uint16_t GetSystemLanguage() const { return nSystemLanguage; }
    uint16_t GetLastResult() const { return nLastResult; }
    void SetLastResult(uint16_t nResult) { nLastResult = nResult; }
    uint16_t GetEngineError() const { return nEngineError; }
    void SetEngineError(uint16_t nError) { nEngineError = nError; }
    uint16_t GetActiveCount() const { return nActiveCount; }
    uint8_t GetFlags() const { return nFlags; }
    // The current LangBlock, or null while its language is not open.
    LangBlock* GetCurrentBlock() const { return pImpl->aLangBlocks[pImpl->nCurrentRow]; }

protected:
    LinguBaseImpl* pImpl;
    DirEntry aDicFolder;
    DirEntry aDataFolder;
    uint16_t nLastResult = 0;
    uint16_t nEngineError = 0;
    DicLst aDicList;
    Link aErrorLink;
    uint16_t nActualLanguage = LINGU_NO_LANGUAGE;
    uint16_t nSystemLanguage;
    uint16_t nActiveCount = 0;
    uint16_t nLastReported = 0;
    uint8_t nFlags = 0;

private:
    // NewLanguage for a language that has no block yet, in row nRow of the table.
    bool OpenLanguage(uint16_t nLanguage, uint16_t nRow);
    // A name from the caller that stays inside the dictionary folder: a plain file name.
    static bool IsPlainName(const String& rName);
};

#endif
