// Configuration files and URLs come from outside: neither may crash or loop on any input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <tulk/config.hxx>
#include <tulk/stream.hxx>
#include <tulk/urlobj.hxx>
#include <tulk/wildcard.hxx>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static std::string aFile = [] {
        char aName[] = "/tmp/tulkfuzz.XXXXXX";
        int nFd = mkstemp(aName);
        if (nFd >= 0)
            close(nFd);
        std::atexit([] { unlink(aFile.c_str()); });
        return std::string(aName);
    }();
    {
        QelFileStream aOut(String(aFile.c_str()), 0x80A);
        aOut.Write(pData, static_cast<uint32_t>(nSize));
    }
    {
        Config aConfig{String(aFile.c_str())};
        for (uint16_t g = 0; g < aConfig.GetGroupCount(); ++g)
        {
            aConfig.SetGroup(aConfig.GetGroupName(g));
            for (uint16_t k = 0; k < aConfig.GetKeyCount(); ++k)
                aConfig.WriteKey(aConfig.GetKeyName(k), aConfig.ReadKey(k));
        }
        aConfig.WriteKey("fuzz", "x");
        aConfig.Flush();
    }
    uint16_t nLen = static_cast<uint16_t>(nSize > STRING_MAXLEN ? STRING_MAXLEN : nSize);
    String aText(reinterpret_cast<const char*>(pData), nLen);
    INetURLObject aURL(aText);
    aURL.GetLastName();
    uint16_t nHalf = nLen / 2;
    WildCard(aText.Copy(0, nHalf), ';').Matches(aText.Copy(nHalf));
    return 0;
}
