#include "forward.hxx"

#include "localpeer.hxx"
#include "velkview.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Children in flight at most; a forward beyond that is answered as failed at once.
const int MAX_FORWARDS = 64;
// A child never outlives this, whatever the host and the network do (the call itself gives up
// after 25 seconds, reaching the host may take the system's connect time on top).
const unsigned FORWARD_LIFETIME_SECONDS = 60;

bool bInChildren = false;
bool bIsChild = false;
int nChildren = 0;

CLIENT* OpenClient(const char* pHost)
{
    if (IsHostThisMachine(pHost))
        return nullptr;
    return clnt_create(pHost, VELKVIEW, VELKVIEWVERS, "tcp");
}
} // namespace

CLIENT* (*forward_client)(const char* pHost) = OpenClient;

void forward_in_children(bool bOn)
{
    bInChildren = bOn;
}

ForwardPlace forward_begin()
{
    if (!bInChildren || bIsChild)
        return ForwardPlace::Here;
    while (nChildren > 0 && waitpid(-1, nullptr, WNOHANG) > 0)
        --nChildren;
    if (nChildren >= MAX_FORWARDS)
    {
        fprintf(stderr, "eventd: %d calls to other hosts under way; one more is refused\n", nChildren);
        return ForwardPlace::Refused;
    }
    pid_t nPid = fork();
    if (nPid < 0)
    {
        fprintf(stderr, "eventd: cannot start a call to another host\n");
        return ForwardPlace::Refused;
    }
    if (nPid > 0)
    {
        ++nChildren;
        return ForwardPlace::Child;
    }
    bIsChild = true;
    signal(SIGALRM, SIG_DFL);
    alarm(FORWARD_LIFETIME_SECONDS);
    return ForwardPlace::Here;
}

void forward_finish()
{
    // Nothing of the daemon's is left to tidy: the parent owns all of it.
    if (bIsChild)
        _exit(0);
}
