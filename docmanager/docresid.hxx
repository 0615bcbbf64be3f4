#ifndef DOCMANAGER_DOCRESID_HXX
#define DOCMANAGER_DOCRESID_HXX

#include <cstdint>

#include <qel/resmgr.hxx>

// The application data slot that holds the document manager's resource manager.
constexpr uint16_t DOCMGR_APPDATA_SLOT = 27;

// Resource numbers of the document manager (resources/mib312.res).
constexpr uint16_t DLG_DOCMANAGER = 15600;
constexpr uint16_t DLG_DOCPATHS = 15601;
constexpr uint16_t DLG_DOCFILTER = 15602;
constexpr uint16_t DLG_DOCSORT = 15603;
constexpr uint16_t DLG_DOCCOLUMNS = 15604;
constexpr uint16_t DLG_DOCGROUPS = 15605;
constexpr uint16_t DLG_DOCCOPY = 15606;
constexpr uint16_t DLG_DOCFOLDER = 15607;
constexpr uint16_t DLG_DOCRENAME = 15608;
constexpr uint16_t MN_DOCCOMMANDS = 15600;
constexpr uint16_t QBX_DOCDELETE = 15600;
constexpr uint16_t QBX_DOCSAVE = 15601;

constexpr uint16_t STR_DOC_FIELD_NAME = 15600;     // field 1; 15601 field 2, 15602 field 20,
constexpr uint16_t STR_DOC_FIELD_SIZE = 15601;     // 15600 + id for the fields 3 to 15
constexpr uint16_t STR_DOC_FIELD_FOLDER = 15602;
constexpr uint16_t STR_DOC_DEFSECTION = 15616;
constexpr uint16_t STR_DOC_DEFGROUP = 15617;
constexpr uint16_t STR_DOC_STATUS_IN = 15618;
constexpr uint16_t STR_DOC_NEWGROUP = 15619;
constexpr uint16_t STR_DOC_DIRFILE = 15620;
constexpr uint16_t STR_DOC_NOGROUP = 15621;
constexpr uint16_t STR_DOC_DEFEXT = 15622;
constexpr uint16_t STR_DOC_SUBMARKER = 15623;
constexpr uint16_t STR_DOC_DELETE_FAIL1 = 15624;
constexpr uint16_t STR_DOC_DELETE_FAIL2 = 15625;
constexpr uint16_t STR_DOC_FOLDER_FAIL1 = 15626;
constexpr uint16_t STR_DOC_FOLDER_FAIL2 = 15627;
constexpr uint16_t STR_DOC_COPY_FAIL1 = 15628;
constexpr uint16_t STR_DOC_COPY_FAIL2 = 15629;
constexpr uint16_t STR_DOC_MOVE_FAIL1 = 15630;
constexpr uint16_t STR_DOC_MOVE_FAIL2 = 15631;
constexpr uint16_t STR_DOC_RENAME_FAIL1 = 15632;
constexpr uint16_t STR_DOC_RENAME_FAIL2 = 15633;
constexpr uint16_t STR_DOC_SUMMARY_TIME = 15634;
constexpr uint16_t STR_DOC_SUMMARY_BY = 15635;
constexpr uint16_t STR_DOC_SAVE1 = 15636;
constexpr uint16_t STR_DOC_SAVE2 = 15637;
constexpr uint16_t STR_DOC_OPEN = 15638;
constexpr uint16_t STR_DOC_SELECT = 15639;
constexpr uint16_t STR_DOC_PRINTJOB = 15643;
constexpr uint16_t STR_DOC_STATUS_UNREAD = 15644;

// The application's busy pointer on or off (calls nest); nothing without an application.
void DocBusy(bool bOn);

// A resource number of the document manager, bound to the resource manager that slot 27
// holds at the moment it is made (none while the slot is empty).
class DocMgrResId : public ResId
{
public:
    explicit DocMgrResId(uint16_t nId);
};

// Opens the framework's resource file for the document manager and parks its resource
// manager in slot 27 for the object's lifetime. The host makes one before its first
// DocManager and deletes it after the last.
class DocManagerDll
{
public:
    DocManagerDll();
    ~DocManagerDll();
    DocManagerDll(const DocManagerDll&) = delete;
    DocManagerDll& operator=(const DocManagerDll&) = delete;
};

#endif
