// Blocks filled the way the linguistic services fill them, for the engine's own tests.
#ifndef LEXA_TESTS_LEXA_TEST_UTIL_HXX
#define LEXA_TESTS_LEXA_TEST_UTIL_HXX

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <lexa/lexa.hxx>

// A language block opened on a data folder; closed again when it goes.
struct TestLanguage
{
    // The block is zeroed before the fields are filled, so whatever isn't set here starts as 0.
    // ICspl then opens the language and its answer is kept in nOpenResult. Nothing here stops on a
    // failed open, so a test has to look at nOpenResult before it uses the other methods.
    TestLanguage(const std::string& rFolder, const char* pSplFile, const char* pHypFile, uint8_t nLanguage,
                 uint32_t nDialect)
        : pBlock(new LangBlock)
    {
        std::memset(pBlock.get(), 0, sizeof(LangBlock));
        LangBlock& r = *pBlock;
        r.nCommand = LEXA_CMD_OPEN;
        r.nFullMode = 1;
        r.nOpened = 1;
        r.nLanguage = nLanguage;
        r.nDialect = r.nDialect2 = nDialect;
        r.nCacheSize = 0x4000;
        // The block keeps a pointer into this object, so the object has to stay where it is. It
        // can't be copied, because pBlock is a unique_ptr.
        r.pActiveDics = aActive;
        // The slash is added here, so rFolder comes without one. Copying at most size - 1 bytes
        // into zeroed fields leaves a final 0; a longer name is cut.
        std::strncpy(r.aSplFolder, (rFolder + "/").c_str(), sizeof(r.aSplFolder) - 1);
        std::strncpy(r.aHypFolder, (rFolder + "/").c_str(), sizeof(r.aHypFolder) - 1);
        std::strncpy(r.aSplFile, pSplFile, sizeof(r.aSplFile) - 1);
        std::strncpy(r.aHypFile, pHypFile, sizeof(r.aHypFile) - 1);
        char aEmpty[1] = {0};
        nOpenResult = ICspl(aEmpty, pBlock.get());
    }
    // Close is sent whatever nOpenResult says. The members still exist while this body runs, so
    // pActiveDics points at a live array during the call.
    ~TestLanguage()
    {
        pBlock->nCommand = LEXA_CMD_CLOSE;
        char aEmpty[1] = {0};
        ICspl(aEmpty, pBlock.get());
    }

    uint16_t Verify(const std::string& rWord)
    {
        // All commands share one block, so each method sets the fields it depends on: Hyphenate
        // leaves nFullMode at 1, and here it has to be 0 again.
        pBlock->nCommand = LEXA_CMD_VERIFY;
        pBlock->nFullMode = 0;
        pBlock->bHasFullStop = rWord.find('.') != std::string::npos;
        pBlock->cMarkFF = 0xFF;
        // ICspl takes writable text, so it gets a copy and the caller's word can't change.
        std::string aText = rWord;
        return ICspl(aText.data(), pBlock.get());
    }
    std::vector<std::string> Alternatives()
    {
        // No word is passed, so the answer rests on what earlier calls left in the block. Any
        // result but LEXA_DONE gives an empty list.
        pBlock->nCommand = LEXA_CMD_ALTERNATIVES;
        char aEmpty[1] = {0};
        std::vector<std::string> aOut;
        if (ICspl(aEmpty, pBlock.get()) != LEXA_DONE)
            return aOut;
        // The texts lie one after another in aAltText, each ended by a 0, and aAltOffset says
        // where each begins. The limit of 20 holds whatever count the block reports.
        for (uint16_t i = 0; i < pBlock->nAlternatives && i < 20; ++i)
            aOut.emplace_back(pBlock->aAltText + pBlock->aAltOffset[i]);
        return aOut;
    }
    uint16_t Hyphenate(const std::string& rWord)
    {
        pBlock->nCommand = LEXA_CMD_HYPHENATE;
        pBlock->nFullMode = 1;
        std::string aText = rWord;
        return ICspl(aText.data(), pBlock.get());
    }
    // The allowed break indices of a map, ascending.
    static std::vector<int> Breaks(const uint32_t* pMap)
    {
        // Index 0 is the highest bit of the first word. Index 33 is in pMap[1], at 0x80000000 >> 1
        // = 0x40000000. pMap must therefore hold two words.
        std::vector<int> aOut;
        for (int i = 0; i < 64; ++i)
            if (pMap[i / 32] & (0x80000000u >> (i % 32)))
                aOut.push_back(i);
        return aOut;
    }

