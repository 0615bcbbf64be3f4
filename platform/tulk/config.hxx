#ifndef TULK_CONFIG_HXX
#define TULK_CONFIG_HXX

#include <cstdint>
#include <vector>

#include <tulk/string.hxx>

// A configuration file of named groups of keys.
//
// The file is plain text, one entry a line, "\n" line ends:
//     [Group name]
//     key=value
// Lines before the first group header belong to the group with the empty name. Keys and values
// are stored verbatim (blanks included); the bytes '\\', '\n', '\r' are written as "\\\\", "\\n",
// "\\r", a '=' or '[' inside a key as "\\=" or "\\[", and a ']' inside a group name as "\\]".
// Every group is written with its header ("[]" for the empty name). Lines that are
// neither a header nor hold a '=' are ignored when reading (and dropped on the next write).
// Groups and keys keep the order of their first write; overwriting a key keeps its place; new
// groups go at the end.
//
// The file is read at construction (a relative name is made absolute against the current folder
// then) and written back by Flush and on destruction, when something changed; it is written to a
// temporary file beside it and renamed over it, so a failed write never leaves half a file. A
// file that exists but cannot be read is never written over (Flush answers false): its contents
// would be lost.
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

    // Writes the file now when something changed; false when writing failed.
    bool Flush();

    // The folder of the suite's configuration files: $VELK_CONFIG_DIR when set and not empty,
    // else $HOME, else "/tmp".
    static String GetDefDirectory();
    // rPath joined with the file name made from rBaseName ("<path>/<base>.cfg").
    static String GetConfigName(const String& rPath, const String& rBaseName);

private:
    struct Key
    {
        String maName;
        String maValue;
    };
    struct Group
    {
        String maName;
        std::vector<Key> maKeys;
    };

    void Load();
    Group* FindGroup(const String& rName);
    const Group* FindGroup(const String& rName) const;
    const Key* FindKey(const String& rKey) const;

    String maFileName;
    String maGroup;
    std::vector<Group> maGroups;
    bool mbModified = false;
    bool mbUnreadable = false;
};

#endif
