// The event daemon's registry: one Connection per application process of this host, each with
// its four FIFOs and its domains.
#ifndef EVENTD_REGISTRY_HXX
#define EVENTD_REGISTRY_HXX

#include <cstdint>
#include <sys/types.h>
#include <tulk/string.hxx>
#include <tulk/table.hxx>

#include "velkview.h"

struct DomainEntry
{
    String name;
    int32_t kind = 0;
};

// A FIFO this daemon made, so that teardown removes that file and nothing else.
struct FifoIdentity
{
    bool bMade = false;
    dev_t nDev = 0;
    ino_t nIno = 0;
};

enum ConnectionPipe
{
    PIPE_S = 0,
    PIPE_SRET = 1,
    PIPE_C = 2,
    PIPE_CRET = 3
};

struct Connection
{
    Table domains{ 16, 16 };    // domain id -> DomainEntry*, owned
    String sPipePath;
    String sRetPipePath;
    String cPipePath;
    String cRetPipePath;
    int32_t sPipeFd = -1;
    int32_t sRetPipeFd = -1;
    int32_t cPipeFd = -1;
    int32_t cRetPipeFd = -1;
    FifoIdentity aMade[4];
    String appName;
    int32_t pid = 0;
};

// Process id -> Connection*. The connections are owned by the registry's teardown.
extern Table aApps;

const char* local_host_name();
bool is_this_host(const char* pHost);

DomainEntry* find_domain(Connection* pConn, const DomainAddress* pAddr, int32_t nKind,
                         uint32_t* pDomainId);
Connection* find_target(const DomainAddress* pAddr, int32_t nKind, const DomainAddress* pFrom,
                        DomainEntry** ppDomain, uint32_t* pDomainId);
void purge_dead_connections();
// Closes, unlinks and deletes a connection already removed from aApps.
void teardown_connection(Connection* pConn);

#endif
