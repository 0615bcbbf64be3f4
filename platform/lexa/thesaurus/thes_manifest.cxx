/*
 * Reads a text manifest and works out the four file paths that back one dialect. Each line is cut
 * at '#', split into mask, kind and path, and offered to the Choice of its kind; once the whole
 * file is read, the two winners get their endings. A manifest without a fitting thesaurus fails,
 * while one without stems leaves the hunspell pair empty.
 */
#include "thes_manifest.hxx"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
std::string Resolve(const std::string& rFolder, const std::string& rPath)
{
    if (rPath.empty() || rPath[0] == '/')
        return rPath;
    return rFolder + rPath;
}

std::string Trim(const std::string& rText)
{
    const size_t nStart = rText.find_first_not_of(" \t\r");
    if (nStart == std::string::npos)
        return std::string();
    const size_t nEnd = rText.find_last_not_of(" \t\r");
    return rText.substr(nStart, nEnd - nStart + 1);
}

// The best line of one kind: one sharing a bit with the dialect, else one of mask 0.
struct Choice
{
    std::string aPath;
    bool bExact = false;

    void Offer(uint32_t nMask, uint32_t nDialect, const std::string& rPath)
    {
        // The first line sharing a bit is final, wherever it stands. For dialect 0x20, the masks
        // 0, 0x20, 0x60 take the first path, replace it with the second and ignore the third.
        if (!bExact && (nMask & nDialect) != 0)
        {
            aPath = rPath;
            bExact = true;
        }
        else if (aPath.empty() && nMask == 0)
            aPath = rPath;
    }
};
}

bool ThesManifest::Read(const std::string& rPath, uint32_t nDialect)
{
    // Cleared before anything can fail, so a false return leaves no paths from an earlier call.
    aIndex.clear();
    aData.clear();
    aAffix.clear();
    aDictionary.clear();

    std::ifstream aFile(rPath);
    if (!aFile)
        return false;
    const size_t nSlash = rPath.rfind('/');
    const std::string aFolder = nSlash == std::string::npos ? std::string() : rPath.substr(0, nSlash + 1);

    Choice aThesaurus, aStems;
    std::string aLine;
    while (std::getline(aFile, aLine))
    {
        const size_t nHash = aLine.find('#');
        if (nHash != std::string::npos)
            aLine.erase(nHash);
        std::istringstream aWords(aLine);
        std::string aMask, aKind;
        if (!(aWords >> aMask >> aKind))
            continue;
        std::string aRest;
        std::getline(aWords, aRest);
        aRest = Trim(aRest);
        char* pEnd = nullptr;
        // Base 0 accepts "0xA0" and "160" alike, but reads a leading 0 as octal: "010" is 8.
        const unsigned long nMask = std::strtoul(aMask.c_str(), &pEnd, 0);
        if (!pEnd || *pEnd != '\0' || aRest.empty())
            continue;
        const std::string aPath = Resolve(aFolder, aRest);
        if (aKind == "thesaurus")
            aThesaurus.Offer(static_cast<uint32_t>(nMask), nDialect, aPath);
        else if (aKind == "stems")
            aStems.Offer(static_cast<uint32_t>(nMask), nDialect, aPath);
    }
    if (aThesaurus.aPath.empty())
        return false;
    aIndex = aThesaurus.aPath + ".idx";
    aData = aThesaurus.aPath + ".dat";
    if (!aStems.aPath.empty())
    {
        aAffix = aStems.aPath + ".aff";
        aDictionary = aStems.aPath + ".dic";
    }
    return true;
}
