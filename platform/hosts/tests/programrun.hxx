#ifndef HOSTS_TESTS_PROGRAMRUN_HXX
#define HOSTS_TESTS_PROGRAMRUN_HXX

// Programs started as a user starts them, from tests of what they answer at the door.

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Runs rCommand through the shell with no input; answers its exit status (-1 when it did not
// exit) and what it wrote to stderr. Its stdout is dropped.
inline std::pair<int, std::string> RunCommand(const std::string& rCommand)
{
    std::string aErrors;
    FILE* pPipe = popen((rCommand + " 2>&1 >/dev/null </dev/null").c_str(), "r");
    if (!pPipe)
        return { -1, aErrors };
    char aBuffer[512];
    size_t nRead;
    while ((nRead = fread(aBuffer, 1, sizeof(aBuffer), pPipe)) > 0)
        aErrors.append(aBuffer, nRead);
    const int nWait = pclose(pPipe);
    return { WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1, aErrors };
}

// A display number no X server of this machine serves (it has neither socket nor lock file).
inline std::string UnservedDisplay()
{
    for (int n = 99;; ++n)
    {
        const std::string aNumber = std::to_string(n);
        std::string aSocket("/tmp/.X11-unix/X");
        aSocket += aNumber;
        std::string aLock("/tmp/.X");
        aLock += aNumber;
        aLock += "-lock";
        if (access(aSocket.c_str(), F_OK) != 0 && access(aLock.c_str(), F_OK) != 0)
        {
            std::string aDisplay(":");
            aDisplay += aNumber;
            return aDisplay;
        }
    }
}

#endif
