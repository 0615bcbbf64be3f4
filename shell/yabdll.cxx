/*
 * Opens the image core on first use, looks up its entries by name and calls them. The functions
 * share pYabLib: null means not tried yet, while an object without a module means tried and not
 * found. FreeYabLibrary returns to the first state.
 */
#include "yabdll.hxx"

#include <memory>
#include <tulk/library.hxx>

// Tests build the loader under other names, to see it with a core that is missing or that
// counts its calls.
#ifndef YAB_LIBRARY_NAME
#define YAB_LIBRARY_NAME "libyab312.so"
#endif

namespace
{
std::unique_ptr<Library> pYabLib;

typedef void (*VoidEntry)();
typedef YabDrawDocShell* (*CreateShellEntry)();
typedef MibObjectShell* (*CreateObjectEntry)(int32_t nCreateMode);
}

const char* GetYabLibraryName()
{
    return YAB_LIBRARY_NAME;
}

bool LoadYabLibrary()
{
    if (!pYabLib)
    {
        pYabLib = std::make_unique<Library>(String(YAB_LIBRARY_NAME));
        if (!pYabLib->ModulFound())
            return false;
        // GetYabLibraryFunction calls LoadYabLibrary again; pYabLib is already set, so the nested
        // call skips this block and does not recurse.
        if (VoidEntry pInit = reinterpret_cast<VoidEntry>(GetYabLibraryFunction(String("InitYabDll"))))
            pInit();
    }
    return pYabLib->ModulFound();
}

void* GetYabLibraryFunction(const String& rName)
{
    if (!LoadYabLibrary())
        return nullptr;
    return pYabLib->GetFunction(rName);
}

void FreeYabLibrary()
{
    // Asks pYabLib directly, since GetYabLibraryFunction would open a core just to close it.
    // DeInitYabDll may be absent, and has to run before the reset gives up the library.
    if (pYabLib && pYabLib->ModulFound())
        if (VoidEntry pDeInit = reinterpret_cast<VoidEntry>(pYabLib->GetFunction(String("DeInitYabDll"))))
            pDeInit();
    pYabLib.reset();
}

YabDrawDocShell* NewYabDrawDocShell()
{
    CreateShellEntry pCreate = reinterpret_cast<CreateShellEntry>(GetYabLibraryFunction(String("CreateYabDrawDocShellDll")));
    return pCreate ? pCreate() : nullptr;
}

MibObjectShell* NewYabDrawObject(MibObjectCreateMode eMode)
{
    CreateObjectEntry pCreate =
        reinterpret_cast<CreateObjectEntry>(GetYabLibraryFunction(String("CreateObjYabDrawDocShellDll")));
    return pCreate ? pCreate(int32_t(eMode)) : nullptr;
}
