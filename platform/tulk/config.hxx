#ifndef TULK_CONFIG_HXX
#define TULK_CONFIG_HXX

#include <cstdint>
#include <string>
#include <vector>

#include <tulk/stream.hxx>
#include <tulk/string.hxx>

// A configuration file of named groups of keys.
//
// The file is plain text, one entry a line, "\n" line ends:
//     [Group name]
//     key=value
// Lines before the first group header belong to the group with the empty name. Keys and values
// are stored verbatim (blanks included); the bytes '\\', '\n', '\r' are written as "\\\\", "\\n",
// "\\r", a '=' or '[' inside a key as "\\=" or "\\[", and a ']' inside a group name as "\\]".
// A group made new is written with its header ("[]" for the empty name). Groups and keys keep
// the order of their first write; overwriting a key keeps its place; new keys go after the
// last key of their group, new groups at the end.
//
// What the file holds beside keys is kept where it was: comment lines, blank lines, other lines
// without '=' inside a group, and groups nobody asked about are written back byte for byte, and
// so is every key line whose value did not change. Of a key given twice in a group the last one
// counts; the earlier line stays as it was.
//
// The file is read at construction (a relative name is made absolute against the current folder
// then) and written back by Flush and on destruction, when something changed; the new file
// replaces the old one whole (FileReplacer), so a failed write never leaves half a file. The
// old file is never written over (Flush answers false) when it could not be read, when it is
// no configuration, or when one of its names or values is longer than a String holds: its
// contents would be lost. A file is taken for a configuration when every line before its
// first group header is blank, a comment (its first non-blank character '#' or ';') or holds
// a '='; one that is not is not read at all.
class Config
{
public:
    Config();                                           // the default file in GetDefDirectory()
    explicit Config(const String& rFileName);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    const String& GetPathName() const { return maFileName; }

    // The current group; a group that doesn't exist reads as empty and is made by the first
    // WriteKey.
    void SetGroup(const String& rGroup);
    const String& GetGroup() const { return maGroup; }
    void DeleteGroup(const String& rGroup);
    bool HasGroup(const String& rGroup) const;
    uint16_t GetGroupCount() const;
    String GetGroupName(uint16_t nGroup) const;        // "" when out of range

    // In the current group. Absent keys read as the empty text or the default.
    String ReadKey(const String& rKey) const;
    String ReadKey(const String& rKey, const String& rDefault) const;
    String ReadKey(uint16_t nKey) const;               // by index: the value; "" when out of range
    String GetKeyName(uint16_t nKey) const;            // "" when out of range
    uint16_t GetKeyCount() const;
    void WriteKey(const String& rKey, const String& rValue);
    void DeleteKey(const String& rKey);

    // Writes the file now when something changed; false when writing failed or the file may not
    // be written (GetError).
    bool Flush();
    // Why the file as read may not be written over: ERRCODE_NONE (a missing file is none), the
    // stream error of opening or reading it (STREAM_ERROR_NOTAFILE for a FIFO or device),
    // STREAM_ERROR_FORMAT when it is no configuration, STREAM_ERROR_TOOBIG when a name or value
    // in it is longer than a String holds.
    ErrCode GetError() const { return mnError; }

    // The folder of the suite's configuration files: $VELK_CONFIG_DIR when set and not empty,
    // else $HOME, else "/tmp".
    static String GetDefDirectory();
    // rPath joined with the file name made from rBaseName ("<path>/<base>.cfg").
    static String GetConfigName(const String& rPath, const String& rBaseName);

private:
    // A line of the file: a key, or anything else, kept as it was read.
    struct Line
    {
        std::string maText;             // the line as written, without its line end
        bool mbKey = false;
        String maName;
        String maValue;
    };
    struct Group
    {
        String maName;
        bool mbHeader = true;           // the lines before the first header have none
        std::string maHeader;           // the header line as written
        std::vector<Line> maLines;
    };

    void Load();
    void ParseLine(const std::string& rText, Group*& rpGroup);
    Group* FindGroup(const String& rName);
    const Group* FindGroup(const String& rName) const;
    const Line* FindKey(const String& rKey) const;
    const Line* GetKeyLine(uint16_t nKey) const;
    static bool IsListed(const Group& rGroup);

    String maFileName;
    String maGroup;
    std::vector<Group> maGroups;
    bool mbModified = false;
    ErrCode mnError = ERRCODE_NONE;
};

#endif
