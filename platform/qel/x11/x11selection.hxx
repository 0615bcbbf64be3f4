#ifndef QEL_X11_X11SELECTION_HXX
#define QEL_X11_X11SELECTION_HXX

// The X selections of one display connection, through a window of their own that is never
// shown: this process as the owner of CLIPBOARD and PRIMARY, answering other programs' requests
// for them, and as the requestor of any selection (CLIPBOARD, PRIMARY; a drag's XdndSelection).
//
// Requests are synchronous: the toolkit's call waits, with a time limit, for the events that
// answer it and for no others, so no other input is handled in the middle of a paste or a
// drop. Data arrives whole or in increments (INCR) and is refused once it passes the
// caller's limit. Xlib's types stay out of this header (their names clash with the
// toolkit's): an Atom or a server time is an unsigned long here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;
struct X11SelectionsImpl;

// Data on one side of a selection: the toolkit's offer behind this process's ownership, or
// what another owner offers. The same contract as the toolkit's X11Data, which Xlib's
// translation units cannot see (their names clash); the backend adapts one to the other.
class X11Data
{
public:
    virtual ~X11Data() = default;
    virtual std::vector<std::string> GetTypes() const = 0;
    virtual bool GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData) = 0;
};

class X11Selections
{
public:
    explicit X11Selections(_XDisplay* pDisplay);
    ~X11Selections();
    X11Selections(const X11Selections&) = delete;
    X11Selections& operator=(const X11Selections&) = delete;

    // Handles a selection event meant for this connection's selection window; false for
    // every other event.
    bool HandleEvent(_XEvent& rEvent);

    void SetClipboard(std::shared_ptr<X11Data> pOffer);
    std::shared_ptr<X11Data> GetClipboard();
    void SetPrimary(std::shared_ptr<X11Data> pOffer);
    std::shared_ptr<X11Data> GetPrimary();

    // What the owner of a selection offers at a server time; with aTypes given (a drag
    // names its types itself) the owner is not asked for its targets.
    std::shared_ptr<X11Data> MakeOffer(unsigned long nSelection, unsigned long nTime,
                                         const std::vector<std::string>* pTypes);

    unsigned long GetAtom(const char* pName) const;
    std::string GetAtomName(unsigned long nAtom) const;

private:
    std::shared_ptr<X11SelectionsImpl> mpImpl;
};

#endif
