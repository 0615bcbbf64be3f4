#ifndef QEL_CTRLRES_HXX
#define QEL_CTRLRES_HXX

#include <qel/resmgr.hxx>

class Window;

// Internal to the toolkit: for controls whose base class reads another resource kind (the
// fields built on Edit). Finds rId's statement of kind pKind and applies the window attributes
// (pos, size, text, style, hide, disable) as a window built from it would; without a statement
// the window is shown, as resource-built children are. Answers whether it was found, with the
// statement in rNode.
bool ApplyControlResource(Window& rWindow, const ResId& rId, const char* pKind, ResNode& rNode);

#endif
