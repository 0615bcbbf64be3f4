// The process entry of framework programs: the program defines its application object
// statically, and this start-up hands it the command line.
#include <mib/app.hxx>

#include <cstdio>

int main(int nArgc, char** ppArgv)
{
    Application* pApp = GetpApp();
    if (!pApp)
    {
        std::fputs("no application object\n", stderr);
        return 1;
    }
    pApp->Main(nArgc, ppArgv);
    const MibApplication* pMibApp = MibApplication::Get();
    return pMibApp ? pMibApp->GetExitCode() : 0;
}
