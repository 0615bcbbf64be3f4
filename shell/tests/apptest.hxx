#ifndef SHELL_TESTS_APPTEST_HXX
#define SHELL_TESTS_APPTEST_HXX

// Runs the real application object's Main headless, with a test body run from its loop.

#include <functional>
#include <string>
#include <vector>

// Runs aYabApp.Main with the arguments; pBody runs once the loop runs, then the program is
// asked to end (questions about unsaved changes answered "no", file dialogs cancelled).
// Message box texts shown meanwhile are collected.
void RunVimage3(const std::vector<std::string>& rArgs, const std::function<void()>& rBody,
                std::vector<std::string>* pMessages = nullptr);

std::string SourceDir();
std::string BinaryDir();

// A fresh folder for a test's files, removed with its contents by the destructor.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& GetPath() const { return aPath; }
    std::string File(const std::string& rName) const { return aPath + "/" + rName; }

private:
    std::string aPath;
};

void WriteFile(const std::string& rPath, const std::string& rData);

#endif
