/*
 * Owns and requests X selections through one unmapped window. As owner, it keeps one X11Data each
 * for CLIPBOARD and PRIMARY, and HandleEvent passes other programs' requests to Answer, which
 * writes the value to the requestor's property and then sends the notice. As requestor, it hands
 * out X11SelectionOffer objects that fetch types and data later through Convert, which waits in
 * WaitFor for the owner's reply and reads it from the nReceive property. That one property serves
 * every conversion, so conversions must run one after another.
 */
#include "x11selection.hxx"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstring>

namespace
{
// How long an owner may take to answer one request or to send the next increment.
constexpr int64_t ANSWER_TIMEOUT_MS = 3000;

int64_t NowMs()
{
    timespec aNow {};
    clock_gettime(CLOCK_MONOTONIC, &aNow);
    return static_cast<int64_t>(aNow.tv_sec) * 1000 + aNow.tv_nsec / 1000000;
}
}

struct X11SelectionsImpl : std::enable_shared_from_this<X11SelectionsImpl>
{
    Display* pDisplay = nullptr;
    ::Window nWindow = 0;
    Atom nClipboard = 0;
    Atom nTargets = 0;
    Atom nTimestamp = 0;
    Atom nIncr = 0;
    Atom nReceive = 0;      // where owners put what we asked for
    Atom nTimeProbe = 0;    // appended to, to learn the server's time
    // What this process offers under CLIPBOARD and PRIMARY.
    struct Owned
    {
        // Null while this process offers nothing. nSince is the server time at which the ownership
        // was taken, or CurrentTime when the server's time could not be learned; Answer checks
        // requests against it.
        std::shared_ptr<X11Data> pData;
        ::Time nSince = CurrentTime;
    };
    Owned aClipboard;
    Owned aPrimary;

    // Null for any selection but these two, which Answer turns into a refusal; Own dereferences
    // the result, so it must be called with one of them.
    Owned* OwnedOf(Atom nSelection)
    {
        if (nSelection == nClipboard)
            return &aClipboard;
        if (nSelection == XA_PRIMARY)
            return &aPrimary;
        return nullptr;
    }

    void Own(Atom nSelection, std::shared_ptr<X11Data> pOffer)
    {
        Owned& rOwned = *OwnedOf(nSelection);
        ::Time nTime = GetServerTime();
        if (!pOffer)
        {
            // Released only while the window still owns the selection: otherwise the None, with
            // its newer time, would take it from the program that owns it now.
            if (rOwned.pData && XGetSelectionOwner(pDisplay, nSelection) == nWindow)
                XSetSelectionOwner(pDisplay, nSelection, None, nTime);
            rOwned.pData.reset();
            XFlush(pDisplay);
            return;
        }
        XSetSelectionOwner(pDisplay, nSelection, nWindow, nTime);
        // The server silently ignores a request whose time is older than the last change of owner,
        // so the owner is read back.
        if (XGetSelectionOwner(pDisplay, nSelection) != nWindow)
        {
            rOwned.pData.reset();
            return;
        }
        rOwned.pData = std::move(pOffer);
        rOwned.nSince = nTime;
    }

    std::shared_ptr<X11Data> OfferOf(Atom nSelection);

    // Waits for an event that the predicate picks, leaving all others queued.
    bool WaitFor(XEvent& rEvent, Bool (*pPick)(Display*, XEvent*, XPointer), XPointer pArg, int64_t nEnd)
    {
        for (;;)
        {
            // Looks before sleeping, since the event may already be in Xlib's queue, where poll on
            // the socket would not see it. The cap of 20 ms on the sleep is there for the same
            // case.
            if (XCheckIfEvent(pDisplay, &rEvent, pPick, pArg))
                return true;
            int64_t nLeft = nEnd - NowMs();
            if (nLeft <= 0)
                return false;
            pollfd aPoll = { ConnectionNumber(pDisplay), POLLIN, 0 };
            poll(&aPoll, 1, static_cast<int>(std::min<int64_t>(nLeft, 20)));
        }
    }

