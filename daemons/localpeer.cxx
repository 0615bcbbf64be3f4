/*
 * Decides whether an address, an RPC caller or a host name belongs to this machine. The caller and
 * host name checks both reduce their input to socket addresses and leave the verdict to
 * IsLocalAddress, which tries the cheap family and loopback tests before walking the interface
 * list. A failed lookup counts as not local.
 */
#include "localpeer.hxx"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

namespace
{
// Ports are ignored, because a caller's port has no counterpart in an interface's address;
// families other than IPv4 and IPv6 never match.
bool SameAddress(const struct sockaddr* a, const struct sockaddr* b)
{
    if (a->sa_family != b->sa_family)
        return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr
               == reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    if (a->sa_family == AF_INET6)
        return memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                      &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}
} // namespace

bool IsLocalAddress(const struct sockaddr* pAddr)
{
    if (pAddr == nullptr)
        return false;
    // Declared at function scope because pAddr may point to it until the interface walk ends.
    sockaddr_in mapped{};
    if (pAddr->sa_family == AF_LOCAL)
        return true;
    if (pAddr->sa_family == AF_INET6)
    {
        const in6_addr& a6 = reinterpret_cast<const sockaddr_in6*>(pAddr)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a6))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&a6))
        {
            mapped.sin_family = AF_INET;
            memcpy(&mapped.sin_addr, &a6.s6_addr[12], 4);
            pAddr = reinterpret_cast<const sockaddr*>(&mapped);
        }
    }
    if (pAddr->sa_family == AF_INET
        && (ntohl(reinterpret_cast<const sockaddr_in*>(pAddr)->sin_addr.s_addr) >> 24) == 127)
        return true;

    struct ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return false;
    bool bFound = false;
    // An interface without an address has a null ifa_addr.
    for (struct ifaddrs* p = pList; p != nullptr && !bFound; p = p->ifa_next)
        bFound = p->ifa_addr != nullptr && SameAddress(p->ifa_addr, pAddr);
    freeifaddrs(pList);
    return bFound;
}

bool IsLocalCaller(const struct svc_req* pRequest)
{
    if (pRequest == nullptr)
        return true;
    const struct netbuf* pCaller = svc_getrpccaller(pRequest->rq_xprt);
    if (pCaller == nullptr || pCaller->buf == nullptr || pCaller->len < sizeof(sa_family_t))
        return false;
    return IsLocalAddress(static_cast<const struct sockaddr*>(pCaller->buf));
}

bool IsHostThisMachine(const char* pHost)
{
    struct addrinfo hints{};
    // One socket type keeps getaddrinfo from repeating each address per type.
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* pList = nullptr;
    if (pHost == nullptr || getaddrinfo(pHost, nullptr, &hints, &pList) != 0)
        return false;
    bool bLocal = false;
    // One local address among those resolved is enough.
    for (struct addrinfo* p = pList; p != nullptr && !bLocal; p = p->ai_next)
        bLocal = IsLocalAddress(p->ai_addr);
    freeaddrinfo(pList);
    return bLocal;
}
