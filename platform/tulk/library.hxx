#ifndef TULK_LIBRARY_HXX
#define TULK_LIBRARY_HXX

#include <tulk/string.hxx>

// A shared library opened by file name. A bare name ("libx312.so") is found by the dynamic
// loader's normal search (LD_LIBRARY_PATH, the run paths, the system folders) and never in the
// current folder; an absolute path is opened as it is. A relative path with a '/' is refused,
// since it would name a file in whatever the current folder is.
class Library
{
public:
    explicit Library(const String& rName);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool ModulFound() const { return mpHandle != nullptr; }
    void* GetFunction(const String& rName) const;         // null when absent or not loaded
    const String& GetName() const { return maName; }
    const String& GetErrorText() const { return maError; } // the loader's reason for a failure

private:
    String maName;
    String maError;
    void* mpHandle = nullptr;
};

#endif
