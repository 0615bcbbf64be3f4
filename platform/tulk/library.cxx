#include <tulk/library.hxx>

#include <dlfcn.h>

namespace
{
    typedef void* (*DlOpenFn)(const char*, int);

    // The loader takes the run path for a bare name from the object that calls dlopen. Sanitizer
    // runtimes put their own dlopen in front, which would make them the caller and lose our run
    // path ($ORIGIN: the suite's library folder), so we call the C library's dlopen directly.
    DlOpenFn RealDlOpen()
    {
        static DlOpenFn pFn = [] {
            void* p = dlsym(RTLD_NEXT, "dlopen");
            return p ? reinterpret_cast<DlOpenFn>(p) : &dlopen;
        }();
        return pFn;
    }
}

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
    mpHandle = RealDlOpen()(rName.GetStr(), RTLD_NOW | RTLD_LOCAL);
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
