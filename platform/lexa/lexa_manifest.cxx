/*
 * Turns a text manifest into a list of masks and paths and finds the path for a dialect. Read
 * comes before Find; it drops what an earlier read left and skips malformed lines instead of
 * failing. LexaJoinPath builds a path from a block's fixed-size fields.
 */
#include "lexa_manifest.hxx"

#include <cstdlib>
#include <cstring>
#include <fstream>

static std::string Trim(const std::string& rText)
{
    const size_t nStart = rText.find_first_not_of(" \t\r");
    if (nStart == std::string::npos)
        return std::string();
    const size_t nEnd = rText.find_last_not_of(" \t\r");
    return rText.substr(nStart, nEnd - nStart + 1);
}

bool LexaManifest::Read(const std::string& rFile)
{
    m_aLines.clear();
    std::ifstream aIn(rFile);
    if (!aIn)
        return false;
    const size_t nSlash = rFile.rfind('/');
    const std::string aFolder = nSlash == std::string::npos ? std::string() : rFile.substr(0, nSlash + 1);

    std::string aRaw;
    while (std::getline(aIn, aRaw))
    {
        const std::string aText = Trim(aRaw);
        if (aText.empty() || aText[0] == '#')
            continue;
        char* pEnd = nullptr;
        // Base 0 reads 0x80 as hexadecimal, 128 as decimal and 010 as octal 8.
        const unsigned long nMask = std::strtoul(aText.c_str(), &pEnd, 0);
        // pEnd stays at the start when there is no number.
        if (pEnd == aText.c_str() || nMask > 0xFFFFFFFFul)
            continue;
        std::string aPath = Trim(pEnd);
        if (aPath.empty())
            continue;
        if (aPath[0] != '/')
            aPath = aFolder + aPath;
        m_aLines.push_back({static_cast<uint32_t>(nMask), aPath});
    }
    return true;
}

std::string LexaManifest::Find(uint32_t nDialect) const
{
    // The first match in file order wins, even if a later line shares more bits.
    for (const Line& rLine : m_aLines)
        if (rLine.nMask & nDialect)
            return rLine.aPath;
    for (const Line& rLine : m_aLines)
        if (rLine.nMask == 0)
            return rLine.aPath;
    // Dialect 0 shares no bit with any mask, so without a zero line it takes the first.
    if (nDialect == 0 && !m_aLines.empty())
        return m_aLines.front().aPath;
    return std::string();
}

std::string LexaJoinPath(const char* pFolder, size_t nFolderSize, const char* pFile, size_t nFileSize)
{
    const size_t nFolder = strnlen(pFolder, nFolderSize);
    const size_t nFile = strnlen(pFile, nFileSize);
    // A length equal to the field size means no terminator. The folder may be empty, the file not.
    if (nFolder == nFolderSize || nFile == nFileSize || nFile == 0)
        return std::string();
    // No slash is added, so the folder must end with its own.
    return std::string(pFolder, nFolder) + std::string(pFile, nFile);
}
