#ifndef TULK_LINK_HXX
#define TULK_LINK_HXX

#include <cstdint>
#include <type_traits>

// A handler: an object and a static stub that forwards to one of its member functions.
typedef long (*PSTUB)(void* pInstance, void* pCaller);

class Link
{
public:
    Link() = default;
    Link(void* pInstance, PSTUB pFunc) : mpInst(pInstance), mpFunc(pFunc) {}

    // Answers 0 when no stub is set.
    long Call(void* pCaller) const { return mpFunc ? mpFunc(mpInst, pCaller) : 0; }
    bool IsSet() const { return mpFunc != nullptr; }
    bool operator!() const { return !IsSet(); }
    void* GetInstance() const { return mpInst; }
    PSTUB GetFunction() const { return mpFunc; }

    bool operator==(const Link& r) const { return mpInst == r.mpInst && mpFunc == r.mpFunc; }
    bool operator!=(const Link& r) const { return !(*this == r); }

private:
    void* mpInst = nullptr;
    PSTUB mpFunc = nullptr;
};

// The caller's argument travels as void*; a handler may take a pointer or a small integer
// (callers pass integers as (void*)(uintptr_t)n).
template <class T> inline T LinkArgCast(void* p)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<T>(p);
    else
        return static_cast<T>(reinterpret_cast<uintptr_t>(p));
}

#define DECLARE_LINK(Method, ArgType) \
    long Method(ArgType); \
    static long LinkStub##Method(void* pThis, void* pCaller)

#define IMPLEMENT_LINK(Class, Method, ArgType, ArgName) \
    long Class::LinkStub##Method(void* pThis, void* pCaller) \
    { return static_cast<Class*>(pThis)->Method(LinkArgCast<ArgType>(pCaller)); } \
    long Class::Method(ArgType ArgName)

#define LINK(Instance, Class, Method) \
    Link(static_cast<Class*>(Instance), &Class::LinkStub##Method)

#endif
