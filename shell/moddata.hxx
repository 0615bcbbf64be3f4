#ifndef SHELL_MODDATA_HXX
#define SHELL_MODDATA_HXX

class MibObjectFactory;
class ResMgr;

// The image program's data for one run, reachable through application data slot 24 while it
// exists: the document factory (not owned) and the cell of the image core's resource manager.
// The core fills the cell; the cell owns what it holds, and this object frees it.
// The two fields stay first and in this order: the core reads them.
class YabModuleData
{
public:
    YabModuleData();
    ~YabModuleData();
    YabModuleData(const YabModuleData&) = delete;
    YabModuleData& operator=(const YabModuleData&) = delete;

    // The module data of the run, or null outside it.
    static YabModuleData* Get();

    MibObjectFactory* pFactory = nullptr;
    ResMgr** ppResMgrCell = nullptr;
};

void RegisterYabFactory(unsigned short nFactoryId);

#endif
