// The document side of the image program's document class: the class factory, the creation
// functions that forward to the image core, the document factory with its filters.
#include <yab/yabdoc.hxx>

#include "moddata.hxx"
#include "yabdll.hxx"

#include <memory>
#include <cstddef>
#include <type_traits>
#include <hox/object.hxx>
#include <mib/app.hxx>
#include <pom/grfilter.hxx>
#include <qel/app.hxx>
#include <qel/resmgr.hxx>
#include <tulk/config.hxx>
#include <tulk/container.hxx>

#include "yabclip.hxx"

// The core reads this object through YabModuleHead, so both fields must stay at the same offsets
// in the two types; standard layout makes offsetof well defined.
static_assert(std::is_standard_layout_v<YabModuleData> && offsetof(YabModuleData, pFactory) == offsetof(YabModuleHead, pFactory) &&
                  offsetof(YabModuleData, ppResMgrCell) == offsetof(YabModuleHead, ppResMgrCell),
              "the image core reads the module data's head");

namespace
{
const QelGlobalName aDocClassId(0xEA60C941, 0x2C6C, 0x101C, 0x8E, 0x2C, 0x00, 0x00, 0x1B, 0x4C, 0xC7, 0x11);

// The factory lives for the run; this only makes sure it goes with the process.
std::unique_ptr<MibObjectFactory>& GetFactoryOwner()
{
    static std::unique_ptr<MibObjectFactory> pOwner;
    return pOwner;
}

struct FilterEntry
{
    String aName;
    String aWildcard;
    String aThird;
    // InitFactory starts an import entry at 0x41 and an export-only one at 0x42; an import entry
    // that can also export becomes 0x41 | 0x02 = 0x43.
    uint16_t nFlags = 0;
};
}

// The cell starts out holding null and is deleted with its content in the destructor. The object
// is published in the application's data slot, where Get finds it; without an application it stays
// unpublished.
YabModuleData::YabModuleData() : ppResMgrCell(new ResMgr*(nullptr))
{
    if (Application* pApp = GetpApp())
        *pApp->GetAppData(YAB_MODULE_DATA_SLOT) = this;
}

YabModuleData::~YabModuleData()
{
    delete *ppResMgrCell;
    delete ppResMgrCell;
    if (Application* pApp = GetpApp())
    {
        void** ppSlot = pApp->GetAppData(YAB_MODULE_DATA_SLOT);
        // The slot is cleared only if it still points here, so that the end of this object does
        // not unhook a newer one.
        if (*ppSlot == this)
            *ppSlot = nullptr;
    }
}

YabModuleData* YabModuleData::Get()
{
    Application* pApp = GetpApp();
    return pApp ? static_cast<YabModuleData*>(*pApp->GetAppData(YAB_MODULE_DATA_SLOT)) : nullptr;
}

MibObjectFactory* YabDrawDocShell::ClassFactory()
{
    // Outside the run there is no module data, and so no factory.
    YabModuleData* pData = YabModuleData::Get();
    if (!pData)
        return nullptr;
    if (!pData->pFactory)
    {
        // A run makes one factory; a later run (tests) gets a new one.
        std::unique_ptr<MibObjectFactory>& rOwner = GetFactoryOwner();
        // The assignment deletes the factory of an earlier run, so a pointer to that one must not
        // be kept for the next run.
        rOwner = std::make_unique<MibObjectFactory>(aDocClassId, String("YabDrawDocShell"), YabDrawDocShell::CreateInstance);
        rOwner->PutSuperClass(QelInPlaceObject::ClassFactory());
        pData->pFactory = rOwner.get();
    }
    return pData->pFactory;
}

void* YabDrawDocShell::CreateInstance(QelObject** ppObj)
{
    YabDrawDocShell* pShell = NewYabDrawDocShell();
    // The shell goes out twice: as a QelObject through ppObj and as an untyped YabDrawDocShell
    // pointer in the return value. The two addresses may differ, so one must not be used for the
    // other. Both are null when the core gives no shell.
    if (ppObj)
        *ppObj = pShell ? static_cast<QelObject*>(pShell) : nullptr;
    return pShell;
}

