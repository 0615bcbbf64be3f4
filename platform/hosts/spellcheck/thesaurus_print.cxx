/*
 * Looks one word up and prints its meanings as UTF-8 lines, converting the thesaurus's Latin-1
 * texts on the way out. PrintThesaurus runs the look-up, then makes either a single pass over an
 * overview of meanings or one pass for each entry. Both paths share PrintMeanings, whose output
 * depends on the entry and meaning currently selected in the Thesaurus.
 */
#include "thesaurus_print.hxx"
#include "textcodec.hxx"

#include <lingu/lingubase.hxx>
#include <lingu/thesaurus.hxx>

#include <cstdio>
#include <string>

namespace
{
std::string Join(const QelStrings& rList)
{
    std::string aText;
    for (uint16_t i = 0; i < rList.Count(); ++i)
    {
        if (i)
            aText += ", ";
        aText += Latin1ToUtf8(rList[i]->GetStr());
    }
    return aText;
}

// The overview of all meanings spans every entry: each meaning names the entry it belongs to.
std::string EntryOfMeaning(const Thesaurus& rThes, uint16_t nMeaning)
{
    const REImpl& rBlocks = rThes.GetBlocks();
    // Without parser results, or past their last meaning, the name stays empty; the line is still
    // printed, with an empty second column.
    if (!rBlocks.pParser || !rBlocks.pParser->pResult || !rBlocks.pEntLst
        || nMeaning >= rBlocks.pParser->pResult->nMeanings)
        return std::string();
    const uint32_t nRef = rBlocks.pParser->pResult->ppMeanings[nMeaning]->nEntryRef;
    // Both lists are taken to run in the same order: a match at pHeadwords[2] answers
    // GetEntries()[2]. The loop ends with the shorter list.
    for (uint16_t i = 0; i < rThes.GetEntries().Count() && int(i) < rBlocks.pEntLst->nHeadwords; ++i)
        if (rBlocks.pEntLst->pHeadwords[i].nEntryRef == nRef)
            return Latin1ToUtf8(rThes.GetEntries()[i]->GetStr());
    return std::string();
}

// One line for each meaning in the thesaurus's lists; pEntry null: the overview names them.
void PrintMeanings(Thesaurus& rThes, const String& rWord, const std::string* pEntry)
{
    for (uint16_t nMeaning = 0; nMeaning < rThes.GetMeanings().Count(); ++nMeaning)
    {
        // Must precede GetSynonyms below, which is read for the selected meaning.
        rThes.SetMeaning(nMeaning);
        const std::string aEntry = pEntry ? *pEntry : EntryOfMeaning(rThes, nMeaning);
        std::printf("%s\t%s\t%s\t%s\n", Latin1ToUtf8(rWord.GetStr()).c_str(), aEntry.c_str(),
                    Latin1ToUtf8(rThes.GetMeanings()[nMeaning]->GetStr()).c_str(),
                    Join(rThes.GetSynonyms()).c_str());
    }
}

int Unusable(const Thesaurus& rThes)
{
    std::fprintf(stderr, "spellcheck: the thesaurus of language 0x%04X can't be used (error %u)\n",
                 rThes.GetLanguage(), rThes.GetError());
    return 2;
}
}

int PrintThesaurus(LinguBase& rBase, const String& rWord)
{
    Thesaurus aThes(&rBase);
    if (aThes.HasError())
        return Unusable(aThes);
    if (!aThes.LookUp(rWord))
    {
        // LookUp answers false for a failure too; the error state separates that (2) from a word
        // not found (1).
        if (aThes.HasError())
            return Unusable(aThes);
        std::printf("%s\t-\n", Latin1ToUtf8(rWord.GetStr()).c_str());
        std::fflush(stdout);
        return 1;
    }
    if (Thesaurus::UsesOverview(aThes.GetLanguage()))
        PrintMeanings(aThes, rWord, nullptr);
    else
    {
        for (uint16_t nEntry = 0; nEntry < aThes.GetEntries().Count(); ++nEntry)
        {
            // Entry 0 is not set here: the loop relies on LookUp having left it selected.
            if (nEntry)
                aThes.SetEntry(nEntry);
            const std::string aEntry = Latin1ToUtf8(aThes.GetEntries()[nEntry]->GetStr());
            PrintMeanings(aThes, rWord, &aEntry);
        }
    }
    aThes.EndLookUp();
    std::fflush(stdout);
    return 0;
}
