#ifndef HOSTS_DOCMGR_DOCMGRHOST_HXX
#define HOSTS_DOCMGR_DOCMGRHOST_HXX

#include <docmgr.hxx>

#include "docinfohost.hxx"
#include "infodialog.hxx"

// docmgr's manager: a document's information comes from the file system and the file's
// extended attributes, and the information dialog edits those attributes.
class DocMgrHost : public DocManager
{
public:
    DocMgrHost(Config* pConfig, const String& rPaths, bool bOpen)
        : DocManager(nullptr, pConfig, rPaths, bOpen ? 1 : 0)
    {
    }
    DocMgrHost(const String& rPaths, bool bOpen) : DocManager(nullptr, String("docmgr"), rPaths, bOpen ? 1 : 0) {}

    DocInfo* CreateDocInfo(const DirEntry& rEntry) override { return ReadFileDocInfo(rEntry); }
    bool ExecuteInfoDialog(Window* pParent, const DirEntry& rEntry) override
    {
        return RunDocInfoDialog(pParent, rEntry);
    }
};

#endif
