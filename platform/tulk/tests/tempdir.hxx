/*
 * The constructor has mkdtemp create the folder under TMPDIR, or /tmp when that is unset or empty,
 * and the destructor deletes the stored path with rm -rf.
 */
#ifndef TULK_TESTS_TEMPDIR_HXX
#define TULK_TESTS_TEMPDIR_HXX

#include <cstdlib>
#include <string>

#include <tulk/string.hxx>
#include <tulk/tests/filesizelimit.hxx>

// A fresh folder per test, removed with everything in it afterwards.
class TempDir
{
public:
    TempDir()
    {
        const char* pBase = std::getenv("TMPDIR");
        std::string aTemplate = std::string(pBase && *pBase ? pBase : "/tmp") + "/tulktest.XXXXXX";
        // mkdtemp fills in the X's in place, so it needs a writable buffer. On failure the path
        // stays empty and nothing is removed later.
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

#endif
