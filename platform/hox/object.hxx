#ifndef HOX_OBJECT_HXX
#define HOX_OBJECT_HXX

#include <cstdint>
#include <qel/ipc/globname.hxx>
#include <tulk/string.hxx>

class QelObject;

// A class factory's creation function: a new object of the class; *ppObj (when given)
// receives its QelObject part, or null when none was made.
typedef void* (*QelCreateInstance)(QelObject** ppObj);

// The class of a kind of object: its identifier, name, creation function and the class it
// specialises. Registered factories can be found by identifier. A factory is not owned by the
// registry; whoever makes it keeps it for as long as it is registered.
class QelFactory
{
public:
    QelFactory(const QelGlobalName& rClassId, const String& rClassName, QelCreateInstance pCreate);
    virtual ~QelFactory();
    QelFactory(const QelFactory&) = delete;
    QelFactory& operator=(const QelFactory&) = delete;

    const QelGlobalName& GetClassId() const { return aClassId; }
    const String& GetClassName() const { return aClassName; }

    void PutSuperClass(const QelFactory* pSuper) { pSuperClass = pSuper; }
    const QelFactory* GetSuperClass() const { return pSuperClass; }
    // Whether this factory is pOther or specialises it.
    bool Is(const QelFactory* pOther) const;

    // Null without a creation function.
    void* CreateInstance(QelObject** ppObj = nullptr) const;

    // Adds the factory to the process's registry (once); Find answers it by its identifier.
    void Register();
    bool IsRegistered() const;
    static const QelFactory* Find(const QelGlobalName& rClassId);

private:
    QelGlobalName aClassId;
    String aClassName;
    QelCreateInstance pCreateFunc = nullptr;
    const QelFactory* pSuperClass = nullptr;
};

// The base of every object of the object system.
class QelObject
{
public:
    QelObject() = default;
    virtual ~QelObject();
    QelObject(const QelObject&) = delete;
    QelObject& operator=(const QelObject&) = delete;

    // The object's class; the base answers the QelObject class.
    virtual const QelFactory* GetQelFactory() const;
    static QelFactory* ClassFactory();
};

// An object that can be shown and edited inside a window of its own or of a container.
class QelInPlaceObject : public QelObject
{
public:
    const QelFactory* GetQelFactory() const override;
    static QelFactory* ClassFactory();
};

#endif
