// spellcheck: a small outside caller of the linguistic services. Reads words from standard
// input, one a line, and prints what the services say about each of them.
//
//   spellcheck [--lang CODE] [--data DIR] [--dic DIR [--add WORD | --list]]
//              [--hyphenate | --thesaurus]
//
// CODE is a language code (0x0409, 1033) or a tag (en_US, de_DE, ...). Spelling prints
// word<TAB>result<TAB>suggestions (0 correct, 1 change-all, 2 wrong; suggestions joined by
// ", "); --hyphenate prints word<TAB>word with soft hyphens. --dic names the folder of the user
// dictionaries, whose lists then take part; --add puts a word into its user.dic and --list
// prints name<TAB>word for every word of every dictionary there.
//
// Words in and out are UTF-8; a line that is not UTF-8, or holds a character the services
// cannot take, is answered on standard error by its number and the exit status becomes 1.
#include "textcodec.hxx"
#include "thesaurus_print.hxx"

#include <lingu/spellcheck.hxx>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SPELLCHECK_DEFAULT_DATA
// Taken when the build names no folder: "." is the working directory, so without --data the
// language files are looked up relative to where the program is started.
#define SPELLCHECK_DEFAULT_DATA "."
#endif

namespace
{
// AddToUserDic both searches for this name and creates it, so a later --add finds the dictionary
// an earlier one made.
constexpr const char* USER_DIC = "user.dic";

struct Options
{
    uint16_t nLanguage = 0x0409;
    std::string aData = SPELLCHECK_DEFAULT_DATA;
    // Empty stands for "not given", here and in aAdd; main tests emptiness and keeps no separate
    // flags.
    std::string aDic;
    std::string aAdd;
    bool bList = false;
    bool bHyphenate = false;
    bool bThesaurus = false;
};

struct Tag
{
    const char* pTag;
    uint16_t nLanguage;
};

// Matched whole and with case: "en_us" is not found here and then fails as a number too.
const Tag aTags[] = {
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"en_US", 0x0409}, {"en_GB", 0x0809},
    {"fr_FR", 0x040C}, {"it_IT", 0x0410}, {"es_ES", 0x040A}, {"pt_PT", 0x0816},
    {"da_DK", 0x0406}, {"nl_NL", 0x0413}, {"sv_SE", 0x041D}, {"fi_FI", 0x040B},
    {"nb_NO", 0x0414}, {"nn_NO", 0x0814},
};

// Tries the tags first, then a number with base 0, where the prefix picks the radix: "0x0409" and
// "1033" both give 0x0409, while "0409" is read as octal, stops at the 9 and is refused. rLanguage
// is left alone on failure.
bool ParseLanguage(const std::string& rText, uint16_t& rLanguage)
{
    for (const Tag& r : aTags)
        if (rText == r.pTag)
            return rLanguage = r.nLanguage, true;
    char* pEnd = nullptr;
    unsigned long n = std::strtoul(rText.c_str(), &pEnd, 0);
    // strtoul turns an empty text into 0 with nothing left over, so emptiness needs its own test.
    // The range test comes before the cast to 16 bits, which would otherwise turn 0x10409 into
    // 0x0409.
    if (rText.empty() || *pEnd || n > 0xFFFF)
        return false;
    rLanguage = uint16_t(n);
    return true;
}

int Usage(const char* pWhy)
{
    std::fprintf(stderr, "spellcheck: %s\n"
                         "usage: spellcheck [--lang CODE] [--data DIR] [--dic DIR [--add WORD | --list]]\n"
                         "                  [--hyphenate | --thesaurus]\n", pWhy);
    return 2;
}

int Fail(const std::string& rText)
{
    std::fprintf(stderr, "spellcheck: %s\n", rText.c_str());
    return 1;
}

// What stands in the way of saving a dictionary, as far as the file shows it ("" when it
// doesn't: a full disk, a failing write).
std::string WhyNotWritten(const std::string& rPath)
{
    struct stat aStat;
    if (stat(rPath.c_str(), &aStat) == 0 && !S_ISREG(aStat.st_mode))
        return ": not a regular file";
    if (access(rPath.c_str(), F_OK) == 0 && access(rPath.c_str(), W_OK) != 0)
        return ": permission denied";
    return std::string();
}

