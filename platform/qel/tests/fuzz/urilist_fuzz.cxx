#include <qel/dragdrop.hxx>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A list of files dropped by another program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    for (const std::string& rPath : ParseUriList(pData, nSize))
        if (rPath.empty() || rPath[0] != '/' || rPath.size() > 4096 || memchr(rPath.data(), 0, rPath.size()))
            __builtin_trap();
    return 0;
}