MibObjectShell* YabDrawDocShell::CreateObject(MibObjectCreateMode eMode)
{
    return NewYabDrawObject(eMode);
}

MibObjectFactory* YabDrawDocShell::GetFactory()
{
    return ClassFactory();
}

void RegisterYabFactory(unsigned short nFactoryId)
{
    MibObjectFactory* pFactory = YabDrawDocShell::ClassFactory();
    if (!pFactory)
        return;
    pFactory->Construct(nFactoryId, YabDrawDocShell::CreateObject, String("vimage3"));
    // InitFactory is only handed over here; the filters are added when it is called.
    pFactory->RegisterInitFactory(YabDrawDocShell::InitFactory);
}

void YabDrawDocShell::InitFactory()
{
    MibObjectFactory* pFactory = ClassFactory();
    if (!pFactory)
        return;
    const uint32_t nFormat = RegisterFormatName(String("VelkImageDocument"));
    pFactory->RegisterFilter(String("VelkImage 3.0"), String("*.yab"), 0x28, nFormat, String("Tnwe.yab"),
                             String("VelkImage 3.0"), 20032, String(), String());

    // The filter lists come from the graphic filter's configuration file, at the same path that
    // DetectFilter uses to find format numbers.
    Config aConfig(GetGrfFilter().GetConfigPath().GetFull(FSYS_STYLE_HOST, false, 0xFFF9));
    Container aList(1024, 16, 16);

    aConfig.SetGroup(String("Graphics Filters - Import"));
    const uint16_t nImports = aConfig.GetKeyCount();
    for (uint16_t n = 0; n < nImports; ++n)
    {
        const String aValue = aConfig.ReadKey(n);
        FilterEntry* pEntry = new FilterEntry;
        // Fields are split at commas and counted from 0: a value "Foo,x,foo" gives the name Foo
        // and the wildcard *.foo.
        pEntry->aName = aValue.GetToken(0, ',');
        pEntry->aWildcard = String("*.") + aValue.GetToken(2, ',');
        pEntry->nFlags = 0x41;
        aList.Insert(pEntry, CONTAINER_APPEND);
    }

    aConfig.SetGroup(String("Graphics Filters - Export"));
    const uint16_t nExports = aConfig.GetKeyCount();
    for (uint16_t n = 0; n < nExports; ++n)
    {
        const String aValue = aConfig.ReadKey(n);
        const String aName = aValue.GetToken(0, ',');
        String aKind = aValue.GetToken(5, ',');
        aKind.ToLower();
        // Export filters are taken only when field 5 is "pix", in upper or lower case.
        if (!aKind.Equals(String("pix")))
            continue;
        FilterEntry* pFound = nullptr;
        for (uint32_t i = 0; i < aList.Count() && !pFound; ++i)
        {
            FilterEntry* pEntry = static_cast<FilterEntry*>(aList.GetObject(i));
            if (pEntry->aName.Equals(aName))
                pFound = pEntry;
        }
        // A name already in the list gains the export bit instead of a second entry. An export
        // name that comes twice also ends here, as the first one has been added to the list.
        if (pFound)
            pFound->nFlags |= 0x02;
        else
        {
            FilterEntry* pEntry = new FilterEntry;
            pEntry->aName = aName;
            pEntry->aWildcard = String("*.") + aValue.GetToken(2, ',');
            pEntry->nFlags = 0x42;
            aList.Insert(pEntry, CONTAINER_APPEND);
        }
    }

    for (uint32_t i = 0; i < aList.Count(); ++i)
    {
        FilterEntry* pEntry = static_cast<FilterEntry*>(aList.GetObject(i));
        pFactory->RegisterFilter(pEntry->aName, pEntry->aWildcard, pEntry->nFlags, 0, pEntry->aThird, String("OS/2"),
                                 20032, String(), String());
        // The container holds untyped pointers, so each entry is deleted by hand after its last
        // use; Clear then drops the pointers that are left dangling.
        delete pEntry;
    }
    aList.Clear();
}
