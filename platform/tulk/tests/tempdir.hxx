#ifndef TULK_TESTS_TEMPDIR_HXX
#define TULK_TESTS_TEMPDIR_HXX

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include <tulk/string.hxx>

// A fresh folder per test, removed with everything in it afterwards.
class TempDir
{
public:
    TempDir()
    {
        const char* pBase = std::getenv("TMPDIR");
        std::string aTemplate = std::string(pBase && *pBase ? pBase : "/tmp") + "/tulktest.XXXXXX";
        char* p = mkdtemp(aTemplate.data());
        maPath = p ? p : "";
    }
    ~TempDir()
    {
        if (!maPath.empty())
            std::system(("rm -rf '" + maPath + "'").c_str());
    }
    const std::string& Path() const { return maPath; }
    String Sub(const char* pName) const { return String((maPath + "/" + pName).c_str()); }

private:
    std::string maPath;
};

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
