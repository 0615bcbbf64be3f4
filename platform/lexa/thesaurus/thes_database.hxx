// One open thesaurus of the engine: a MyThes index and data file, and optionally a hunspell
// dictionary whose stems lead from an inflected word to its headword.
#ifndef LEXA_THES_DATABASE_HXX
#define LEXA_THES_DATABASE_HXX

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MyThes;
struct Hunhandle;
struct ThesManifest;

// Texts here are Latin-1.
struct ThesHeadword
{
    uint32_t nEntryRef;
    std::string aText;
};

struct ThesMeaning
{
    std::string aText;                   // part of speech and the leading synonym
    std::vector<std::string> aSynonyms;  // "word" or "word (annotation)"
};

class ThesDatabase
{
public:
    // Null when the manifest's files can't be opened.
    static std::unique_ptr<ThesDatabase> Open(const ThesManifest& rManifest);
    ~ThesDatabase();

    ThesDatabase(const ThesDatabase&) = delete;
    ThesDatabase& operator=(const ThesDatabase&) = delete;

    // The headwords for a word: the word itself, then (with bStems) its stems, each once and
    // only when the thesaurus has it.
    // rExact tells whether the word itself is among them.
    std::vector<ThesHeadword> FindHeadwords(const std::string& rWord, bool bStems, bool& rExact);

    // The meanings of an entry reference; false for a reference this database never gave.
    bool GetMeanings(uint32_t nEntryRef, std::vector<ThesMeaning>& rMeanings);

private:
    ThesDatabase() = default;
    uint32_t Intern(const std::string& rKey);
    int LookUpKey(const std::string& rKey, std::vector<ThesMeaning>* pMeanings);

    MyThes* mpThes = nullptr;
    Hunhandle* mpStems = nullptr;
    bool mbThesUtf8 = true;
    bool mbStemsUtf8 = true;
    int mnDataLines = 0;              // of the data file: a bound for an entry's meanings
    std::vector<std::string> maKeys;  // dictionary encoding, index = reference - 1
    std::unordered_map<std::string, uint32_t> maRefs;
};

#endif
