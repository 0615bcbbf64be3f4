// The storage behind an RE_syn_hdr: meaning and synonym records and their texts, all owned
// here, with the pointer arrays the caller walks kept in step.
#ifndef LEXA_THES_PARSE_RESULT_HXX
#define LEXA_THES_PARSE_RESULT_HXX

#include <lexa/lexa_thesaurus.hxx>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ThesParseResult
{
public:
    ThesParseResult();

    RE_syn_hdr* GetHeader() { return &maHeader; }
    uint16_t GetCount() const { return maHeader.nMeanings; }

    // Appends a meaning (text in the engine set); false when the result holds all it can.
    bool AddMeaning(const std::string& rText, uint32_t nEntryRef, uint16_t nLocal);
    // Position of the meaning among the meanings of its own entry.
    uint16_t GetLocal(uint16_t nMeaning) const { return maMeanings[nMeaning]->nLocal; }

    // Synonyms are "word" or "word (annotation)"; the annotation is split off.
    void AddSynonyms(uint16_t nMeaning, const std::vector<std::string>& rSynonyms);
    void ClearSynonyms(uint16_t nMeaning);

    void SetFirstMeaning(uint16_t nMeaning) { maHeader.nFirstMeaning = nMeaning; }

private:
    struct Synonym
    {
        RE_syn_rec aRecord{};
        std::string aText;
        std::string aAnnotation;
    };
    struct Meaning
    {
        RE_mng_rec aRecord{};
        std::string aText;
        uint16_t nLocal = 0;
        std::vector<std::unique_ptr<Synonym>> aSynonyms;
        std::vector<RE_syn_rec*> aPointers;
    };

    RE_syn_hdr maHeader{};
    std::vector<std::unique_ptr<Meaning>> maMeanings;
    std::vector<RE_mng_rec*> maPointers;
};

// Splits a chunk "text|synonym|synonym..." (engine set) into its fields.
std::vector<std::string> SplitChunk(const std::string& rChunk);

#endif
