/*
 * Keeps the connected processes of this host with their FIFOs and domains, and carries out the
 * procedures that change or query them. A connect makes four FIFOs and stores a Connection under
 * its pid, domains are added to it by id, and teardown_connection undoes both. Requests for this
 * host are resolved by find_target, and an event then goes out on the target's cPipe; requests for
 * another host pass through forward_begin and forward_client. Results are static and may point
 * into a Connection's strings, so a reply has to be encoded before the next call.
 */
#include "xdrproc.hxx"
#include "registry.hxx"

#include "forward.hxx"
#include "pipemsg.hxx"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

// Keyed by pid. The table holds bare pointers, so whoever removes an entry must hand it to
// teardown_connection.
Table aApps(16, 16);

namespace
{
String aLocalHostName;

// Descriptors below FD_SETSIZE kept free for the RPC library's sockets, which it watches only
// there; request FIFOs may not take them.
const int EVENTD_RPC_RESERVE = 64;

// Indexed by PIPE_S to PIPE_CRET, so the order must match PathOf and FdOf. Process 812 gets
// /tmp/812.SPipe as its first path.
const char* const aPipeSuffix[4] = { "SPipe", "SRetPipe", "CPipe", "CRetPipe" };

String* PathOf(Connection* pConn, int nPipe)
{
    switch (nPipe)
    {
    case PIPE_S: return &pConn->sPipePath;
    case PIPE_SRET: return &pConn->sRetPipePath;
    case PIPE_C: return &pConn->cPipePath;
    default: return &pConn->cRetPipePath;
    }
}

int32_t* FdOf(Connection* pConn, int nPipe)
{
    switch (nPipe)
    {
    case PIPE_S: return &pConn->sPipeFd;
    case PIPE_SRET: return &pConn->sRetPipeFd;
    case PIPE_C: return &pConn->cPipeFd;
    default: return &pConn->cRetPipeFd;
    }
}

// Makes path as a FIFO that only the connecting process's user may use and opens it. An
// existing file of that name, whatever it is, is left alone and not opened.
int make_fifo(const char* pPath, uid_t nOwner, gid_t nGroup, bool bOwnerKnown, FifoIdentity& rMade)
{
    // The mask belongs to the whole process: it is cleared so that the mode comes out as exactly
    // 0600, and put back at once.
    mode_t nOldMask = umask(0);
    int nResult = mknod(pPath, S_IFIFO | 0600, 0);
    umask(nOldMask);
    if (nResult != 0)
        return -1;

    // Opened for both directions, a FIFO needs no peer on Linux, and reads meet no end of file
    // when the client closes its end. O_NOFOLLOW refuses a symbolic link put in place since mknod.
    int fd = open(pPath, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat aStat;
    if (fd < 0)
    {
        // Ours all the same, so teardown may remove it.
        if (lstat(pPath, &aStat) == 0 && S_ISFIFO(aStat.st_mode))
            rMade = FifoIdentity{ true, aStat.st_dev, aStat.st_ino };
        return -1;
    }
    // The open descriptor is examined rather than the path, since the name may point to something
    // else by now.
    if (fstat(fd, &aStat) != 0 || !S_ISFIFO(aStat.st_mode))
    {
        close(fd);
        return -1;
    }
    rMade = FifoIdentity{ true, aStat.st_dev, aStat.st_ino };
    // Only root can give a file away, and a FIFO for a root process has the right owner already. A
    // failure is reported, but the FIFO stays in use.
    if (bOwnerKnown && geteuid() == 0 && nOwner != 0)
    {
        if (fchown(fd, nOwner, nGroup) != 0)
            fprintf(stderr, "eventd: cannot hand %s to its user\n", pPath);
    }
    return fd;
}

// Moves a descriptor that never goes into the select set above it where the limit allows, so
// that the numbers below FD_SETSIZE stay free for request FIFOs and RPC sockets.
int32_t MoveAboveSelectSet(int32_t fd)
{
    // With an FD_SETSIZE of 1024, descriptor 9 becomes 1024 or the next free number above. A
    // failed open (-1) passes through, and if no high number is to be had the low one is kept.
    if (fd < 0 || fd >= FD_SETSIZE)
        return fd;
    int nHigh = fcntl(fd, F_DUPFD_CLOEXEC, FD_SETSIZE);
    if (nHigh < 0)
        return fd;
    close(fd);
    return nHigh;
}

// Device and inode must match what make_fifo recorded, so a file that someone else has since put
// under the same name stays.
void unlink_if_ours(const String& rPath, const FifoIdentity& rMade)
{
    struct stat aStat;
    if (!rMade.bMade || lstat(rPath.GetStr(), &aStat) != 0)
        return;
    if (S_ISFIFO(aStat.st_mode) && aStat.st_dev == rMade.nDev && aStat.st_ino == rMade.nIno)
        unlink(rPath.GetStr());
}

// Null counts as the empty string, as XDR records may hold null pointers where a String is merely
// empty.
bool StrEq(const char* a, const char* b)
{
    return strcmp(a ? a : "", b ? b : "") == 0;
}
} // namespace

const char* local_host_name()
{
    // The name is asked for once and then kept; if uname fails it stays empty and the next call
    // tries again.
    if (aLocalHostName.Len() == 0)
    {
        struct utsname aName;
        if (uname(&aName) == 0)
            aLocalHostName = String(aName.nodename);
    }
    return aLocalHostName.GetStr();
}

bool is_this_host(const char* pHost)
{
    return pHost == nullptr || pHost[0] == '\0' || strcmp(pHost, local_host_name()) == 0;
}

// Takes ownership and deletes pConn. It must not be in aApps any more, or the table would keep a
// dangling pointer.
void teardown_connection(Connection* pConn)
{
    for (void* p = pConn->domains.First(); p != nullptr; p = pConn->domains.Next())
        delete static_cast<DomainEntry*>(p);
    pConn->domains.Clear();
    for (int i = PIPE_S; i <= PIPE_CRET; ++i)
    {
        int32_t* pFd = FdOf(pConn, i);
        if (*pFd != -1)
        {
            // The system may give the number to another FIFO right after close, which would then
            // inherit the stalled mark and capacity of this one.
            pipe_forget_fd(*pFd);
            close(*pFd);
            if (*pFd < FD_SETSIZE)
                FD_CLR(*pFd, &svc_fdset);
            *pFd = -1;
        }
    }
    for (int i = PIPE_S; i <= PIPE_CRET; ++i)
        unlink_if_ours(*PathOf(pConn, i), pConn->aMade[i]);
    delete pConn;
}

void purge_dead_connections()
{
    // Without a readable /proc each process would look dead and lose its connection, so nothing is
    // purged then.
    if (access("/proc", R_OK | X_OK) != 0)
        return;
    void* p = aApps.First();
    while (p != nullptr)
    {
        Connection* pConn = static_cast<Connection*>(p);
        String aProc = String("/proc/") + String(pConn->pid);
        if (access(aProc.GetStr(), F_OK) != 0)
        {
            // The key is read from the cursor and the entry removed before teardown frees the
            // connection.
            aApps.Remove(aApps.GetCurKey());
            teardown_connection(pConn);
            p = aApps.GetCurObject();
        }
        else
            p = aApps.Next();
    }
}

DomainEntry* find_domain(Connection* pConn, const DomainAddress* pAddr, int32_t nKind,
                         uint32_t* pDomainId)
{
    // A nonzero id decides alone: names and kind are not compared, and pDomainId is set even if no
    // such domain exists. Otherwise application name, domain name and kind must all match.
    if (pAddr->domainId != 0)
    {
        *pDomainId = pAddr->domainId;
        return static_cast<DomainEntry*>(pConn->domains.Get(pAddr->domainId));
    }
    if (!StrEq(pConn->appName.GetStr(), pAddr->appName))
        return nullptr;
    for (void* p = pConn->domains.First(); p != nullptr; p = pConn->domains.Next())
    {
        DomainEntry* pEntry = static_cast<DomainEntry*>(p);
        if (pEntry->kind == nKind && StrEq(pEntry->name.GetStr(), pAddr->domainName))
        {
            *pDomainId = pConn->domains.GetCurKey();
            return pEntry;
        }
    }
    return nullptr;
}

Connection* find_target(const DomainAddress* pAddr, int32_t nKind, const DomainAddress* pFrom,
                        DomainEntry** ppDomain, uint32_t* pDomainId)
{
    // A pid means something only on its own host, so a sender elsewhere counts as 0 and excludes
    // no process here.
    int32_t nSender = 0;
    if (pFrom != nullptr && pFrom->host != nullptr && strcmp(pFrom->host, local_host_name()) == 0)
        nSender = pFrom->pid;

    Connection* pFound = nullptr;
    DomainEntry* pDomain = nullptr;
    if (pAddr->pid != 0)
    {
        pFound = static_cast<Connection*>(aApps.Get(static_cast<uint32_t>(pAddr->pid)));
        if (pFound != nullptr)
            pDomain = find_domain(pFound, pAddr, nKind, pDomainId);
    }
    else
    {
        // With pid 0 the first match in table order wins, leaving out the sender: if 300 sends and
        // both 300 and 412 have the domain, 412 gets it.
        for (void* p = aApps.First(); p != nullptr; p = aApps.Next())
        {
            if (aApps.GetCurKey() == static_cast<uint32_t>(nSender))
                continue;
            Connection* pConn = static_cast<Connection*>(p);
            pDomain = find_domain(pConn, pAddr, nKind, pDomainId);
            if (pDomain != nullptr)
            {
                pFound = pConn;
                break;
            }
        }
    }
    if (pFound == nullptr || pDomain == nullptr)
        return nullptr;
    // Covers the sender that names its own pid, which the lookup above does not leave out.
    if (static_cast<uint32_t>(pFound->pid) == static_cast<uint32_t>(nSender))
        return nullptr;
    *ppDomain = pDomain;
    return pFound;
}

extern "C" ConnectReturnEvent* localconnect_1_svc(ConnectEvent* pArg, struct svc_req*)
{
    static ConnectReturnEvent aResult;
    uint32_t nKey = static_cast<uint32_t>(pArg->pid);
    // A second connect under a registered pid gets no result and leaves the first connection as it
    // is.
    if (aApps.IsKeyValid(nKey))
        return nullptr;

    Connection* pConn = new Connection;
    pConn->pid = pArg->pid;
    pConn->appName = String(pArg->appName);
    String aPrefix = String("/tmp/") + String(pArg->pid) + ".";
    for (int i = PIPE_S; i <= PIPE_CRET; ++i)
        *PathOf(pConn, i) = aPrefix + aPipeSuffix[i];

    // Frees descriptors and FIFO names of ended processes before new ones are made. The new
    // connection is not in aApps yet, so the purge cannot take it.
    purge_dead_connections();

    // The FIFOs belong to the user that runs the connecting process, when it can be told.
    struct stat aProc;
    String aProcPath = String("/proc/") + String(pArg->pid);
    bool bOwnerKnown = pArg->pid > 0 && stat(aProcPath.GetStr(), &aProc) == 0;
    for (int i = PIPE_S; i <= PIPE_CRET; ++i)
        *FdOf(pConn, i) = make_fifo(PathOf(pConn, i)->GetStr(), bOwnerKnown ? aProc.st_uid : 0,
                                    bOwnerKnown ? aProc.st_gid : 0, bOwnerKnown, pConn->aMade[i]);
    // Only sPipe is watched by select, so it alone keeps a low number.
    pConn->sRetPipeFd = MoveAboveSelectSet(pConn->sRetPipeFd);
    pConn->cPipeFd = MoveAboveSelectSet(pConn->cPipeFd);
    pConn->cRetPipeFd = MoveAboveSelectSet(pConn->cRetPipeFd);

    // With an FD_SETSIZE of 1024 the limit is 960: descriptor 959 is accepted, 960 refused.
    // Teardown also removes the FIFOs just made.
    if (pConn->sPipeFd >= FD_SETSIZE - EVENTD_RPC_RESERVE)
    {
        fprintf(stderr, "eventd: no room in the descriptor set for process %d; connect refused\n",
                pArg->pid);
        teardown_connection(pConn);
        return nullptr;
    }
    if (pConn->sPipeFd != -1)
        FD_SET(pConn->sPipeFd, &svc_fdset);
    aApps.Insert(nKey, pConn);

    // The reply borrows the connection's own strings; they must not be freed with it and last
    // until teardown.
    aResult.sPipe = const_cast<char*>(pConn->sPipePath.GetStr());
    aResult.sRetPipe = const_cast<char*>(pConn->sRetPipePath.GetStr());
    aResult.cPipe = const_cast<char*>(pConn->cPipePath.GetStr());
    aResult.cRetPipe = const_cast<char*>(pConn->cRetPipePath.GetStr());
    return &aResult;
}

extern "C" void* localdisconnect_1_svc(int* pPid, struct svc_req*)
{
    static char aResult;
    Connection* pConn = static_cast<Connection*>(aApps.Remove(static_cast<uint32_t>(*pPid)));
    if (pConn != nullptr)
        teardown_connection(pConn);
    return &aResult;
}

extern "C" void* domainconnect_1_svc(InfoEvent* pArg, struct svc_req*)
{
    static char aResult;
    Connection* pConn = static_cast<Connection*>(aApps.Get(static_cast<uint32_t>(pArg->addr.pid)));
    // An unknown pid or an id already taken changes nothing, and the caller gets the same void
    // answer; the first registration of an id stands.
    if (pConn == nullptr || pConn->domains.IsKeyValid(pArg->addr.domainId))
        return &aResult;
    DomainEntry* pEntry = new DomainEntry;
    pEntry->name = String(pArg->addr.domainName);
    pEntry->kind = pArg->kind;
    pConn->domains.Insert(pArg->addr.domainId, pEntry);
    return &aResult;
}

extern "C" void* domaindisconnect_1_svc(DomainAddress* pArg, struct svc_req*)
{
    static char aResult;
    Connection* pConn = static_cast<Connection*>(aApps.Get(static_cast<uint32_t>(pArg->pid)));
    // Remove is relied on to give null for an unknown id, which delete accepts.
    if (pConn != nullptr)
        delete static_cast<DomainEntry*>(pConn->domains.Remove(pArg->domainId));
    return &aResult;
}

extern "C" InfoEvent* inforequest_1_svc(InfoEvent* pArg, struct svc_req*)
{
    // Its strings belong to the registry, so it must never go through xdr_free; that is why
    // forwarded answers are kept apart in pForwarded.
    static InfoEvent aResult;
    // A forwarded answer is decoded into the client stub's record; its strings are released
    // before the next forward reuses it.
    static InfoEvent* pForwarded = nullptr;
    if (pForwarded != nullptr)
    {
        xdr_free(XdrProc(xdr_InfoEvent), reinterpret_cast<char*>(pForwarded));
        pForwarded = nullptr;
    }

    if (is_this_host(pArg->addr.host))
    {
        DomainEntry* pDomain = nullptr;
        uint32_t nDomainId = 0;
        Connection* pConn = find_target(&pArg->addr, pArg->kind, nullptr, &pDomain, &nDomainId);
        if (pConn == nullptr)
            return nullptr;
        aResult.addr.host = const_cast<char*>(local_host_name());
        aResult.addr.pid = pConn->pid;
        aResult.addr.appName = const_cast<char*>(pConn->appName.GetStr());
        aResult.addr.domainName = const_cast<char*>(pDomain->name.GetStr());
        aResult.addr.domainId = nDomainId;
        aResult.kind = pDomain->kind;
        return &aResult;
    }

    // Child and Refused both end without a result here: in the first case the child answers, in
    // the second there is no answer to give.
    if (forward_begin() != ForwardPlace::Here)
        return nullptr;
    CLIENT* pClient = forward_client(pArg->addr.host);
    if (pClient == nullptr)
        return nullptr;
    pForwarded = inforequest_1(pArg, pClient);
    // The authentication handle is not released by clnt_destroy, and it has to go first because it
    // is reached through the client.
    auth_destroy(pClient->cl_auth);
    clnt_destroy(pClient);
    return pForwarded;
}

extern "C" bool_t* sendappevent_1_svc(AppEvent* pArg, struct svc_req*)
{
    static bool_t bResult;
    // The static keeps the previous call's answer, so it is reset before any path can return it.
    bResult = FALSE;
    if (is_this_host(pArg->to.host))
    {
        DomainEntry* pDomain = nullptr;
        uint32_t nDomainId = 0;
        // The sender is passed along so that an event addressed by name does not come back to it.
        Connection* pConn = find_target(&pArg->to, 1, &pArg->from, &pDomain, &nDomainId);
        if (pConn != nullptr)
        {
            // An event addressed by name carries the id it was resolved to, so the receiver sees
            // which domain is meant.
            pArg->to.domainId = nDomainId;
            bResult = pipe_transfer(pConn->cPipeFd, pArg, XdrProc(xdr_AppEvent),
                                    XDR_ENCODE, false)
                          ? TRUE
                          : FALSE;
        }
        return &bResult;
    }

    switch (forward_begin())
    {
    case ForwardPlace::Child: return nullptr;
    case ForwardPlace::Refused: return &bResult;
    case ForwardPlace::Here: break;
    }
    CLIENT* pClient = forward_client(pArg->to.host);
    if (pClient != nullptr)
    {
        bool_t* pRemote = sendappevent_1(pArg, pClient);
        // A failed call gives null and counts as FALSE; an answer is copied out of the stub's own
        // storage.
        bResult = pRemote != nullptr ? *pRemote : FALSE;
        auth_destroy(pClient->cl_auth);
        clnt_destroy(pClient);
    }
    return &bResult;
}
