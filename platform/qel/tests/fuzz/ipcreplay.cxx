// The application end for the IPC fuzz targets: plays a file of frames to the client over the
// wire it inherits, ends its sending, then reads until the client closes. The file is named by
// IPCREPLAY_FILE; a name ending in '/' is a folder holding one file per program name (argv[0]).
// Built without sanitizers, so that starting it costs the fuzz run little.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int, char** argv)
{
    const char* pFd = std::getenv("QEL_IPC_FD");
    const char* pFile = std::getenv("IPCREPLAY_FILE");
    if (!pFd || !pFile || !*pFile)
        return 2;
    const int nWire = std::atoi(pFd);
    std::string aFile(pFile);
    if (aFile.back() == '/')
    {
        const char* pName = std::strrchr(argv[0], '/');
        aFile += pName ? pName + 1 : argv[0];
    }
    const int nIn = ::open(aFile.c_str(), O_RDONLY);
    if (nIn < 0)
        return 2;
    char aBuf[65536];
    ssize_t n;
    while ((n = ::read(nIn, aBuf, sizeof(aBuf))) > 0)
        for (ssize_t nDone = 0, nSent; nDone < n; nDone += nSent)
            if ((nSent = ::send(nWire, aBuf + nDone, size_t(n - nDone), MSG_NOSIGNAL)) <= 0)
                return 0;
    ::shutdown(nWire, SHUT_WR);
    while (::read(nWire, aBuf, sizeof(aBuf)) > 0)
    {
    }
    return 0;
}