std::string Hex(uint16_t n)
{
    char aBuf[8];
    std::snprintf(aBuf, sizeof(aBuf), "0x%04X", n);
    return aBuf;
}

// Gives the position of the first dictionary with that name, the index by which the other calls
// address it, or 0xFFFF when there is none.
uint16_t FindDic(LinguBase& rBase, const char* pName)
{
    for (uint16_t n = 0; n < rBase.GetDicList().Count(); ++n)
        if (rBase.GetDicList().GetElem(n)->aName == pName)
            return n;
    return 0xFFFF;
}

// Once for each dictionary read so far that held more words than the engine takes.
void WarnOverfull(SpellCheck& rSpell)
{
    for (uint16_t n = 0; n < rSpell.GetDicList().Count(); ++n)
    {
        DicListElem* pElem = rSpell.GetDicList().GetElem(n);
        if (pElem->pDic && pElem->pDic->IsOverfull())
            std::fprintf(stderr, "spellcheck: %s holds more words than the engine takes; the rest are not used\n",
                         pElem->aName.GetStr());
    }
}

int AddToUserDic(SpellCheck& rSpell, const Options& rOpt)
{
    uint16_t nPos = FindDic(rSpell, USER_DIC);
    if (nPos == 0xFFFF)
        nPos = rSpell.NewDic(USER_DIC, rOpt.nLanguage, 0);
    if (nPos == 0xFFFF || rSpell.GetEngineError() == 1)
        return Fail("cannot create " + rOpt.aDic + "/" + USER_DIC);
    std::string aWord, aOffending;
    if (Utf8ToLatin1(rOpt.aAdd, aWord, aOffending) != DecodeResult::Ok)
        return Fail("cannot add \"" + rOpt.aAdd + "\": "
                    + (aOffending.empty() ? std::string("it is not UTF-8")
                                          : "the dictionaries cannot take \"" + aOffending + "\""));
    const bool bAdded = rSpell.AddWord(nPos, aWord.c_str());
    WarnOverfull(rSpell);
    if (!bAdded)
        return Fail("cannot add \"" + rOpt.aAdd + "\" (engine error " +
                    std::to_string(rSpell.GetEngineError()) + ")");
    DicListElem* pElem = rSpell.GetDicList().GetElem(nPos);
    if (pElem->pDic && !pElem->pDic->SaveDictionary() && pElem->pDic->IsModified())
        return Fail("cannot write " + rOpt.aDic + "/" + USER_DIC + WhyNotWritten(rOpt.aDic + "/" + USER_DIC));
    return 0;
}

int ListDics(SpellCheck& rSpell)
{
    for (uint16_t n = 0; n < rSpell.GetDicList().Count(); ++n)
    {
        const char* pName = rSpell.GetDicList().GetElem(n)->aName.GetStr();
        if (!rSpell.OpenRead(n))
            continue;
        for (String aWord = rSpell.GetNextWord(n); aWord.Len(); aWord = rSpell.GetNextWord(n))
            std::printf("%s\t%s\n", pName, Latin1ToUtf8(aWord.GetStr()).c_str());
        rSpell.CloseRead(n);
    }
    WarnOverfull(rSpell);
    return 0;
}

std::string Suggestions(const SpellCheck& rSpell)
{
    std::string aText;
    for (uint16_t n = 0; n < rSpell.aSuggestions.Count(); ++n)
    {
        if (n)
            aText += ", ";
        aText += Latin1ToUtf8(rSpell.aSuggestions[n]->GetStr());
    }
    return aText;
}
}