    ::Time GetServerTime()
    {
        // Appending nothing leaves the property as it is but still raises a PropertyNotify, whose
        // time field is the server's clock.
        XChangeProperty(pDisplay, nWindow, nTimeProbe, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XFlush(pDisplay);
        struct Pick
        {
            static Bool Is(Display*, XEvent* p, XPointer pArg)
            {
                auto* pImpl = reinterpret_cast<X11SelectionsImpl*>(pArg);
                return p->type == PropertyNotify && p->xproperty.window == pImpl->nWindow &&
                       p->xproperty.atom == pImpl->nTimeProbe;
            }
        };
        XEvent aEvent;
        if (!WaitFor(aEvent, Pick::Is, reinterpret_cast<XPointer>(this), NowMs() + ANSWER_TIMEOUT_MS))
            return CurrentTime;
        return aEvent.xproperty.time;
    }

    // The property's whole value, deleted after reading; false when it is larger than nMax.
    // Format 32 items come from Xlib as longs; they are kept as such in rLongs.
    bool ReadProperty(Atom nProperty, size_t nMax, Atom& rType, int& rFormat, std::vector<uint8_t>& rBytes,
                      std::vector<unsigned long>* pLongs)
    {
        unsigned long nItems = 0;
        unsigned long nAfter = 0;
        unsigned char* pData = nullptr;
        // A read of length 0 returns no data but puts the value's full size in nAfter, so a value
        // over the limit is refused before it is transferred.
        if (XGetWindowProperty(pDisplay, nWindow, nProperty, 0, 0, False, AnyPropertyType, &rType, &rFormat,
                               &nItems, &nAfter, &pData) != Success)
            return false;
        if (pData)
            XFree(pData);
        if (rType == None)
            return false;
        if (nAfter > nMax)
        {
            XDeleteProperty(pDisplay, nWindow, nProperty);
            return false;
        }
        pData = nullptr;
        // Lengths count 4-byte units, rounded up: 10 bytes ask for (10 + 3) / 4 = 3 units. True
        // deletes the property once it is read to its end.
        if (XGetWindowProperty(pDisplay, nWindow, nProperty, 0, static_cast<long>((nAfter + 3) / 4), True,
                               AnyPropertyType, &rType, &rFormat, &nItems, &nAfter, &pData) != Success)
            return false;
        bool bOK = pData != nullptr || nItems == 0;
        if (pData && rFormat == 32 && pLongs)
        {
            auto* pItems = reinterpret_cast<unsigned long*>(pData);
            pLongs->assign(pItems, pItems + nItems);
        }
        else if (pData && (rFormat == 8 || rFormat == 16 || rFormat == 32))
        {
            // Xlib returns format 16 as shorts and format 32 as longs, so 3 items of format 32
            // fill 24 bytes where a long has 8, though nAfter counted 12. The limit is therefore
            // checked again, and together with what rBytes already holds, since Convert appends
            // increment after increment.
            size_t nUnit = rFormat == 8 ? 1 : rFormat == 16 ? sizeof(short) : sizeof(long);
            size_t nBytes = nItems * nUnit;
            if (rBytes.size() + nBytes > nMax)
                bOK = false;
            else
                rBytes.insert(rBytes.end(), pData, pData + nBytes);
        }
        if (pData)
            XFree(pData);
        return bOK;
    }

    struct Wait
    {
        X11SelectionsImpl* pImpl;
        Atom nSelection;
    };

    static Bool IsAnswer(Display*, XEvent* p, XPointer pArg)
    {
        auto* pWait = reinterpret_cast<Wait*>(pArg);
        return p->type == SelectionNotify && p->xselection.requestor == pWait->pImpl->nWindow &&
               p->xselection.selection == pWait->nSelection;
    }

    // Deleting the property raises a PropertyNotify too, with the state PropertyDelete; testing
    // for PropertyNewValue keeps our own deletions from counting as increments.
    static Bool IsIncrement(Display*, XEvent* p, XPointer pArg)
    {
        auto* pWait = reinterpret_cast<Wait*>(pArg);
        return p->type == PropertyNotify && p->xproperty.window == pWait->pImpl->nWindow &&
               p->xproperty.atom == pWait->pImpl->nReceive && p->xproperty.state == PropertyNewValue;
    }

    bool Convert(Atom nSelection, Atom nTarget, ::Time nTime, size_t nMax, std::vector<uint8_t>& rBytes,
                 std::vector<unsigned long>* pLongs)
    {
        rBytes.clear();
        // Clears what an earlier request may have left, so that it is not read as this answer.
        XDeleteProperty(pDisplay, nWindow, nReceive);
        XConvertSelection(pDisplay, nSelection, nTarget, nReceive, nWindow, nTime);
        XFlush(pDisplay);
        Wait aWait { this, nSelection };
        XEvent aEvent;
        if (!WaitFor(aEvent, IsAnswer, reinterpret_cast<XPointer>(&aWait), NowMs() + ANSWER_TIMEOUT_MS) ||
            aEvent.xselection.property == None)
            return false;
        // The owner's writes of the property came before its answer: their notices would be
        // taken for increments.
        XEvent aStale;
        while (XCheckIfEvent(pDisplay, &aStale, IsIncrement, reinterpret_cast<XPointer>(&aWait)))
        {
        }
        Atom nType = None;
        int nFormat = 0;
        if (!ReadProperty(nReceive, nMax, nType, nFormat, rBytes, pLongs))
            return false;
        // With any other type the value is already complete. The value of an INCR property is not
        // data, so it is dropped before the increments are collected.
        if (nType != nIncr)
            return true;

        // Increments: each one a new value of the property, an empty one the end. Deleting
        // the property (ReadProperty does) asks for the next.
        rBytes.clear();
        for (;;)
        {
            // The limit starts anew for each increment, so a large transfer may take longer than 3
            // s in all.
            if (!WaitFor(aEvent, IsIncrement, reinterpret_cast<XPointer>(&aWait), NowMs() + ANSWER_TIMEOUT_MS))
                return false;
            size_t nBefore = rBytes.size();
            if (!ReadProperty(nReceive, nMax, nType, nFormat, rBytes, nullptr))
            {
                rBytes.clear();
                return false;
            }
            // No growth marks the empty increment: chunks of 100, 50 and 0 bytes give sizes 100,
            // 150 and 150, and the last ends the transfer with 150 bytes.
            if (rBytes.size() == nBefore)
                return true;
        }
    }

    // Every request gets a notice, with property None as the refusal, so that the requestor need
    // not wait for a timeout. The property is written before the notice is sent, because the
    // notice tells the requestor to read it.
    void Answer(const XSelectionRequestEvent& rRequest)
    {
        XSelectionEvent aReply {};
        aReply.type = SelectionNotify;
        aReply.display = pDisplay;
        aReply.requestor = rRequest.requestor;
        aReply.selection = rRequest.selection;
        aReply.target = rRequest.target;
        aReply.property = None;
        aReply.time = rRequest.time;
        // Obsolete requestors name no property: the target is the property then.
        Atom nProperty = rRequest.property != None ? rRequest.property : rRequest.target;
        Owned* pOwnedSel = OwnedOf(rRequest.selection);
        // A reference of its own keeps the data alive until the answer is sent, even if the
        // ownership changes meanwhile.
        std::shared_ptr<X11Data> pOwned = pOwnedSel ? pOwnedSel->pData : nullptr;
        ::Time nOwnedSince = pOwnedSel ? pOwnedSel->nSince : CurrentTime;
        // A request dated before the ownership began was meant for an earlier owner: with
        // ownership since 5000, one from 4000 is refused and one from 5000 is answered. An unknown
        // time on either side passes.
        bool bCurrent = pOwned &&
                        (rRequest.time == CurrentTime || nOwnedSince == CurrentTime || rRequest.time >= nOwnedSince);
        if (bCurrent && rRequest.target == nTargets)
        {
            std::vector<unsigned long> aAtoms = { nTargets, nTimestamp };
            for (const std::string& rType : pOwned->GetTypes())
                aAtoms.push_back(XInternAtom(pDisplay, rType.c_str(), False));
            XChangeProperty(pDisplay, rRequest.requestor, nProperty, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(aAtoms.data()), static_cast<int>(aAtoms.size()));
            aReply.property = nProperty;
        }
        else if (bCurrent && rRequest.target == nTimestamp)
        {
            unsigned long nTime = nOwnedSince;
            XChangeProperty(pDisplay, rRequest.requestor, nProperty, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&nTime), 1);
            aReply.property = nProperty;
        }
        else if (bCurrent)
        {
            char* pName = XGetAtomName(pDisplay, rRequest.target);
            std::string aType = pName ? pName : "";
            if (pName)
                XFree(pName);
            // One request carries the whole value: what would not fit is refused.
            long nRequestUnits = XExtendedMaxRequestSize(pDisplay);
            if (nRequestUnits == 0)
                nRequestUnits = XMaxRequestSize(pDisplay);
            // Units are 4 bytes, and 64 bytes are kept free for the request's header: 65535 units
            // allow 262140 - 64 = 262076 bytes of data.
            size_t nMax = static_cast<size_t>(nRequestUnits) * 4 - 64;
            std::vector<uint8_t> aData;
            if (!aType.empty() && pOwned->GetData(aType, nMax, aData))
            {
                XChangeProperty(pDisplay, rRequest.requestor, nProperty, rRequest.target, 8, PropModeReplace,
                                aData.data(), static_cast<int>(aData.size()));
                aReply.property = nProperty;
            }
        }
        XEvent aEvent;
        aEvent.xselection = aReply;
        XSendEvent(pDisplay, rRequest.requestor, False, NoEventMask, &aEvent);
        XFlush(pDisplay);
    }
};

