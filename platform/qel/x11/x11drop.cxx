/*
 * Turns the client messages of a drag from another program into calls on a frame's sink, and
 * answers the source. An enter message records the source window, the shell and the offered type
 * names; later position, leave and drop messages count only if they match that record. A position
 * stores the translated point, asks the sink and sends a status. The drop reuses the stored point,
 * since its message carries none, and ends with a finished message. Leave and drop clear the
 * record, so a new enter must come first.
 */
#include "x11drop.hxx"
#include "x11display.hxx"
#include "x11selection.hxx"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
constexpr long XDND_VERSION = 5;
// More types than any source offers is no list of types.
constexpr long MAX_TYPES = 256;
}

X11DropTarget::X11DropTarget(Display* pDisp, X11Selections& rSelections) : pDisplay(pDisp), rSel(rSelections)
{
    nAware = XInternAtom(pDisplay, "XdndAware", False);
    nEnter = XInternAtom(pDisplay, "XdndEnter", False);
    nPosition = XInternAtom(pDisplay, "XdndPosition", False);
    nStatus = XInternAtom(pDisplay, "XdndStatus", False);
    nLeave = XInternAtom(pDisplay, "XdndLeave", False);
    nDrop = XInternAtom(pDisplay, "XdndDrop", False);
    nFinished = XInternAtom(pDisplay, "XdndFinished", False);
    nTypeList = XInternAtom(pDisplay, "XdndTypeList", False);
    nSelection = XInternAtom(pDisplay, "XdndSelection", False);
    nActionCopy = XInternAtom(pDisplay, "XdndActionCopy", False);
}

void X11DropTarget::MakeAware(unsigned long nShellWindow)
{
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the
    // version must sit in an unsigned long.
    unsigned long nVersion = XDND_VERSION;
    XChangeProperty(pDisplay, nShellWindow, nAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&nVersion), 1);
}

void X11DropTarget::Forget(unsigned long nShellWindow)
{
    if (nTarget == nShellWindow)
    {
        nSource = 0;
        nTarget = 0;
        aTypes.clear();
    }
}

// The message goes to nSource, so callers must reply before Forget clears it.
void X11DropTarget::Reply(unsigned long nMessage, unsigned long nShellWindow, bool bAccept, bool bFinished)
{
    XEvent aEvent {};
    XClientMessageEvent& r = aEvent.xclient;
    r.type = ClientMessage;
    r.display = pDisplay;
    r.window = nSource;
    r.message_type = nMessage;
    r.format = 32;
    r.data.l[0] = static_cast<long>(nShellWindow);
    // An accepted status has l[1] = 1 | 2 = 3, a refused one 2. The finished message has a plain 1
    // or 0 there, and its action in l[2] instead of l[4].
    if (bFinished)
    {
        r.data.l[1] = bAccept ? 1 : 0;
        r.data.l[2] = bAccept ? static_cast<long>(nActionCopy) : None;
    }
    else
    {
        // Accepted or not, and every move reported (no rectangle to keep still in).
        r.data.l[1] = (bAccept ? 1 : 0) | 2;
        r.data.l[4] = bAccept ? static_cast<long>(nActionCopy) : None;
    }
    XSendEvent(pDisplay, nSource, False, NoEventMask, &aEvent);
    XFlush(pDisplay);
}

bool X11DropTarget::HandleMessage(const XEvent& rEvent, unsigned long nShellWindow, unsigned long nAreaWindow,
                                  X11FrameSink& rSink)
{
    if (rEvent.type != ClientMessage || rEvent.xclient.format != 32)
        return false;
    const XClientMessageEvent& r = rEvent.xclient;
    const unsigned long nSourceOf = static_cast<unsigned long>(r.data.l[0]);
    if (r.message_type == nEnter)
    {
        // The top byte is the source's protocol version, and bit 0 says that the types are in a
        // property: 0x05000001 is version 5 with a list to fetch. Below version 3 the message is
        // swallowed and no drag is recorded.
        if ((static_cast<unsigned long>(r.data.l[1]) >> 24) < 3)
            return true;
        nSource = nSourceOf;
        nTarget = nShellWindow;
        aTypes.clear();
        std::vector<unsigned long> aAtoms;
        if (r.data.l[1] & 1)
        {
            Atom nType = None;
            int nFormat = 0;
            unsigned long nItems = 0;
            unsigned long nAfter = 0;
            unsigned char* pData = nullptr;
            if (XGetWindowProperty(pDisplay, nSource, nTypeList, 0, MAX_TYPES, False, XA_ATOM, &nType, &nFormat,
                                   &nItems, &nAfter, &pData) == Success && pData && nFormat == 32)
            {
                auto* pItems = reinterpret_cast<unsigned long*>(pData);
                aAtoms.assign(pItems, pItems + nItems);
            }
            if (pData)
                XFree(pData);
        }
        else
            for (int i = 2; i <= 4; ++i)
                aAtoms.push_back(static_cast<unsigned long>(r.data.l[i]));
        // Without a list the message has three slots, and unused ones hold None.
        for (unsigned long nAtom : aAtoms)
            if (nAtom != None)
                aTypes.push_back(rSel.GetAtomName(nAtom));
        return true;
    }
    // Drag messages without a matching enter are swallowed unanswered; other messages are left to
    // the caller.
    if (nSource == 0 || nSourceOf != nSource || nTarget != nShellWindow)
        return r.message_type == nPosition || r.message_type == nLeave || r.message_type == nDrop;
    if (r.message_type == nPosition)
    {
        // Root coordinates come packed, x in the high half: 0x00C80064 is x 200, y 100. The sink
        // wants them relative to the drawing area.
        int nRootX = static_cast<int>((static_cast<unsigned long>(r.data.l[2]) >> 16) & 0xFFFF);
        int nRootY = static_cast<int>(static_cast<unsigned long>(r.data.l[2]) & 0xFFFF);
        ::Window nChild = None;
        if (!XTranslateCoordinates(pDisplay, DefaultRootWindow(pDisplay), nAreaWindow, nRootX, nRootY, &nX, &nY,
                                   &nChild))
            nX = nY = -1;
        auto pOffer = rSel.MakeOffer(nSelection, static_cast<unsigned long>(r.data.l[3]), &aTypes);
        bool bAccept = rSink.FrameDragOver(nX, nY, pOffer);
        Reply(nStatus, nShellWindow, bAccept, false);
        return true;
    }
    if (r.message_type == nLeave)
    {
        rSink.FrameDragLeave();
        Forget(nShellWindow);
        return true;
    }
    if (r.message_type == nDrop)
    {
        auto pOffer = rSel.MakeOffer(nSelection, static_cast<unsigned long>(r.data.l[2]), &aTypes);
        bool bTaken = rSink.FrameDrop(nX, nY, pOffer);
        // Sent only after the sink returns, because the source may drop its data once it hears
        // that the transfer is finished.
        Reply(nFinished, nShellWindow, bTaken, true);
        Forget(nShellWindow);
        return true;
    }
    return false;
}
