#ifndef QEL_X11_X11DROP_HXX
#define QEL_X11_X11DROP_HXX

// Frames as targets of XDND (version 5) drags: the shell window of each frame says it is
// aware, the source's messages become the frame's FrameDragOver, FrameDragLeave and
// FrameDrop, and the data is fetched from the source through X11Selections at the drag's
// own server times. One drag at a time, as the protocol has it. Xlib stays out of the
// header: windows, atoms and times are unsigned longs here.

#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;
class X11FrameSink;
class X11Selections;

class X11DropTarget
{
public:
    X11DropTarget(_XDisplay* pDisplay, X11Selections& rSelections);

    void MakeAware(unsigned long nShellWindow);
    // Handles an XDND message sent to a frame's shell; false for every other event.
    bool HandleMessage(const _XEvent& rEvent, unsigned long nShellWindow, unsigned long nAreaWindow,
                       X11FrameSink& rSink);
    // The frame is going: a drag over it ends without a word to its sink.
    void Forget(unsigned long nShellWindow);

private:
    void Reply(unsigned long nMessage, unsigned long nShellWindow, bool bAccept, bool bFinished);

    _XDisplay* pDisplay = nullptr;
    X11Selections& rSel;
    unsigned long nAware = 0, nEnter = 0, nPosition = 0, nStatus = 0, nLeave = 0, nDrop = 0, nFinished = 0;
    unsigned long nTypeList = 0, nSelection = 0, nActionCopy = 0;

    // The drag in progress.
    unsigned long nSource = 0;
    unsigned long nTarget = 0;      // the shell it is over
    std::vector<std::string> aTypes;
    int nX = 0;
    int nY = 0;
};

#endif
