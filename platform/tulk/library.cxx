#include <tulk/library.hxx>

#include <dlfcn.h>

Library::Library(const String& rName) : maName(rName)
{
    if (rName.Len() == 0)
    {
        maError = "no library name";
        return;
    }
    if (rName.Search('/') != STRING_NOTFOUND && rName.GetChar(0) != '/')
    {
        maError = String("refusing a relative path: ") + rName;
        return;
    }
    mpHandle = dlopen(rName.GetStr(), RTLD_NOW | RTLD_LOCAL);
    if (!mpHandle)
    {
        const char* pErr = dlerror();
        maError = pErr ? pErr : "cannot open the library";
    }
}

Library::~Library()
{
    if (mpHandle)
        dlclose(mpHandle);
}

void* Library::GetFunction(const String& rName) const
{
    if (!mpHandle || rName.Len() == 0)
        return nullptr;
    return dlsym(mpHandle, rName.GetStr());
}
