// xdndsource: drags data onto a window of the display as another program would, through the
// XDND protocol (version 5), and says whether the window took it.
//
//   xdndsource (--window ID | --title TITLE) [--at X,Y] [--timeout SECONDS]
//              (--png FILE | --data TYPE FILE | --file PATH)...
//
// --window takes a window id (decimal or 0x hex), --title the exact WM_NAME of a window; the
// drop goes to the XDND-aware window at or above it. --at is a point in that window's
// pixels (default: its middle). --png offers the file's bytes as image/png, --data as the
// given type; --file adds the path to a text/uri-list (made absolute, percent-escaped).
// Exit status: 0 the drop was taken, 1 it was refused, 2 anything else (bad arguments, no
// such window, a window that is no drop target, no answer in time).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One format on offer. The position of an item in the item list is also the position of its atom
// in aTypes, which is how a request finds its bytes.
struct Item
{
    std::string aType;
    std::vector<unsigned char> aData;
};

// Answers the exit status 2, so that main can report and leave in one return statement. The colon
// appears only when there is a detail to follow it.
int Fail(const char* pWhat, const std::string& rDetail = std::string())
{
    fprintf(stderr, "xdndsource: %s%s%s\n", pWhat, rDetail.empty() ? "" : ": ", rDetail.c_str());
    return 2;
}

// The monotonic clock keeps the timeout right when the system time is changed during the drag. 2 s
// and 500000000 ns give 2500.
int64_t NowMs()
{
    timespec aNow {};
    clock_gettime(CLOCK_MONOTONIC, &aNow);
    return int64_t(aNow.tv_sec) * 1000 + aNow.tv_nsec / 1000000;
}

// An empty file succeeds and leaves rData empty; old contents of rData are replaced.
bool ReadFile(const std::string& rPath, std::vector<unsigned char>& rData)
{
    std::ifstream aFile(rPath, std::ios::binary);
    if (!aFile)
        return false;
    rData.assign(std::istreambuf_iterator<char>(aFile), std::istreambuf_iterator<char>());
    return !aFile.bad();
}

std::string FileUri(const std::string& rPath)
{
    std::string aPath = rPath;
    if (aPath.empty() || aPath[0] != '/')
    {
        char aCwd[4096];
        if (getcwd(aCwd, sizeof aCwd))
            aPath = std::string(aCwd) + "/" + aPath;
    }
    std::string aUri = "file://";
    static const char aHex[] = "0123456789ABCDEF";
    for (unsigned char c : aPath)
    {
        bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      strchr("/-._~", c) != nullptr;
        // strchr also finds the terminating zero of its list, so a zero byte needs this test of
        // its own.
        if (bPlain && c != 0)
            aUri.push_back(char(c));
        else
        {
            // The high half of the byte comes first: 0xC3 gives 12 and 3, written as "%C3".
            aUri.push_back('%');
            aUri.push_back(aHex[c >> 4]);
            aUri.push_back(aHex[c & 15]);
        }
    }
    return aUri;
}

::Window FindByTitle(Display* pDisplay, ::Window nWindow, const std::string& rTitle)
{
    // The window itself is tested before its children, so an outer window wins over an inner one
    // with the same title. The comparison is exact, and None means that neither this window nor
    // one below it matched.
    char* pName = nullptr;
    if (XFetchName(pDisplay, nWindow, &pName) && pName)
    {
        bool bMatch = rTitle == pName;
        XFree(pName);
        if (bMatch)
            return nWindow;
    }
    ::Window nRoot = 0, nParent = 0;
    ::Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!XQueryTree(pDisplay, nWindow, &nRoot, &nParent, &pChildren, &nChildren))
        return None;
    ::Window nFound = None;
    // The server lists children from the bottom of the stack to the top; among siblings of the
    // same title the lowest is found. The first hit ends the loop.
    for (unsigned int i = 0; i < nChildren && nFound == None; ++i)
        nFound = FindByTitle(pDisplay, pChildren[i], rTitle);
    // The child list belongs to Xlib's allocator and is needed until the recursion is done, so it
    // is freed only here.
    if (pChildren)
        XFree(pChildren);
    return nFound;
}

// The XDND version the window speaks, 0 when it is no target.
long AwareVersion(Display* pDisplay, ::Window nWindow, Atom nAware)
{
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    long nVersion = 0;
    // Xlib hands out items of format 32 as unsigned long even where long has 64 bits, hence the
    // cast. A window without the property succeeds with no items, so the item count and format are
    // tested too and the version stays 0.
    if (XGetWindowProperty(pDisplay, nWindow, nAware, 0, 1, False, XA_ATOM, &nType, &nFormat, &nItems, &nAfter,
                           &pData) == Success && pData && nItems == 1 && nFormat == 32)
        nVersion = long(*reinterpret_cast<unsigned long*>(pData));
    // Xlib can allocate a buffer even when the value is not the expected one, so it is freed
    // whatever the test above said.
    if (pData)
        XFree(pData);
    return nVersion;
}

