#ifndef QEL_RESMGR_HXX
#define QEL_RESMGR_HXX

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <tulk/string.hxx>
#include <qel/intl.hxx>

class ResMgr;

// The type callers give their resource numbers; which kind of resource a number names is
// decided by the one who loads it (a string, a picture, a dialog).
constexpr uint16_t RSC_RESOURCE = 0x100;

class ResId
{
public:
    explicit ResId(uint16_t nResId, ResMgr* pResMgr = nullptr) : nId(nResId), pMgr(pResMgr) {}
    ResId(uint16_t nResId, uint16_t nResType, ResMgr* pResMgr) : nId(nResId), nType(nResType), pMgr(pResMgr) {}

    uint16_t GetId() const { return nId; }
    uint16_t GetRT() const { return nType; }
    void SetRT(uint16_t n) { nType = n; }
    ResMgr* GetResMgr() const { return pMgr; }
    void SetResMgr(ResMgr* p) { pMgr = p; }

private:
    uint16_t nId;
    uint16_t nType = RSC_RESOURCE;
    ResMgr* pMgr;
};

// One statement of a resource file: a kind, its arguments (the first is the number for
// numbered resources) and the statements of its block. See resources/README.md.
struct ResNode
{
    std::string aKind;
    std::vector<std::string> aArgs;
    std::vector<ResNode> aChildren;
    int nLine = 0;

    bool HasId(uint16_t nId) const;
    // The first child statement of that kind (an attribute such as "pos"), or null.
    const ResNode* GetAttr(const char* pKey) const;
    // Every child statement of that kind, in file order (the entries of a list).
    std::vector<const ResNode*> GetAttrs(const char* pKey) const;
    // The child of that kind with that number (a control of a dialog), or null.
    const ResNode* FindChild(const char* pKind, uint16_t nId) const;
    // Argument i of the attribute as a number or text; the default when absent.
    int32_t GetInt(const char* pKey, size_t i = 0, int32_t nDefault = 0) const;
    std::string GetText(const char* pKey, const std::string& rDefault = std::string()) const;
    bool HasFlag(const char* pKey) const { return GetAttr(pKey) != nullptr; }
};

// The resources of one file. Built by CreateResMgr, owned by whoever asked for it.
class ResMgr
{
public:
    // Looks for <rName>-<language as 4 hex digits>.res, then the same with the primary
    // language's main variant (0x0807 -> 0x0407), then <rName>.res, in each folder of the
    // search path: the folders listed in QEL_RESOURCE_PATH (separated by ':'), then the folder
    // of libqel312.so. Null when none is found. A file with a syntax error keeps the resources
    // before the error and reports the line on stderr.
    static ResMgr* CreateResMgr(const String& rName, LanguageType eLanguage = LANGUAGE_SYSTEM);
    // Reads one file by its path; null when it cannot be read.
    static ResMgr* CreateResMgrFromFile(const std::string& rPath);
    // Parses resource text; pictures are looked up relative to rFolder.
    static ResMgr* CreateResMgrFromText(const std::string& rText, const std::string& rFolder);
    ~ResMgr();

    const std::string& GetFileName() const { return aFileName; }
    const std::string& GetFolder() const { return aFolder; }

    // A numbered resource of the file (not of a context), or null.
    const ResNode* FindResource(const char* pKind, uint16_t nId) const;
    bool IsAvailable(const char* pKind, uint16_t nId) const { return FindResource(pKind, nId) != nullptr; }

    // Ends the innermost resource context (the one opened by the last resource-built window
    // that holds children). Does nothing when none is open.
    void PopContext();

    // Finds what rId names for a loader of the given kind: inside the innermost open context
    // when rId has no manager or the context's manager, else among the numbered resources of
    // rId's manager (or the current one, Resource::GetResManager). On success rNode receives a
    // copy and pMgrOut the manager it came from.
    static bool Resolve(const ResId& rId, const char* pKind, ResNode& rNode, ResMgr** pMgrOut = nullptr);
    // The path of a picture file named in this manager's file (relative to its folder).
    std::string GetPicturePath(const std::string& rName) const;

private:
    ResMgr() = default;
    bool Parse(const std::string& rText);

    std::string aFileName;
    std::string aFolder;
    std::vector<ResNode> aResources;
};

// The base of everything that can be built from a resource. A window holding children
// (dialog, work window) opens a context when built from a resource; its children then find
// their own statements with a plain ResId of their number. The context ends with
// FreeResource (or the manager's PopContext), at the latest when the window is destroyed.
class Resource
{
public:
    Resource() = default;
    // bHoldsChildren: the statement's block holds the children built next (dialogs).
    Resource(const ResId& rId, const char* pKind, bool bHoldsChildren);
    // As above when pId is set; like the default constructor when it is null.
    Resource(const ResId* pId, const char* pKind, bool bHoldsChildren);
    virtual ~Resource();

    void FreeResource();

    // The manager plain ResIds use: the one of the innermost open context, else the one set
    // here, else an empty manager, so that the answer is never null.
    static void SetResManager(ResMgr* pMgr);
    static ResMgr* GetResManager();

    bool IsResourceFound() const { return bResFound; }
    const ResNode& GetResNode() const { return aResNode; }
    ResMgr* GetResNodeMgr() const { return pResNodeMgr; }

private:
    void Init(const ResId& rId, const char* pKind, bool bHoldsChildren);
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    ResNode aResNode;
    ResMgr* pResNodeMgr = nullptr;
    bool bResFound = false;
    bool bContextOpen = false;
};

// Loads the picture of an XPM file into a 24-bit bitmap; "None" pixels get the dialog face
// colour. False (and rBitmap untouched) when the file cannot be read.
class Bitmap;
bool ReadXPMFile(const std::string& rPath, Bitmap& rBitmap);

#endif
