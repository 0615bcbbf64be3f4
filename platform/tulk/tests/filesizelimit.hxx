#ifndef TULK_TESTS_FILESIZELIMIT_HXX
#define TULK_TESTS_FILESIZELIMIT_HXX

#include <csignal>
#include <sys/resource.h>

// Caps the size of files this process writes while it lives; a write past the cap fails with
// EFBIG, as on a full disk, instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &maOld);
        mpOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit aNew = maOld;
        aNew.rlim_cur = nBytes;
        setrlimit(RLIMIT_FSIZE, &aNew);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &maOld);
        std::signal(SIGXFSZ, mpOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit maOld = {};
    void (*mpOldHandler)(int) = nullptr;
};

#endif