// Sends one client message of five longs, the shape all XDND messages have. The array reference
// makes the compiler hold callers to at most five values. With an empty event mask the server
// delivers the event to the client that created the window, whatever that client has selected. The
// flush sends it out at once instead of leaving it in Xlib's output buffer.
void SendMessage(Display* pDisplay, ::Window nTarget, Atom nMessage, const long (&aData)[5])
{
    XEvent aEvent {};
    aEvent.xclient.type = ClientMessage;
    aEvent.xclient.display = pDisplay;
    aEvent.xclient.window = nTarget;
    aEvent.xclient.message_type = nMessage;
    aEvent.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        aEvent.xclient.data.l[i] = aData[i];
    XSendEvent(pDisplay, nTarget, False, NoEventMask, &aEvent);
    XFlush(pDisplay);
}

} // namespace

// Runs in three stages: the arguments become items, the named window is resolved to the aware
// window that gets the messages, and then a small source window plays the dragging side. Enter and
// position are sent up front; from there on the event loop reacts to the target's requests and
// answers until one of them, or the deadline, decides the exit status.
int main(int argc, char** argv)
{
    std::string aTitle;
    unsigned long nWindowArg = 0;
    bool bAt = false;
    int nAtX = 0, nAtY = 0;
    int nTimeout = 10;
    std::vector<Item> aItems;
    std::vector<std::string> aFiles;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // Moves i only when another argument exists. A missing value gives null, which fails the
        // condition of its branch and so lets the chain fall through to the usage message.
        auto Next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* p = nullptr;
        // Base 0 lets the prefix choose the number system: 0x2a and 42 name the same window.
        if (a == "--window" && (p = Next()))
            nWindowArg = strtoul(p, nullptr, 0);
        else if (a == "--title" && (p = Next()))
            aTitle = p;
        else if (a == "--at" && (p = Next()))
            bAt = sscanf(p, "%d,%d", &nAtX, &nAtY) == 2;
        else if (a == "--timeout" && (p = Next()))
            nTimeout = atoi(p);
        else if ((a == "--png" || a == "--data") && (p = Next()))
        {
            Item aItem;
            // For --png the value already read is the file. For --data it is the type, and p moves
            // on to the file before the shared reading below.
            aItem.aType = "image/png";
            if (a == "--data")
            {
                aItem.aType = p;
                if (!(p = Next()))
                    return Fail("--data needs a type and a file");
            }
            if (!ReadFile(p, aItem.aData))
                return Fail("cannot read", p);
            aItems.push_back(std::move(aItem));
        }
        else if (a == "--file" && (p = Next()))
            aFiles.push_back(p);
        else
            return Fail("usage: xdndsource (--window ID | --title TITLE) [--at X,Y] [--timeout SECONDS] "
                        "(--png FILE | --data TYPE FILE | --file PATH)...");
    }
    // All --file paths share one item, one URI to a line with the CR LF ending that text/uri-list
    // asks for. It is added last, so it stands behind the --png and --data items in the order of
    // types.
    if (!aFiles.empty())
    {
        Item aList;
        aList.aType = "text/uri-list";
        for (const std::string& rFile : aFiles)
        {
            std::string aLine = FileUri(rFile) + "\r\n";
            aList.aData.insert(aList.aData.end(), aLine.begin(), aLine.end());
        }
        aItems.push_back(std::move(aList));
    }
    // A timeout that is not a number comes out of atoi as 0 and is turned down here as well.
    if (aItems.empty() || (aTitle.empty() && nWindowArg == 0) || nTimeout <= 0)
        return Fail("nothing to drag, or no window named");

    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return Fail("cannot open the display");
    ::Window nRootWindow = DefaultRootWindow(pDisplay);
    Atom nAware = XInternAtom(pDisplay, "XdndAware", False);
    ::Window nWindow = nWindowArg ? ::Window(nWindowArg) : FindByTitle(pDisplay, nRootWindow, aTitle);
    // Only the title search can end in None, because a window id of 0 counts as not given.
    if (nWindow == None)
        return Fail("no window titled", aTitle);
    // The point is in the named window; the messages go to the aware one at or above it.
    XWindowAttributes aAttributes {};
    if (!XGetWindowAttributes(pDisplay, nWindow, &aAttributes))
        return Fail("no such window");
    if (!bAt)
    {
        // A window 301 pixels wide gives 150; the point is still relative to the window here.
        nAtX = aAttributes.width / 2;
        nAtY = aAttributes.height / 2;
    }
    int nRootX = 0, nRootY = 0;
    ::Window nChild = None;
    // XDND positions are in root window coordinates, so the point is converted once, from the
    // named window and not from the target found below.
    XTranslateCoordinates(pDisplay, nWindow, nRootWindow, nAtX, nAtY, &nRootX, &nRootY, &nChild);
    ::Window nTarget = nWindow;
    long nVersion = 0;
    // Toolkits usually set XdndAware on the top-level window only, so the search climbs from the
    // named window through its parents. It stops short of the root, and if no window on the way
    // has the property, nVersion is left at 0.
    while (nTarget != None && nTarget != nRootWindow && (nVersion = AwareVersion(pDisplay, nTarget, nAware)) == 0)
    {
        ::Window nRoot = 0, nParent = 0;
        ::Window* pChildren = nullptr;
        unsigned int nChildren = 0;
        // A failed query leaves no parent to go on with, which ends the climb.
        if (!XQueryTree(pDisplay, nTarget, &nRoot, &nParent, &pChildren, &nChildren))
            nParent = None;
        if (pChildren)
            XFree(pChildren);
        nTarget = nParent;
    }
    // Covers both no aware window at all (0) and targets that speak a version older than 3.
    if (nVersion < 3)
        return Fail("the window takes no drops");
    // Both sides have to speak the lower of the two versions: a target at 4 gets 4, one at 6 gets
    // 5.
    nVersion = nVersion < 5 ? nVersion : 5;

    // The source window is never mapped; it exists to own the selection and to receive the
    // target's messages. Without PropertyChangeMask the wait for the property notice below would
    // never end.
    XSetWindowAttributes aSet {};
    aSet.event_mask = PropertyChangeMask;
    ::Window nSource = XCreateWindow(pDisplay, nRootWindow, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, CWEventMask, &aSet);
    Atom nSelection = XInternAtom(pDisplay, "XdndSelection", False);
    Atom nTypeList = XInternAtom(pDisplay, "XdndTypeList", False);
    Atom nTargets = XInternAtom(pDisplay, "TARGETS", False);
    Atom nCopy = XInternAtom(pDisplay, "XdndActionCopy", False);
    Atom nEnter = XInternAtom(pDisplay, "XdndEnter", False);
    Atom nPosition = XInternAtom(pDisplay, "XdndPosition", False);
    Atom nStatus = XInternAtom(pDisplay, "XdndStatus", False);
    Atom nLeave = XInternAtom(pDisplay, "XdndLeave", False);
    Atom nDrop = XInternAtom(pDisplay, "XdndDrop", False);
    Atom nFinished = XInternAtom(pDisplay, "XdndFinished", False);
    // Filled in the order of aItems; the answer to a selection request relies on equal indexes.
    std::vector<Atom> aTypes;
    for (const Item& rItem : aItems)
        aTypes.push_back(XInternAtom(pDisplay, rItem.aType.c_str(), False));

    // A server time for the selection: the notice of a change to our own window carries one.
    XChangeProperty(pDisplay, nSource, nTypeList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(aTypes.data()), int(aTypes.size()));
    // Blocks until the notice of the change just made arrives, and takes only that kind of event
    // from the queue.
    XEvent aEvent;
    XWindowEvent(pDisplay, nSource, PropertyChangeMask, &aEvent);
    ::Time nTime = aEvent.xproperty.time;
    XSetSelectionOwner(pDisplay, nSelection, nSource, nTime);
    // XSetSelectionOwner reports no result, so the owner is asked for. Without the selection the
    // target could not fetch the data.
    if (XGetSelectionOwner(pDisplay, nSelection) != nSource)
        return Fail("cannot own the drag's selection");

    // The first value of every message to the target names the source window, which is where its
    // answers go.
    const long l0 = long(nSource);
    // The second value holds the version in its top byte and, in bit 0, whether there are more
    // than three types. Version 5 with two types gives 0x05000000, with four types 0x05000001. In
    // the latter case the target reads the full list from the XdndTypeList property on the source
    // window, so that property has to be set before this message.
    SendMessage(pDisplay, nTarget, nEnter,
                { l0, (nVersion << 24) | (aTypes.size() > 3 ? 1 : 0), aTypes.size() > 0 ? long(aTypes[0]) : 0,
                  aTypes.size() > 1 ? long(aTypes[1]) : 0, aTypes.size() > 2 && aTypes.size() <= 3 ? long(aTypes[2]) : 0 });
    // The point is packed with x in the upper 16 bits and y in the lower: (300, 200) gives
    // 0x012C00C8. The mask keeps a negative y from spilling into x.
    SendMessage(pDisplay, nTarget, nPosition, { l0, 0, (long(nRootX) << 16) | (nRootY & 0xFFFF), long(nTime), long(nCopy) });

    // One deadline for the whole exchange; events that arrive do not extend it.
    const int64_t nEnd = NowMs() + int64_t(nTimeout) * 1000;
    bool bDropped = false;
    for (;;)
    {
        // XPending is asked before poll because events may already sit in Xlib's own queue, where
        // polling the connection would not show them.
        if (!XPending(pDisplay))
        {
            int64_t nLeft = nEnd - NowMs();
            if (nLeft <= 0)
                return Fail("no answer from the window in time");
            pollfd aPoll = { ConnectionNumber(pDisplay), POLLIN, 0 };
            // Sleeps for 100 ms at most, or for the remaining time if that is shorter, then looks
            // at queue and deadline again.
            poll(&aPoll, 1, int(nLeft < 100 ? nLeft : 100));
            continue;
        }
        XNextEvent(pDisplay, &aEvent);
        // The target may ask for data while the drag is still over it or after the drop, so
        // requests are served in either state.
        if (aEvent.type == SelectionRequest && aEvent.xselectionrequest.selection == nSelection)
        {
            const XSelectionRequestEvent& r = aEvent.xselectionrequest;
            XEvent aReply {};
            aReply.xselection.type = SelectionNotify;
            aReply.xselection.display = pDisplay;
            aReply.xselection.requestor = r.requestor;
            aReply.xselection.selection = r.selection;
            aReply.xselection.target = r.target;
            aReply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused. It stays so unless one of
            // the branches below stores data.
            aReply.xselection.property = None;
            // Old clients may name no property; by the selection conventions the target atom then
            // serves as the property.
            Atom nProperty = r.property != None ? r.property : r.target;
            if (r.target == nTargets)
            {
                // Format 32 data is passed to Xlib as longs. The list names the offered types and
                // TARGETS itself.
                std::vector<unsigned long> aList(aTypes.begin(), aTypes.end());
                aList.push_back(nTargets);
                XChangeProperty(pDisplay, r.requestor, nProperty, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(aList.data()), int(aList.size()));
                aReply.xselection.property = nProperty;
            }
            for (size_t i = 0; i < aItems.size(); ++i)
                if (r.target == aTypes[i])
                {
                    // Format 8 passes the bytes as they are, with no swapping between machines of
                    // different byte order. If two items have the same type, the later one
                    // replaces the earlier.
                    XChangeProperty(pDisplay, r.requestor, nProperty, r.target, 8, PropModeReplace,
                                    aItems[i].aData.data(), int(aItems[i].aData.size()));
                    aReply.xselection.property = nProperty;
                }
            // The notice goes out for a refusal too, since the requestor waits for it. It follows
            // the property change, so the data is there when the requestor looks.
            XSendEvent(pDisplay, r.requestor, False, NoEventMask, &aReply);
            XFlush(pDisplay);
        }
        else if (aEvent.type == ClientMessage && aEvent.xclient.message_type == nStatus && !bDropped)
        {
            // Bit 0 of the second value says whether the target would accept a drop at this point.
            // Only the first status counts: a refusal ends the program, and after the drop
            // bDropped keeps later ones out.
            if (!(aEvent.xclient.data.l[1] & 1))
            {
                SendMessage(pDisplay, nTarget, nLeave, { l0, 0, 0, 0, 0 });
                printf("refused\n");
                return 1;
            }
            // Carries the time at which the selection was taken, for the target to use in its
            // request for the data.
            SendMessage(pDisplay, nTarget, nDrop, { l0, 0, long(nTime), 0, 0 });
            bDropped = true;
        }
        else if (aEvent.type == ClientMessage && aEvent.xclient.message_type == nFinished)
        {
            // Before version 5 the finished message had no success flag, so its arrival alone
            // counts as taken. From version 5 on, bit 0 decides.
            bool bTaken = nVersion < 5 || (aEvent.xclient.data.l[1] & 1);
            printf(bTaken ? "taken\n" : "refused\n");
            // Closing the connection destroys the source window and gives up the selection, so it
            // must not happen before the target has finished.
            XCloseDisplay(pDisplay);
            return bTaken ? 0 : 1;
        }
    }
}
