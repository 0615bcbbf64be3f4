#include <qel/ipc/ipcsvc.hxx>

#include <algorithm>
#include <vector>

// Managers in the order they were made; a function-local list so that managers made by other
// libraries' static objects find it ready.
static std::vector<QelIPCServiceMgr*>& Managers()
{
    static std::vector<QelIPCServiceMgr*>* pList = new std::vector<QelIPCServiceMgr*>;
    return *pList;
}

QelIPCServiceMgr::QelIPCServiceMgr()
{
    Managers().push_back(this);
}

QelIPCServiceMgr::~QelIPCServiceMgr()
{
    std::vector<QelIPCServiceMgr*>& rList = Managers();
    rList.erase(std::remove(rList.begin(), rList.end(), this), rList.end());
}

QelIPCService* QelIPCServiceMgr::GetObject(const QelGlobalName&)
{
    return nullptr;
}

QelIPCService* QelIPCServiceMgr::FindService(const QelGlobalName& rId)
{
    std::vector<QelIPCServiceMgr*>& rList = Managers();
    for (auto it = rList.rbegin(); it != rList.rend(); ++it)
        if (QelIPCService* pService = (*it)->GetObject(rId))
            return pService;
    return nullptr;
}

int32_t QelIPCService::Request(uint32_t, QelSharedMemoryStream&, QelSharedMemoryStream&)
{
    return 0;
}

void QelIPCService::NotifyLock(bool) {}

QelIPCService::~QelIPCService() = default;