namespace
{
// What the owner of a selection offers, asked for when needed.
class X11SelectionOffer : public X11Data
{
public:
    X11SelectionOffer(std::weak_ptr<X11SelectionsImpl> pOwner, Atom nSel, ::Time nAt)
        : pImpl(std::move(pOwner)), nSelection(nSel), nTime(nAt)
    {
    }

    std::vector<std::string> GetTypes() const override
    {
        // The owner is asked once. A failed request is kept as an empty list too, so a silent
        // owner costs the timeout once and not on each call.
        if (bTypesKnown)
            return aTypes;
        std::shared_ptr<X11SelectionsImpl> p = pImpl.lock();
        if (!p)
            return {};
        std::vector<uint8_t> aBytes;
        std::vector<unsigned long> aAtoms;
        // A list of more targets than any program offers is no list of targets.
        if (p->Convert(nSelection, p->nTargets, nTime, 4096, aBytes, &aAtoms))
            for (unsigned long nAtom : aAtoms)
            {
                // The two protocol targets are no data types; None has no name, and asking for it
                // would raise an X error.
                if (nAtom == None || nAtom == p->nTargets || nAtom == p->nTimestamp)
                    continue;
                char* pName = XGetAtomName(p->pDisplay, nAtom);
                if (pName)
                {
                    aTypes.emplace_back(pName);
                    XFree(pName);
                }
            }
        bTypesKnown = true;
        return aTypes;
    }

