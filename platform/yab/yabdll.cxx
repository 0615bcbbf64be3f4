/*
 * Provides the C entry points of the image core and access to its resource manager. GetCell walks
 * from the application through the data slot to the module head and its cell, giving null where a
 * link is missing. InitYabDll must run before YabGetResMgr returns anything.
 */
#include <yab/yabdoc.hxx>

#include <qel/app.hxx>
#include <qel/resmgr.hxx>

namespace
{
bool bInitialised = false;

ResMgr** GetCell()
{
    Application* pApp = GetpApp();
    void** ppSlot = pApp ? pApp->GetAppData(YAB_MODULE_DATA_SLOT) : nullptr;
    YabModuleHead* pHead = ppSlot ? static_cast<YabModuleHead*>(*ppSlot) : nullptr;
    return pHead ? pHead->ppResMgrCell : nullptr;
}
}

ResMgr* YabGetResMgr()
{
    ResMgr** ppCell = bInitialised ? GetCell() : nullptr;
    return ppCell ? *ppCell : nullptr;
}

void InitYabDll()
{
    bInitialised = true;
    ResMgr** ppCell = GetCell();
    // A manager already in the cell is reused, as after a DeInitYabDll.
    if (ppCell && !*ppCell)
        *ppCell = ResMgr::CreateResMgr(String("yab312"));
}

void DeInitYabDll()
{
    // The manager in the cell stays: the module data that holds the cell frees it.
    bInitialised = false;
}

YabDrawDocShell* CreateYabDrawDocShellDll()
{
    return new YabDrawDocShell;
}

MibObjectShell* CreateObjYabDrawDocShellDll(int32_t /*nCreateMode*/)
{
    return new YabDrawDocShell;
}
