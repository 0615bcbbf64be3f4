#ifndef QEL_IPC_APPTYPE_HXX
#define QEL_IPC_APPTYPE_HXX

#include <tulk/string.hxx>

// How to start an application: its program path, its program name (the argv[0] it is given),
// its command line arguments (blank-separated, none when empty) and two texts kept for the
// application's own use.
class ApplicationType
{
public:
    ApplicationType() = default;
    ApplicationType(const String& rPath, const String& rName, const String& rArguments,
                    const String& rExtra1, const String& rExtra2)
        : maPath(rPath), maName(rName), maArguments(rArguments), maExtra1(rExtra1), maExtra2(rExtra2)
    {
    }

    const String& GetPath() const { return maPath; }
    const String& GetName() const { return maName; }
    const String& GetArguments() const { return maArguments; }
    const String& GetExtra1() const { return maExtra1; }
    const String& GetExtra2() const { return maExtra2; }

private:
    String maPath;
    String maName;
    String maArguments;
    String maExtra1;
    String maExtra2;
};

#endif
