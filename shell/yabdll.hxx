#ifndef SHELL_YABDLL_HXX
#define SHELL_YABDLL_HXX

#include <cstdint>
#include <mib/docfac.hxx>
#include <tulk/string.hxx>

class MibObjectShell;
class YabDrawDocShell;

// The image core library, opened by name through the base tools' library search (never from
// the current folder) on the first request and kept for the run. A core that is not found
// stays not found: every later request answers none, and the library is not looked for
// again until FreeYabLibrary.
bool LoadYabLibrary();
void* GetYabLibraryFunction(const String& rName);
void FreeYabLibrary();
YabDrawDocShell* NewYabDrawDocShell();
MibObjectShell* NewYabDrawObject(MibObjectCreateMode eMode);

// The file name the loader opens.
const char* GetYabLibraryName();

#endif