    // Each call is a new request to the owner at the offer's fixed time; nothing is cached. rData
    // is empty on failure, so no partial transfer is left behind.
    bool GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData) override
    {
        rData.clear();
        std::shared_ptr<X11SelectionsImpl> p = pImpl.lock();
        if (!p || rType.empty())
            return false;
        Atom nTarget = XInternAtom(p->pDisplay, rType.c_str(), False);
        if (!p->Convert(nSelection, nTarget, nTime, nMaxBytes, rData, nullptr))
        {
            rData.clear();
            return false;
        }
        return true;
    }

    void SetTypes(std::vector<std::string> aKnown)
    {
        aTypes = std::move(aKnown);
        bTypesKnown = true;
    }

private:
    // Weak, so that an offer that outlives X11Selections comes back empty instead of using the
    // destroyed window.
    std::weak_ptr<X11SelectionsImpl> pImpl;
    Atom nSelection = None;
    ::Time nTime = CurrentTime;
    mutable std::vector<std::string> aTypes;
    mutable bool bTypesKnown = false;
};
}

std::shared_ptr<X11Data> X11SelectionsImpl::OfferOf(Atom nSelection)
{
    ::Window nOwner = XGetSelectionOwner(pDisplay, nSelection);
    // Our own data is returned directly: Convert would wait for an answer that HandleEvent has to
    // give, while the request stays queued until the time limit.
    if (nOwner == nWindow)
        return OwnedOf(nSelection)->pData;
    if (nOwner == None)
        return nullptr;
    return std::make_shared<X11SelectionOffer>(shared_from_this(), nSelection, CurrentTime);
}

