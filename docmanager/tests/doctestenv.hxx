#ifndef DOCMANAGER_TESTS_DOCTESTENV_HXX
#define DOCMANAGER_TESTS_DOCTESTENV_HXX

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <qel/app.hxx>
#include <qel/headless.hxx>
#include <tulk/string.hxx>

#include "docresid.hxx"

// A test with the application, the document manager's resources in slot 27, the headless
// display, and a fresh temporary folder (removed afterwards); message boxes are answered with
// OK and their texts kept.
class DocTest : public ::testing::Test
{
protected:
    DocTest();
    ~DocTest() override;

    const std::string& Dir() const { return aDir; }
    std::string Path(const std::string& rName) const { return aDir + "/" + rName; }
    void WriteFile(const std::string& rName, const std::string& rBytes) const;
    std::string ReadFile(const std::string& rName) const;
    static String Res(uint16_t nId);

private:
    HeadlessBackend aBackend;
    Application aApp;
    std::unique_ptr<DocManagerDll> pDll;
    std::string aDir;
    std::string aOldCwd;
};

#endif
