// What a page hands the plug-in, from arbitrary bytes: the instance's attributes, the stream's
// URL (whose extension may choose the application) and the file the browser saved it to.
//
// Input: one byte of flags, then fields separated by '\n': the MIME type, the stream's URL, the
// file name, then attribute names and values in turns. The suite's configuration names no
// application here, so no program is started.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzdir.hxx"
#include "npshell.hxx"
#include "velkplug.hxx"

namespace
{
int gnLive = 0;

void* MemAlloc(uint32_t nSize)
{
    ++gnLive;
    return ::operator new(nSize);
}

void MemFree(void* p)
{
    if (p)
        --gnLive;
    ::operator delete(p);
}

NPError GetURL(NPP, const char*, const char*)
{
    return NPERR_NO_ERROR;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("VELK_CONFIG_DIR", FuzzDir().c_str(), 1);
    static NPNetscapeFuncs aFuncs{};
    aFuncs.size = sizeof(aFuncs);
    aFuncs.version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    aFuncs.geturl = GetURL;
    aFuncs.memalloc = MemAlloc;
    aFuncs.memfree = MemFree;
    if (NP_Initialize(&aFuncs) != NPERR_NO_ERROR)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1 || nSize > 8192)
        return 0;
    const uint8_t nFlags = pData[0];
    std::vector<std::string> aFields(1);
    for (size_t i = 1; i < nSize; ++i)
        if (pData[i] == '\n')
            aFields.emplace_back();
        else if (pData[i] != 0)
            aFields.back() += char(pData[i]);
    aFields.resize(std::max<size_t>(aFields.size(), 3));

    // The browser's own first attribute comes before the page's.
    std::vector<char*> aNames{const_cast<char*>("src")};
    std::vector<char*> aValues{const_cast<char*>("document")};
    for (size_t i = 3; i < aFields.size() && aNames.size() < 64; i += 2)
    {
        aNames.push_back(aFields[i].data());
        aValues.push_back(i + 1 < aFields.size() && !(nFlags & 0x40) ? aFields[i + 1].data() : nullptr);
    }

    const int nLiveBefore = gnLive;
    NPP_t aInstance{};
    if (NPP_New(aFields[0].data(), &aInstance, 1, int16_t(aNames.size()), aNames.data(), aValues.data(),
                nullptr) != NPERR_NO_ERROR)
        std::abort();
    NPWindow aWindow{};
    aWindow.window = reinterpret_cast<void*>(uintptr_t(0x400001));
    aWindow.width = 200;
    aWindow.height = 100;
    if (nFlags & 0x01)
        NPP_SetWindow(&aInstance, &aWindow);
    NPStream aStream{};
    aStream.url = (nFlags & 0x02) ? nullptr : aFields[1].c_str();
    uint16_t nType = 0;
    NPP_NewStream(&aInstance, aFields[0].data(), &aStream, 0, &nType);
    if (nType != NP_ASFILE)
        std::abort();
    NPP_StreamAsFile(&aInstance, &aStream, (nFlags & 0x04) ? nullptr : aFields[2].c_str());
    if (nFlags & 0x08)
        NPP_SetWindow(&aInstance, &aWindow);
    NPP_DestroyStream(&aInstance, &aStream, 0);
    NPP_Destroy(&aInstance, nullptr);
    if (gnLive != nLiveBefore)
        std::abort();
    return 0;
}
