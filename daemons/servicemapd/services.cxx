/*
 * Keeps a list of registered services and one transaction token in process-wide state, and answers
 * the remote calls that read or change them. The procedures that touch the list, and the one that
 * hands out the token, first drop whatever belongs to processes that have ended, so their answers
 * rest on a fresh check. Each procedure returns the address of a static result, because the reply
 * is encoded after it has returned.
 */
#include "services.hxx"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

Container aServiceDataList(1024, 16, 16);
// The code here changes holder and flag together: the pid goes back to 0 whenever the flag is
// cleared.
int32_t nTransactingProcess = 0;
uint8_t bTransactionRunning = 0;

namespace
{
char* CopyText(const char* p)
{
    return strdup(p != nullptr ? p : "");
}

bool TextEq(const char* a, const char* b)
{
    return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// Takes the entry's strings from strdup and the record from new, hence free and delete. The entry
// must already be out of the list, or the list would keep a dangling pointer.
void ReleaseEntry(ServiceData* pEntry)
{
    free(pEntry->s1);
    free(pEntry->s2);
    free(pEntry->s3);
    free(pEntry->s4);
    delete pEntry;
}

bool ProcessExists(int32_t nPid)
{
    char aPath[32];
    snprintf(aPath, sizeof aPath, "/proc/%d", nPid);
    return access(aPath, F_OK) == 0;
}
} // namespace

void purge_dead_services()
{
    // Without a readable /proc every process would look ended, and the whole list would be thrown
    // away.
    if (access("/proc", R_OK | X_OK) != 0)
        return;
    void* p = aServiceDataList.First();
    while (p != nullptr)
    {
        ServiceData* pEntry = static_cast<ServiceData*>(p);
        if (!ProcessExists(pEntry->pid))
        {
            if (pEntry->pid == nTransactingProcess)
            {
                nTransactingProcess = 0;
                bTransactionRunning = 0;
            }
            aServiceDataList.Remove();
            ReleaseEntry(pEntry);
            // Removal was at the container's current position, so the walk resumes from the
            // current object; calling Next here could pass over an entry unchecked.
            p = aServiceDataList.GetCurObject();
        }
        else
            p = aServiceDataList.Next();
    }
    // A holder that ended without ever registering a service would otherwise keep the token
    // until the daemon restarts, and every other client's transaction would wait on it.
    if (bTransactionRunning && !ProcessExists(nTransactingProcess))
    {
        nTransactingProcess = 0;
        bTransactionRunning = 0;
    }
}

void format_service_listing(char* pBuffer, size_t nSize)
{
    char aLine[SERVICEMAP_LINE_SIZE];
    size_t nUsed = 0;
    pBuffer[0] = '\0';
    auto Append = [&](int nWanted) {
        size_t nLen = nWanted < 0 ? 0 : static_cast<size_t>(nWanted);
        // A line of 300 characters becomes 255: the newline lands at index 254 and the NUL at 255.
        if (nLen >= sizeof aLine)
        {
            // Cut to the line buffer, keeping the line end so the next line starts its own.
            nLen = sizeof aLine - 1;
            aLine[nLen - 1] = '\n';
            aLine[nLen] = '\0';
        }
        // The extra 1 is the NUL. With 4000 bytes used of 4096, a line of 95 still fits and one of
        // 96 ends the listing, leaving the earlier text terminated.
        if (nUsed + nLen + 1 > nSize)
            return false;
        memcpy(pBuffer + nUsed, aLine, nLen + 1);
        nUsed += nLen;
        return true;
    };

    if (!Append(snprintf(aLine, sizeof aLine, "Transaction token is currently at process %d.\n",
                         nTransactingProcess)))
        return;
    for (uint32_t i = 0; i < aServiceDataList.Count(); ++i)
    {
        const ServiceData* p = static_cast<const ServiceData*>(aServiceDataList.GetObject(i));
        if (!Append(snprintf(aLine, sizeof aLine, "%15s\t%15s\t%d\t%15s\t%15s\t%d\n", p->s1, p->s2,
                             p->number, p->s3, p->s4, p->pid)))
            return;
    }
}

extern "C" bool_t* register_service_1_svc(ServiceData* pArg, struct svc_req*)
{
    static bool_t bResult;
    purge_dead_services();
    ServiceData* pEntry = new ServiceData;
    // The strings are copied because ServeCall frees the decoded argument after the reply, while
    // the entry stays in the list.
    pEntry->s1 = CopyText(pArg->s1);
    pEntry->s2 = CopyText(pArg->s2);
    pEntry->s3 = CopyText(pArg->s3);
    pEntry->s4 = CopyText("");
    pEntry->number = pArg->number;
    pEntry->pid = pArg->pid;
    aServiceDataList.Insert(pEntry);
    bResult = TRUE;
    return &bResult;
}

extern "C" bool_t* revoke_service_1_svc(ServiceData* pArg, struct svc_req*)
{
    static bool_t bResult;
    purge_dead_services();
    bResult = FALSE;
    for (uint32_t i = 0; i < aServiceDataList.Count(); ++i)
    {
        ServiceData* p = static_cast<ServiceData*>(aServiceDataList.GetObject(i));
        // The second string is not compared, and at most one entry goes per call.
        if (TextEq(p->s1, pArg->s1) && TextEq(p->s3, pArg->s3) && p->number == pArg->number
            && p->pid == pArg->pid)
        {
            aServiceDataList.Remove(i);
            ReleaseEntry(p);
            bResult = TRUE;
            break;
        }
    }
    return &bResult;
}

extern "C" int* get_service_1_svc(ServiceRequestData* pArg, struct svc_req*)
{
    static int nResult;
    purge_dead_services();
    // 0 stays the answer when no entry matches all three strings.
    nResult = 0;
    for (uint32_t i = 0; i < aServiceDataList.Count(); ++i)
    {
        const ServiceData* p = static_cast<const ServiceData*>(aServiceDataList.GetObject(i));
        if (TextEq(p->s1, pArg->key.k1) && TextEq(p->s2, pArg->r1) && TextEq(p->s3, pArg->r2))
        {
            nResult = p->number;
            break;
        }
    }
    return &nResult;
}

extern "C" bool_t* start_service_1_svc(StartServiceData*, struct svc_req*)
{
    static bool_t bResult;
    bResult = FALSE;
    return &bResult;
}

extern "C" char** dump_tables_1_svc(void*, struct svc_req*)
{
    static char aListing[SERVICEMAP_LISTING_SIZE];
    // The result type is a pointer to a string pointer, so the pointer itself must also outlive
    // the call.
    static char* pResult = aListing;
    purge_dead_services();
    format_service_listing(aListing, sizeof aListing);
    return &pResult;
}

extern "C" bool_t* get_token_1_svc(int* pPid, struct svc_req*)
{
    static bool_t bResult;
    purge_dead_services();
    bResult = FALSE;
    // A held token is refused at once, even to its own holder; the call never waits, so the client
    // has to ask again.
    if (!bTransactionRunning)
    {
        nTransactingProcess = *pPid;
        bTransactionRunning = 1;
        bResult = TRUE;
    }
    return &bResult;
}

extern "C" int* return_token_1_svc(int* pPid, struct svc_req*)
{
    static int nResult;
    nResult = 0;
    // A pid other than the recorded one changes nothing and gets 0.
    if (*pPid == nTransactingProcess)
    {
        bTransactionRunning = 0;
        nTransactingProcess = 0;
        nResult = 1;
    }
    return &nResult;
}
