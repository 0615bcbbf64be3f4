// Configuration files and URLs come from outside: neither may crash or loop on any input, and
// a configuration written back reads as the one that was written; one that may not be written
// (no configuration, a value too long) is never written.
//
// The configuration reads only files: its file lies in a memory folder, so that writing it
// back (a flush to disk and a rename) costs a run little.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <tulk/config.hxx>
#include <tulk/urlobj.hxx>
#include <tulk/wildcard.hxx>

#include "fuzzdir.hxx"

namespace
{
// Every group with its keys, in order, as one text.
std::string Contents(Config& rConfig)
{
    std::string aText;
    for (uint16_t g = 0; g < rConfig.GetGroupCount(); ++g)
    {
        const String aGroup = rConfig.GetGroupName(g);
        aText.append("[").append(aGroup.GetStr(), aGroup.Len()).append("]\n");
        rConfig.SetGroup(aGroup);
        for (uint16_t k = 0; k < rConfig.GetKeyCount(); ++k)
        {
            const String aKey = rConfig.GetKeyName(k);
            const String aValue = rConfig.ReadKey(k);
            aText.append(aKey.GetStr(), aKey.Len()).append("=").append(aValue.GetStr(), aValue.Len()).append("\n");
        }
    }
    return aText;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const std::string aFile = FuzzDir() + "/fuzz.cfg";
    FuzzWriteFile(aFile, pData, nSize);
    std::string aWritten;
    bool bWritable = true;
    {
        Config aConfig{String(aFile.c_str())};
        bWritable = aConfig.GetError() == ERRCODE_NONE;
        for (uint16_t g = 0; g < aConfig.GetGroupCount(); ++g)
        {
            aConfig.SetGroup(aConfig.GetGroupName(g));
            for (uint16_t k = 0; k < aConfig.GetKeyCount(); ++k)
                aConfig.WriteKey(aConfig.GetKeyName(k), aConfig.ReadKey(k));
        }
        aConfig.SetGroup(String());
        aConfig.WriteKey("fuzz", "x");
        aWritten = Contents(aConfig);
        if (aConfig.Flush() != bWritable)
            std::abort();
    }
    if (bWritable)
    {
        Config aConfig{String(aFile.c_str())};
        if (Contents(aConfig) != aWritten)
            std::abort();
    }
    uint16_t nLen = static_cast<uint16_t>(nSize > STRING_MAXLEN ? STRING_MAXLEN : nSize);
    String aText(reinterpret_cast<const char*>(pData), nLen);
    INetURLObject aURL(aText);
    aURL.GetLastName();
    uint16_t nHalf = nLen / 2;
    WildCard(aText.Copy(0, nHalf), ';').Matches(aText.Copy(nHalf));
    return 0;
}