    std::unique_ptr<LangBlock> pBlock;
    UserListBlock*             aActive[20] = {};
    uint16_t                   nOpenResult = 0;
};

// A user list created in the engine; discarded when it goes.
struct TestUserList
{
    // As with the language block, zeroing comes first. The mark character cHyphMark isn't set
    // here; Add, Delete and List take it from the block after the create call.
    TestUserList() : pBlock(new UserListBlock)
    {
        std::memset(pBlock.get(), 0, sizeof(UserListBlock));
        pBlock->nCommand = LEXA_USR_CREATE;
        pBlock->nSize1 = pBlock->nSize2 = LEXA_USR_SIZE_VALUE;
        pBlock->nInit = LEXA_USR_INIT_VALUE;
        char aEmpty[1] = {0};
        nCreateResult = IPusr(aEmpty, 0, 0, pBlock.get());
    }
    ~TestUserList()
    {
        pBlock->nCommand = LEXA_USR_DISCARD;
        char aEmpty[1] = {0};
        IPusr(aEmpty, 0, 0, pBlock.get());
    }
    // Adds a word that may hold hyphen marks, as the services do.
    uint16_t Add(const std::string& rWord, bool bNegative = false, uint8_t nLanguage = 0)
    {
        // IPstrip takes the marks out of the copy and records them in the block, where IPusr finds
        // them with the word. The string doesn't notice that its text got shorter, hence the
        // resize: "ab=c" becomes "abc" and its size goes from 4 to 3, which is the length passed
        // on.
        std::string aText = rWord;
        IPstrip(aText.data(), &pBlock->aMarks, pBlock->cHyphMark);
        aText.resize(std::strlen(aText.c_str()));
        pBlock->nCommand = LEXA_USR_ADD;
        // Set on each call, since a listing writes this field too.
        pBlock->nNegative = bNegative ? 1 : 0;
        return IPusr(aText.data(), static_cast<int16_t>(aText.size()), nLanguage, pBlock.get());
    }
    uint16_t Delete(const std::string& rWord)
    {
        // Marks are stripped here as well, so a word can be deleted in the same spelling it was
        // added with.
        std::string aText = rWord;
        IPstrip(aText.data(), &pBlock->aMarks, pBlock->cHyphMark);
        aText.resize(std::strlen(aText.c_str()));
        pBlock->nCommand = LEXA_USR_DELETE;
        return IPusr(aText.data(), static_cast<int16_t>(aText.size()), 0, pBlock.get());
    }
    // Every word with its marks put back, as a save writes them.
    std::vector<std::string> List()
    {
        std::vector<std::string> aOut;
        char aEmpty[1] = {0};
        pBlock->nListA = LEXA_USR_LIST_VALUE_A;
        pBlock->nListB = LEXA_USR_LIST_VALUE_B;
        pBlock->nListCopy = pBlock->nListValue;
        pBlock->nCommand = LEXA_USR_START_LIST;
        if (IPusr(aEmpty, 0, 0, pBlock.get()) != LEXA_USR_OK)
            return aOut;
        // The command stays in the block, so setting it once serves the whole loop. Each call
        // delivers one word, and the first answer other than LEXA_USR_OK ends the listing.
        pBlock->nCommand = LEXA_USR_NEXT_WORD;
        while (IPusr(aEmpty, 0, 0, pBlock.get()) == LEXA_USR_OK)
        {
            // The marks go into a copy, which leaves the block's own aWord as the engine wrote it.
            char aWord[sizeof(UserListBlock::aWord)];
            std::memcpy(aWord, pBlock->aWord, sizeof(aWord));
            if (pBlock->aMarks.nCount)
                IPinsert(aWord, &pBlock->aMarks, pBlock->cHyphMark);
            aOut.emplace_back(aWord);
        }
        pBlock->nCommand = LEXA_USR_END_LIST;
        IPusr(aEmpty, 0, 0, pBlock.get());
        return aOut;
    }

    std::unique_ptr<UserListBlock> pBlock;
    uint16_t                       nCreateResult = 0;
};

#endif