X11Selections::X11Selections(Display* pDisplay) : mpImpl(std::make_shared<X11SelectionsImpl>())
{
    X11SelectionsImpl& r = *mpImpl;
    r.pDisplay = pDisplay;
    XSetWindowAttributes aAttributes {};
    // Needed for the PropertyNotify events that GetServerTime and the increments wait for;
    // selection events arrive without a mask.
    aAttributes.event_mask = PropertyChangeMask;
    r.nWindow = XCreateWindow(pDisplay, DefaultRootWindow(pDisplay), -10, -10, 1, 1, 0, CopyFromParent,
                              InputOnly, CopyFromParent, CWEventMask, &aAttributes);
    r.nClipboard = XInternAtom(pDisplay, "CLIPBOARD", False);
    r.nTargets = XInternAtom(pDisplay, "TARGETS", False);
    r.nTimestamp = XInternAtom(pDisplay, "TIMESTAMP", False);
    r.nIncr = XInternAtom(pDisplay, "INCR", False);
    r.nReceive = XInternAtom(pDisplay, "QEL_SELECTION", False);
    r.nTimeProbe = XInternAtom(pDisplay, "QEL_TIMESTAMP", False);
}

X11Selections::~X11Selections()
{
    // The display must still be open. The server ends the window's ownership of selections along
    // with it.
    XDestroyWindow(mpImpl->pDisplay, mpImpl->nWindow);
}

bool X11Selections::HandleEvent(XEvent& rEvent)
{
    X11SelectionsImpl& r = *mpImpl;
    switch (rEvent.type)
    {
    case SelectionRequest:
        if (rEvent.xselectionrequest.owner != r.nWindow)
            return false;
        r.Answer(rEvent.xselectionrequest);
        return true;
    case SelectionClear:
        if (rEvent.xselectionclear.window != r.nWindow)
            return false;
        // Giving the clipboard up and taking it again sends a notice of the first that comes
        // after the second: only the server knows who owns it now.
        if (X11SelectionsImpl::Owned* pOwned = r.OwnedOf(rEvent.xselectionclear.selection);
            pOwned && XGetSelectionOwner(r.pDisplay, rEvent.xselectionclear.selection) != r.nWindow)
            pOwned->pData.reset();
        return true;
    case SelectionNotify:
        // An answer that came after its request gave up.
        return rEvent.xselection.requestor == r.nWindow;
    case PropertyNotify:
        // Notices that no wait took, such as those for our own deletions, count as handled.
        return rEvent.xproperty.window == r.nWindow;
    default:
        return false;
    }
}

void X11Selections::SetClipboard(std::shared_ptr<X11Data> pOffer)
{
    mpImpl->Own(mpImpl->nClipboard, std::move(pOffer));
}

std::shared_ptr<X11Data> X11Selections::GetClipboard()
{
    return mpImpl->OfferOf(mpImpl->nClipboard);
}

void X11Selections::SetPrimary(std::shared_ptr<X11Data> pOffer)
{
    mpImpl->Own(XA_PRIMARY, std::move(pOffer));
}

std::shared_ptr<X11Data> X11Selections::GetPrimary()
{
    return mpImpl->OfferOf(XA_PRIMARY);
}

std::shared_ptr<X11Data> X11Selections::MakeOffer(unsigned long nSelection, unsigned long nTime,
                                                    const std::vector<std::string>* pTypes)
{
    // nTime goes into each request the offer makes. The list of types is copied; a null pTypes
    // leaves them to be asked for at the first GetTypes.
    auto pOffer = std::make_shared<X11SelectionOffer>(mpImpl, nSelection, nTime);
    if (pTypes)
        pOffer->SetTypes(*pTypes);
    return pOffer;
}

unsigned long X11Selections::GetAtom(const char* pName) const
{
    return XInternAtom(mpImpl->pDisplay, pName, False);
}

std::string X11Selections::GetAtomName(unsigned long nAtom) const
{
    // XGetAtomName on None would raise a BadAtom error, which ends the process under Xlib's
    // default handler.
    if (nAtom == None)
        return std::string();
    char* pName = XGetAtomName(mpImpl->pDisplay, nAtom);
    std::string aName = pName ? pName : "";
    if (pName)
        XFree(pName);
    return aName;
}
