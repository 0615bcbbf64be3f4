/*
 * Provides the factories of the two base classes, each built on first use and alive until static
 * destruction. The virtual GetQelFactory answers the one for an object's actual class, and the
 * super class link lets QelFactory::Is lead from the in-place class to QelObject.
 */
#include <hox/object.hxx>

QelObject::~QelObject() = default;

QelFactory* QelObject::ClassFactory()
{
    // With no creation function, CreateInstance on this factory answers null.
    static QelFactory aFactory(QelGlobalName(0x7BD0A600, 0x2C6C, 0x101C, 0x8E, 0x2C, 0x00, 0x00, 0x1B, 0x4C, 0xC7, 0x01),
                               String("QelObject"), nullptr);
    return &aFactory;
}

const QelFactory* QelObject::GetQelFactory() const
{
    return ClassFactory();
}

namespace
{
QelFactory* MakeInPlaceFactory()
{
    static QelFactory aFactory(QelGlobalName(0x7BD0A601, 0x2C6C, 0x101C, 0x8E, 0x2C, 0x00, 0x00, 0x1B, 0x4C, 0xC7, 0x01),
                               String("QelInPlaceObject"), nullptr);
    aFactory.PutSuperClass(QelObject::ClassFactory());
    return &aFactory;
}
}

QelFactory* QelInPlaceObject::ClassFactory()
{
    // The static pointer makes the helper run once, so the super class is linked before a caller
    // sees the factory.
    static QelFactory* pFactory = MakeInPlaceFactory();
    return pFactory;
}

const QelFactory* QelInPlaceObject::GetQelFactory() const
{
    return ClassFactory();
}
