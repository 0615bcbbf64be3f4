#ifndef QEL_EXCHANGE_HXX
#define QEL_EXCHANGE_HXX

// Formats of data exchanged with other programs (clipboard, drag and drop), by number.
//
// Exchange::RegisterFormatName gives a format known only by its name a number of its own:
// the same name always gets the same number in a process, different names different
// numbers, all of them above the built-in formats below. Use it where a format needs an id
// (a document filter's clipboard format); nothing is put on the display by registering.
//
// How the built-in formats travel on the display, as MIME types:
//   FORMAT_BITMAP       image/png
//   FORMAT_GDIMETAFILE  application/x-qel-gdimetafile (a GDIMetaFile as it writes itself)
//   FORMAT_FILE         text/uri-list (a list of files)
//   FORMAT_STRING       UTF8_STRING and text/plain;charset=utf-8 (UTF-8 text); STRING, the
//                       display's Latin-1 text, is offered beside them and read from programs
//                       that offer nothing else

#include <cstdint>
#include <string>
#include <tulk/string.hxx>

constexpr uint32_t FORMAT_STRING = 1;
constexpr uint32_t FORMAT_BITMAP = 2;
constexpr uint32_t FORMAT_GDIMETAFILE = 3;
constexpr uint32_t FORMAT_FILE = 5;
// The first number RegisterFormatName gives.
constexpr uint32_t FORMAT_USER_FIRST = 100;

constexpr const char* EXCHANGE_TYPE_PNG = "image/png";
constexpr const char* EXCHANGE_TYPE_GDIMETAFILE = "application/x-qel-gdimetafile";
constexpr const char* EXCHANGE_TYPE_URI_LIST = "text/uri-list";
constexpr const char* EXCHANGE_TYPE_UTF8_STRING = "UTF8_STRING";
constexpr const char* EXCHANGE_TYPE_TEXT_UTF8 = "text/plain;charset=utf-8";
constexpr const char* EXCHANGE_TYPE_LATIN1_STRING = "STRING";

class Exchange
{
public:
    // 0 for an empty name.
    static uint32_t RegisterFormatName(const String& rName);
    // The registered name of a number; empty for a number never given out.
    static String GetFormatName(uint32_t nFormat);
    // The MIME type a built-in format travels as; empty for the others.
    static std::string GetFormatType(uint32_t nFormat);
};

#endif
