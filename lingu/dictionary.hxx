// User dictionaries: word lists kept in files of the dictionary folder and handed to the
// engine as user word lists.
#ifndef LINGU_DICTIONARY_HXX
#define LINGU_DICTIONARY_HXX

#include <arrays/qelarray.hxx>
#include <lexa/lexa.hxx>
#include <tulk/fsys.hxx>
#include <tulk/string.hxx>

#include <cstdint>

class LinguBaseImpl;
class QelStream;

// Files hold records of a 16-bit length and that many bytes; ".dic" files start with a
// header record of this magic, the language and the negative flag.
constexpr const char* DIC_MAGIC = "WBTXG2";
constexpr uint16_t DIC_MAGIC_LEN = 6;
constexpr uint16_t DIC_MAX_FIRST_RECORD = 64;
constexpr uint16_t DIC_MAX_WORD_RECORD = 200;
constexpr uint16_t DIC_HEADER_NO_LANGUAGE = 0x0400;

constexpr uint8_t DIC_FLAG_NEGATIVE = 0x01;
constexpr uint8_t DIC_FLAG_MODIFIED = 0x02;
constexpr uint8_t DICELEM_FLAG_NEGATIVE = 0x01;
constexpr uint8_t DICELEM_FLAG_ACTIVE = 0x02;

class DictionaryImpl
{
public:
    DictionaryImpl();
    ~DictionaryImpl();
    DictionaryImpl(const DictionaryImpl&) = delete;
    DictionaryImpl& operator=(const DictionaryImpl&) = delete;

    UserListBlock* pBlock;
};

// What a dictionary file's header record says.
struct DicHeader
{
    uint16_t nLanguage;
    uint8_t nNegative;
};

// Reads the header record of a ".dic" file: true when the first record is the magic, and
// then the language (0x0400 read as no language) and the negative flag are filled.
bool ReadDicHeader(QelStream& rStream, DicHeader& rHeader);

class Dictionary
{
public:
    Dictionary(const DirEntry& rPath, uint8_t nNegative, uint16_t nLanguage, LinguBaseImpl* pBase);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    bool ReadDictionary();
    bool SaveDictionary();
    bool AddWord(const String& rWord, unsigned char bConvert);
    bool DelWord(const String& rWord);
    bool OpenRead();
    String GetNextWord();
    bool CloseRead();

    UserListBlock* GetBlock() const { return pImpl->pBlock; }
    const DirEntry& GetPath() const { return aPath; }
    uint16_t GetLanguage() const { return nLanguage; }
    void SetLanguage(uint16_t nLang);
    uint16_t GetHMLanguageCode() const { return nHMLanguage; }
    uint16_t GetLastResult() const { return nLastResult; }
    uint16_t GetError() const { return nError; }
    bool IsNegative() const { return (nFlags & DIC_FLAG_NEGATIVE) != 0; }
    bool IsModified() const { return (nFlags & DIC_FLAG_MODIFIED) != 0; }
    // The file holds more words than the engine takes: the rest were left out (and the file
    // is kept as it is).
    bool IsOverfull() const { return bOverfull; }

private:
    uint16_t CallUsr(const char* pWord, int16_t nLen, uint8_t nLang);
    bool StartListing();
    // The listed word with its hyphen marks put back, engine characters; empty on overflow.
    bool TakeListedWord(char* pOut, size_t nOutSize);
    bool AddText(char* pText, size_t nLen);
    // A word too long for a record: an engine failure for a bad word, as the engine gives.
    bool RefuseWord();

    DirEntry aPath;
    DictionaryImpl* pImpl;
    LinguBaseImpl* pBase;
    uint16_t nLanguage;
    uint16_t nHMLanguage;
    uint16_t nLastResult;
    uint16_t nError;
    uint8_t nFlags;
    // A file that held words but could not be read whole is never written over.
    bool bKeepFile = false;
    bool bOverfull = false;
};

class DicListElem
{
public:
    DicListElem(const String& rName, uint16_t nLanguage, uint8_t nNegative, uint8_t nActive,
                Dictionary* pDic);
    ~DicListElem();
    DicListElem(const DicListElem&) = delete;
    DicListElem& operator=(const DicListElem&) = delete;

    bool IsNegative() const { return (nFlags & DICELEM_FLAG_NEGATIVE) != 0; }
    bool IsActive() const { return (nFlags & DICELEM_FLAG_ACTIVE) != 0; }
    void SetActive(bool bOn);

    String aName;
    Dictionary* pDic;
    uint16_t nLanguage;
    uint8_t nFlags;
};

// The known user dictionaries; owns its elements.
class DicLst : public QelPtrarr
{
public:
    DicLst() : QelPtrarr(10, 10) {}
    ~DicLst() { DeleteAndDestroy(0, Count()); }
    DicListElem* GetElem(uint16_t nPos) const
    {
        return nPos < Count() ? static_cast<DicListElem*>(GetObject(nPos)) : nullptr;
    }
    void DeleteAndDestroy(uint16_t nPos, uint16_t nLen = 1);
};

#endif