int main(int argc, char** argv)
{
    Options aOpt;
    for (int i = 1; i < argc; ++i)
    {
        std::string aArg = argv[i];
        // The next argument is the value unless it is itself an option: "--dic --list" names
        // no folder.
        auto fnValue = [&](std::string& rTo) {
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)
                return false;
            rTo = argv[++i];
            return true;
        };
        std::string aValue;
        if (aArg == "--lang")
        {
            if (!fnValue(aValue) || !ParseLanguage(aValue, aOpt.nLanguage))
                return Usage("--lang wants a language code such as 0x0409 or en_US");
        }
        else if (aArg == "--data")
        {
            if (!fnValue(aOpt.aData))
                return Usage("--data wants a folder");
        }
        else if (aArg == "--dic")
        {
            if (!fnValue(aOpt.aDic))
                return Usage("--dic wants a folder");
        }
        else if (aArg == "--add")
        {
            if (!fnValue(aOpt.aAdd) || aOpt.aAdd.empty())
                return Usage("--add wants a word");
        }
        else if (aArg == "--list")
            aOpt.bList = true;
        else if (aArg == "--hyphenate")
            aOpt.bHyphenate = true;
        else if (aArg == "--thesaurus")
            aOpt.bThesaurus = true;
        else
            return Usage(("unknown argument " + aArg).c_str());
    }
    if ((!aOpt.aAdd.empty() || aOpt.bList) && aOpt.aDic.empty())
        return Usage("--add and --list need --dic");
    if (!aOpt.aAdd.empty() && aOpt.bList)
        return Usage("--add and --list go separately");
    if (aOpt.bHyphenate && aOpt.bThesaurus)
        return Usage("--hyphenate and --thesaurus go separately");

    std::string aDicFolder = aOpt.aDic.empty() ? aOpt.aData : aOpt.aDic;
    SpellCheck aSpell{DirEntry(aOpt.aData.c_str()), DirEntry(aDicFolder.c_str())};
    if (!aSpell.LoadDll())
        return Fail("cannot load the linguistic engine " + std::string(HMImpl::GetEngineName().GetStr()));
    if (!aSpell.SetActualLanguage(aOpt.nLanguage))
        return Fail("language " + Hex(aOpt.nLanguage) + " is not supported");
    if (!aSpell.NewLanguage(aOpt.nLanguage))
        return Fail("cannot open language " + Hex(aOpt.nLanguage) + " from " + aOpt.aData +
                    " (engine error " + std::to_string(aSpell.GetEngineError()) + ")");

    if (!aOpt.aDic.empty())
    {
        aSpell.ScanDics();
        if (!aOpt.aAdd.empty())
            return AddToUserDic(aSpell, aOpt);
        if (aOpt.bList)
            return ListDics(aSpell);
        for (uint16_t n = 0; n < aSpell.GetDicList().Count(); ++n)
            aSpell.SetActiveDic(n);
    }

    int nStatus = 0;
    std::string aLine, aLatin1, aOffending;
    for (unsigned long nLine = 1; std::getline(std::cin, aLine); ++nLine)
    {
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.pop_back();
        if (aLine.empty())
            continue;
        const DecodeResult eDecoded = Utf8ToLatin1(aLine, aLatin1, aOffending);
        if (eDecoded != DecodeResult::Ok)
        {
            if (eDecoded == DecodeResult::NotUtf8)
                std::fprintf(stderr, "spellcheck: line %lu is not UTF-8; it is not checked\n", nLine);
            else
                std::fprintf(stderr, "spellcheck: line %lu holds \"%s\", which the linguistic services "
                                     "cannot take; it is not checked\n",
                             nLine, aOffending.c_str());
            nStatus = 1;
            continue;
        }
        String aWord(aLatin1.c_str(), uint16_t(aLatin1.size() > 0xFFFE ? 0xFFFE : aLatin1.size()));
        if (aOpt.bThesaurus)
        {
            if (PrintThesaurus(aSpell, aWord) == 2)
                nStatus = 1;
        }
        else if (aOpt.bHyphenate)
        {
            aSpell.HyphenateWord(aWord, 2);
            std::printf("%s\t%s\n", aLine.c_str(),
                        Latin1ToUtf8(aSpell.GetExpHyphenatedWord().GetStr()).c_str());
        }
        else
        {
            uint16_t nResult = aSpell.SpellWord(aWord, 1);
            std::printf("%s\t%u\t%s\n", aLine.c_str(), nResult,
                        nResult == SPELL_WRONG ? Suggestions(aSpell).c_str() : "");
        }
        std::fflush(stdout);
    }
    WarnOverfull(aSpell);
    return nStatus;
}
