/*
 * Keeps the process-wide list of registered factories and follows the links between a factory and
 * its super classes. Register puts a factory on the list, Find searches it by identifier, and the
 * destructor takes the factory off again.
 */
#include <hox/object.hxx>

#include <algorithm>
#include <vector>

namespace
{
// Made on first use, so a factory can register during static initialisation in whatever order that
// runs.
std::vector<const QelFactory*>& GetRegistry()
{
    // Never destroyed: factories that are static objects leave it during static destruction.
    static std::vector<const QelFactory*>* pRegistry = new std::vector<const QelFactory*>;
    return *pRegistry;
}
}

QelFactory::QelFactory(const QelGlobalName& rClassId, const String& rClassName, QelCreateInstance pCreate)
    : aClassId(rClassId), aClassName(rClassName), pCreateFunc(pCreate)
{
}

QelFactory::~QelFactory()
{
    // Keeps Find from answering a dead pointer. For a factory that was not registered this erases
    // an empty range.
    std::vector<const QelFactory*>& rRegistry = GetRegistry();
    rRegistry.erase(std::remove(rRegistry.begin(), rRegistry.end(), this), rRegistry.end());
}

bool QelFactory::Is(const QelFactory* pOther) const
{
    // Starts with the factory itself, so a class is its own kind; a null pOther gives false.
    for (const QelFactory* p = this; p; p = p->pSuperClass)
        if (p == pOther)
            return true;
    return false;
}

void* QelFactory::CreateInstance(QelObject** ppObj) const
{
    if (!pCreateFunc)
    {
        if (ppObj)
            *ppObj = nullptr;
        return nullptr;
    }
    return pCreateFunc(ppObj);
}

void QelFactory::Register()
{
    if (!IsRegistered())
        GetRegistry().push_back(this);
}

bool QelFactory::IsRegistered() const
{
    const std::vector<const QelFactory*>& rRegistry = GetRegistry();
    return std::find(rRegistry.begin(), rRegistry.end(), this) != rRegistry.end();
}

const QelFactory* QelFactory::Find(const QelGlobalName& rClassId)
{
    // With equal identifiers the factory registered first wins.
    for (const QelFactory* p : GetRegistry())
        if (p->GetClassId() == rClassId)
            return p;
    return nullptr;
}
