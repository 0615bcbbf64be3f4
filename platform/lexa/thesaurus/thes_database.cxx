#include "thes_database.hxx"

#include "thes_manifest.hxx"
#include "thes_text.hxx"

#include <hunspell/hunspell.h>
#include <mythes.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
bool Readable(const std::string& rPath)
{
    FILE* pFile = std::fopen(rPath.c_str(), "rb");
    if (!pFile)
        return false;
    const int c = std::fgetc(pFile);
    std::fclose(pFile);
    return c != EOF;
}

// Counts the line ends of the file.
int CountLines(const std::string& rPath)
{
    FILE* pFile = std::fopen(rPath.c_str(), "rb");
    if (!pFile)
        return 0;
    int nLines = 0;
    char aBuf[65536];
    size_t n;
    while ((n = std::fread(aBuf, 1, sizeof(aBuf), pFile)) > 0)
        nLines += static_cast<int>(std::count(aBuf, aBuf + n, '\n'));
    std::fclose(pFile);
    return nLines;
}

// MyThes seeks to an index line's offset in the data file and reads a line there; past the
// end it reads nothing and goes on with a buffer it never filled. Every offset ("word|offset"
// after the encoding and count lines) must lie inside the data file.
bool OffsetsWithinData(const std::string& rIndex, const std::string& rData)
{
    std::error_code aError;
    const uintmax_t nDataSize = std::filesystem::file_size(rData, aError);
    std::ifstream aIndex(rIndex, std::ios::binary);
    if (aError || !aIndex)
        return false;
    std::string aLine;
    for (int nLine = 0; std::getline(aIndex, aLine); ++nLine)
    {
        const size_t nBar = aLine.find('|');
        if (nLine < 2 || nBar == std::string::npos)
            continue;
        const unsigned long long nOffset = std::strtoull(aLine.c_str() + nBar + 1, nullptr, 10);
        if (nOffset >= nDataSize)
            return false;
    }
    return true;
}

// "word (annotation)" loses its annotation: the meaning's text names the sense, not its relation.
std::string WithoutAnnotation(const std::string& rText)
{
    const size_t nOpen = rText.rfind(" (");
    if (nOpen != std::string::npos && !rText.empty() && rText.back() == ')')
        return rText.substr(0, nOpen);
    return rText;
}
}

std::unique_ptr<ThesDatabase> ThesDatabase::Open(const ThesManifest& rManifest)
{
    if (!Readable(rManifest.aIndex) || !Readable(rManifest.aData)
        || !OffsetsWithinData(rManifest.aIndex, rManifest.aData))
        return nullptr;
    std::unique_ptr<ThesDatabase> pDb(new ThesDatabase);
    pDb->mpThes = new MyThes(rManifest.aIndex.c_str(), rManifest.aData.c_str());
    pDb->mbThesUtf8 = ThesText::IsUtf8Name(pDb->mpThes->get_th_encoding());
    pDb->mnDataLines = CountLines(rManifest.aData);
    if (!rManifest.aAffix.empty() && Readable(rManifest.aAffix) && Readable(rManifest.aDictionary))
    {
        pDb->mpStems = Hunspell_create(rManifest.aAffix.c_str(), rManifest.aDictionary.c_str());
        if (pDb->mpStems)
            pDb->mbStemsUtf8 = ThesText::IsUtf8Name(Hunspell_get_dic_encoding(pDb->mpStems));
    }
    return pDb;
}

ThesDatabase::~ThesDatabase()
{
    if (mpStems)
        Hunspell_destroy(mpStems);
    delete mpThes;
}

uint32_t ThesDatabase::Intern(const std::string& rKey)
{
    auto it = maRefs.find(rKey);
    if (it != maRefs.end())
        return it->second;
    maKeys.push_back(rKey);
    const uint32_t nRef = static_cast<uint32_t>(maKeys.size());
    maRefs.emplace(rKey, nRef);
    return nRef;
}

int ThesDatabase::LookUpKey(const std::string& rKey, std::vector<ThesMeaning>* pMeanings)
{
    // MyThes keeps fixed-size line buffers; never hand it a key longer than its word limit.
    if (rKey.empty() || rKey.size() >= MAX_WD_LEN)
        return 0;
    mentry* pEntries = nullptr;
    const int nCount = mpThes->Lookup(rKey.c_str(), static_cast<int>(rKey.size()), &pEntries);
    if (nCount <= 0 || !pEntries)
        return 0;
    // MyThes answers the count an entry announces, and past the end of the file it repeats
    // what it read last: no entry has more meanings than its file has lines.
    const int nRead = std::min(nCount, mnDataLines);
    if (pMeanings)
    {
        pMeanings->clear();
        for (int i = 0; i < nRead; ++i)
        {
            ThesMeaning aMeaning;
            const mentry& rEntry = pEntries[i];
            for (int k = 0; k < rEntry.count; ++k)
                if (rEntry.psyns[k])
                    aMeaning.aSynonyms.push_back(ThesText::FromDictionary(rEntry.psyns[k], mbThesUtf8));
            std::string aText = rEntry.defn ? ThesText::FromDictionary(rEntry.defn, mbThesUtf8) : std::string();
            // Thesauri without parts of speech mark the place with "-".
            if (aText.rfind("- ", 0) == 0)
                aText.erase(0, 2);
            aMeaning.aText = WithoutAnnotation(aText);
            pMeanings->push_back(std::move(aMeaning));
        }
    }
    mpThes->CleanUpAfterLookup(&pEntries, nCount);
    return nRead;
}

std::vector<ThesHeadword> ThesDatabase::FindHeadwords(const std::string& rWord, bool bStems, bool& rExact)
{
    rExact = false;
    std::vector<std::string> aCandidates{rWord};
    if (bStems && mpStems)
    {
        const std::string aStemWord = ThesText::ToDictionary(rWord, mbStemsUtf8);
        char** ppList = nullptr;
        const int nStems = Hunspell_stem(mpStems, &ppList, aStemWord.c_str());
        for (int i = 0; i < nStems; ++i)
            aCandidates.push_back(ThesText::FromDictionary(ppList[i], mbStemsUtf8));
        if (ppList)
            Hunspell_free_list(mpStems, &ppList, nStems);
    }

    std::vector<ThesHeadword> aHeadwords;
    std::vector<std::string> aSeen;
    for (const std::string& rCandidate : aCandidates)
    {
        // The thesaurus index holds its keys in lower case.
        const std::string aKey = ThesText::ToDictionary(ThesText::Latin1Lower(rCandidate), mbThesUtf8);
        bool bSeen = false;
        for (const std::string& rSeen : aSeen)
            bSeen = bSeen || rSeen == aKey;
        if (bSeen)
        {
            // Stems come in both cases ("haus", "Haus"): show the one that isn't folded.
            for (ThesHeadword& rHeadword : aHeadwords)
                if (rHeadword.aText == ThesText::Latin1Lower(rCandidate) && rHeadword.aText != rCandidate)
                    rHeadword.aText = rCandidate;
            continue;
        }
        aSeen.push_back(aKey);
        if (LookUpKey(aKey, nullptr) > 0)
        {
            rExact = rExact || aSeen.size() == 1;
            aHeadwords.push_back(ThesHeadword{Intern(aKey), rCandidate});
        }
    }
    return aHeadwords;
}

bool ThesDatabase::GetMeanings(uint32_t nEntryRef, std::vector<ThesMeaning>& rMeanings)
{
    rMeanings.clear();
    if (nEntryRef == 0 || nEntryRef > maKeys.size())
        return false;
    LookUpKey(maKeys[nEntryRef - 1], &rMeanings);
    return true;
}
