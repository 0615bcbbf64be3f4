#ifndef MIB_DOCFAC_HXX
#define MIB_DOCFAC_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <hox/object.hxx>
#include <tulk/string.hxx>

class MibObjectFactory;
class MibObjectShell;

// Filter flags. A native filter (MIBFILTER_OWN) loads and saves the whole document; others
// read (IMPORT) or write (EXPORT) a foreign format through the document class.
constexpr uint32_t MIBFILTER_IMPORT = 0x0001;
constexpr uint32_t MIBFILTER_EXPORT = 0x0002;
constexpr uint32_t MIBFILTER_OWN = 0x0008;
constexpr uint32_t MIBFILTER_DEFAULT = 0x0020;   // offered first when saving
constexpr uint32_t MIBFILTER_ALIEN = 0x0040;     // a foreign format: saving in it may lose data

// How a document object is made: as a document of its own, or to be embedded in another.
enum MibObjectCreateMode
{
    MIB_OBJECT_CREATE_STANDARD = 0,
    MIB_OBJECT_CREATE_EMBEDDED = 1,
    MIB_OBJECT_CREATE_PREVIEW = 2
};
typedef MibObjectShell* (*MibCreateObjectFunc)(MibObjectCreateMode eMode);
typedef void (*MibInitFactoryFunc)();

// A file format of a document class.
class MibFilter
{
public:
    MibFilter(const MibObjectFactory& rOwner, const String& rName, const String& rWildcard, uint32_t nFlags,
              uint32_t nClipFormat, const String& rTypeName, const String& rUIName, uint16_t nIconId,
              const String& rMimeType, const String& rUserData);

    const MibObjectFactory& GetFactory() const { return rFactory; }
    const String& GetName() const { return aName; }
    const String& GetWildcard() const { return aWildcard; }
    // The extension of the wildcard ("*.gif" gives "gif"); empty when it has none.
    String GetExtension() const;
    uint32_t GetFlags() const { return nFlags; }
    bool CanImport() const { return (nFlags & (MIBFILTER_IMPORT | MIBFILTER_OWN)) != 0; }
    bool CanExport() const { return (nFlags & (MIBFILTER_EXPORT | MIBFILTER_OWN)) != 0; }
    bool IsOwnFormat() const { return (nFlags & MIBFILTER_OWN) != 0; }
    uint32_t GetClipFormat() const { return nClipFormat; }
    const String& GetTypeName() const { return aTypeName; }
    const String& GetUIName() const { return aUIName; }
    uint16_t GetIconId() const { return nIconId; }
    const String& GetMimeType() const { return aMimeType; }
    const String& GetUserData() const { return aUserData; }

private:
    const MibObjectFactory& rFactory;
    String aName;
    String aWildcard;
    uint32_t nFlags;
    uint32_t nClipFormat;
    String aTypeName;
    String aUIName;
    uint16_t nIconId;
    String aMimeType;
    String aUserData;
};

// The factory of a document class: the object factory of its class identifier, plus the
// framework's side: its number among the application's document factories, the creation of
// document shells, a short name and the filters, which its init function registers on first
// need.
class MibObjectFactory : public QelFactory
{
public:
    MibObjectFactory(const QelGlobalName& rClassId, const String& rClassName, QelCreateInstance pCreate);
    ~MibObjectFactory() override;

    // Makes the factory the application's document factory number nId (1 is the default one).
    void Construct(uint16_t nId, MibCreateObjectFunc pCreate, const String& rShortName);
    uint16_t GetFactoryId() const { return nFactoryId; }
    const String& GetShortName() const { return aShortName; }

    void RegisterInitFactory(MibInitFactoryFunc pInit) { pInitFunc = pInit; }
    // Runs the init function once; the filters exist after it.
    void DoInitFactory() const;

    void RegisterFilter(const String& rName, const String& rWildcard, uint32_t nFlags, uint32_t nClipFormat,
                        const String& rTypeName, const String& rUIName, uint16_t nIconId, const String& rMimeType,
                        const String& rUserData);
    uint16_t GetFilterCount() const;
    const MibFilter* GetFilter(uint16_t nPos) const;
    // The first filter of exactly that name, or null.
    const MibFilter* GetFilter(const String& rName) const;
    // The first filter whose extension matches the file name's (ignoring case), among those
    // with any of the flags.
    const MibFilter* GetFilterByExtension(const String& rFileName, uint32_t nMustFlags) const;

    // A new document shell (null when the class cannot make one).
    MibObjectShell* CreateObject(MibObjectCreateMode eMode = MIB_OBJECT_CREATE_STANDARD) const;

private:
    uint16_t nFactoryId = 0;
    MibCreateObjectFunc pCreateObject = nullptr;
    String aShortName;
    MibInitFactoryFunc pInitFunc = nullptr;
    mutable bool bInitDone = false;
    mutable std::vector<std::unique_ptr<MibFilter>> aFilters;
};

#endif
