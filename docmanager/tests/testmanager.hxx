#ifndef DOCMANAGER_TESTS_TESTMANAGER_HXX
#define DOCMANAGER_TESTS_TESTMANAGER_HXX

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tulk/config.hxx>

#include "docmgr.hxx"

// A host for the tests: every file is a document titled "T:" + its name, except names ending
// in ".nodoc"; what it was asked for is kept, in order, by name.
class TestManager : public DocManager
{
public:
    TestManager(Config* pConfig, const String& rDefPaths, unsigned char bOpenMode = 1)
        : DocManager(nullptr, pConfig, rDefPaths, bOpenMode)
    {
    }

    DocInfo* CreateDocInfo(const DirEntry& rEntry) override
    {
        std::string aName = rEntry.GetName().GetStr();
        aAsked.push_back(aName);
        aAskedPaths.push_back(rEntry.GetFull().GetStr());
        if (aName.size() >= 6 && aName.compare(aName.size() - 6, 6, ".nodoc") == 0)
            return nullptr;
        auto pInfo = std::make_unique<DocInfo>();
        auto it = aInfos.find(aName);
        if (it != aInfos.end())
            *pInfo = it->second;
        else
            pInfo->aTitle = String(("T:" + aName).c_str());
        return pInfo.release();
    }
    bool ExecuteInfoDialog(Window*, const DirEntry&) override { return false; }

    std::vector<std::string> aAsked;
    std::vector<std::string> aAskedPaths;
    std::map<std::string, DocInfo> aInfos;      // what the host answers for a name
};

#endif
