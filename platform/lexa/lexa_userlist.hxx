// One user word list of the engine, the state behind a UserListBlock (IPusr).
#ifndef LEXA_LEXA_USERLIST_HXX
#define LEXA_LEXA_USERLIST_HXX

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lexa.hxx"

class LexaUserList
{
public:
    struct Word
    {
        std::string           aText;      // engine text without hyphen marks
        std::vector<uint16_t> aMarks;     // positions of its hyphen marks
        uint8_t               nLanguage;  // engine language, 0 for every language
        bool                  bNegative;
    };

    // The hyphen mark character the engine sets in every list it creates.
    static constexpr char HYPH_MARK = '=';

    // Runs the block's command.
    static uint16_t Command(char* pWord, int16_t nLen, uint8_t nLanguage, UserListBlock* pBlock);
    // The list behind a block, or null when the block holds no live list.
    static const LexaUserList* FromBlock(const UserListBlock* pBlock);

    // The entry for a word as it may appear in running text: as listed, with a capital first
    // letter, or all in capitals. Entries of another language than nLanguage do not count.
    const Word* Find(std::string_view aWord, uint8_t nLanguage) const;

private:
    uint16_t Add(std::string_view aWord, uint8_t nLanguage, UserListBlock& rBlock);
    uint16_t Delete(std::string_view aWord, UserListBlock& rBlock);
    uint16_t Next(UserListBlock& rBlock);
    const Word* FindExact(const std::string& rWord, uint8_t nLanguage) const;

    std::vector<Word>                       m_aWords;     // in the order they were added
    std::unordered_map<std::string, size_t> m_aIndex;     // text -> position in m_aWords
    size_t                                  m_nCursor = 0;
    bool                                    m_bListing = false;
};

#endif
