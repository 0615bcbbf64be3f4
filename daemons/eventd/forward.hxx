// Requests for another host go to the eventd of that host. In the running daemon each forward
// runs in a child process of its own, so that a slow or unreachable host holds up only the
// caller that asked for it: the child inherits the caller's transport (or reply FIFO) as it was
// at the call, carries out the call, answers through the very path the daemon would have
// answered through, and ends. Called directly (the tests), forwards run in place.
#ifndef EVENTD_FORWARD_HXX
#define EVENTD_FORWARD_HXX

#include <rpc/rpc.h>

enum class ForwardPlace
{
    Here,       // carry out the forward and answer as usual
    Child,      // a child answers: the daemon sends nothing
    Refused     // no forward can be started now: answer as for a host that cannot be reached
};

// Forwards of the running daemon go to children.
void forward_in_children(bool bOn);
// Where the forward that is about to begin is carried out.
ForwardPlace forward_begin();
// In a forward's child, once it has answered: ends it. Does nothing elsewhere.
void forward_finish();

// A client of the eventd on pHost; null when pHost is this machine (the daemon would wait on
// itself) or its daemon cannot be reached. Replaceable, so that fuzzing reaches no network.
extern CLIENT* (*forward_client)(const char* pHost);

#endif
