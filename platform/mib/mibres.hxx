#ifndef MIB_MIBRES_HXX
#define MIB_MIBRES_HXX

#include <cstdint>
#include <tulk/string.hxx>

class ResMgr;

// The framework's own resources in mib312.res. The document manager owns 15600 to 15699 of
// the same file; the framework's numbers start at 31000.
constexpr uint16_t MIB_RES_FILEDLG = 31000;
constexpr uint16_t MIB_RES_NEWDLG = 31001;
constexpr uint16_t MIB_STR_ALLFORMATS = 31010;
constexpr uint16_t MIB_STR_TITLE_OPEN = 31011;
constexpr uint16_t MIB_STR_TITLE_SAVE = 31012;
constexpr uint16_t MIB_STR_UNTITLED = 31013;
constexpr uint16_t MIB_STR_MENU_FILE = 31014;
constexpr uint16_t MIB_STR_MENU_EDIT = 31015;
constexpr uint16_t MIB_STR_ERR_OPEN = 31016;      // "$(FILE)" stands for the file, "$(ERR)" for the reason
constexpr uint16_t MIB_STR_ERR_SAVE = 31017;
constexpr uint16_t MIB_STR_ERR_FORMAT = 31018;    // no filter knows the file
constexpr uint16_t MIB_STR_ERR_NODOC = 31019;     // the document class made no document
constexpr uint16_t MIB_STR_QUERY_SAVE = 31020;    // "$(FILE)" was modified: save?
constexpr uint16_t MIB_STR_QUERY_OVERWRITE = 31021;
constexpr uint16_t MIB_STR_ERR_NOTFOUND = 31022;
constexpr uint16_t MIB_STR_ERR_CANTREAD = 31023;
constexpr uint16_t MIB_STR_ERR_CANTWRITE = 31024;
constexpr uint16_t MIB_STR_ERR_BADDATA = 31025;
constexpr uint16_t MIB_STR_ERR_NOTAFILE = 31026;   // a FIFO, device or socket
constexpr uint16_t MIB_MENU_FILE = 31030;          // items are slot ids
constexpr uint16_t MIB_MENU_EDIT = 31031;

// The framework's resource manager (mib312), made on first use and kept for the run; null
// when the file is missing.
ResMgr* GetMibResMgr();
// A string of the framework's resources; pDefault when the file or the string is missing, so
// that the framework stays usable without its resource file.
String GetMibText(uint16_t nId, const char* pDefault);
// The text with the first occurrence of the mark ("$(FILE)") replaced.
String ReplaceMark(String aText, const char* pMark, const String& rBy);

#endif
