#ifndef TULK_FSYS_HXX
#define TULK_FSYS_HXX

#include <cstdint>
#include <vector>

#include <tulk/datetime.hxx>
#include <tulk/string.hxx>

// Which entry a DirEntry built from a flag names.
typedef uint16_t DirEntryFlag;
constexpr DirEntryFlag FSYS_FLAG_NORMAL = 0;      // a path
constexpr DirEntryFlag FSYS_FLAG_ABSROOT = 2;     // "/"
constexpr DirEntryFlag FSYS_FLAG_CURRENT = 3;     // the current folder, "."
constexpr DirEntryFlag FSYS_FLAG_PARENT = 4;      // ".."

// Path styles: only the host's (Linux) exists; every value is read as it.
typedef uint16_t FSysPathStyle;
constexpr FSysPathStyle FSYS_STYLE_HOST = 0;

// Kinds of entries (bits).
typedef uint16_t DirEntryKind;
constexpr DirEntryKind FSYS_KIND_NONE = 0x0000;
constexpr DirEntryKind FSYS_KIND_FILE = 0x0001;   // regular file
constexpr DirEntryKind FSYS_KIND_DIR = 0x0002;
constexpr DirEntryKind FSYS_KIND_DEV = 0x0004;    // character or block device, FIFO, socket
constexpr DirEntryKind FSYS_KIND_ALL = 0x0007;

// Results of file operations: 0 is success.
typedef uint32_t FSysError;
constexpr FSysError FSYS_ERR_OK = 0;
constexpr FSysError FSYS_ERR_NOTEXISTS = 1;
constexpr FSysError FSYS_ERR_ALREADYEXISTS = 2;
constexpr FSysError FSYS_ERR_ACCESSDENIED = 3;
constexpr FSysError FSYS_ERR_NOTAFILE = 4;
constexpr FSysError FSYS_ERR_NOTADIRECTORY = 5;
constexpr FSysError FSYS_ERR_SAMEFILE = 6;        // source and destination are one file
constexpr FSysError FSYS_ERR_NOTEMPTY = 7;
constexpr FSysError FSYS_ERR_VOLUMEFULL = 8;
constexpr FSysError FSYS_ERR_INVALIDNAME = 9;
constexpr FSysError FSYS_ERR_UNKNOWN = 10;

// Actions of CopyTo and MoveTo (bits).
typedef uint16_t FSysAction;
constexpr FSysAction FSYS_ACTION_NONE = 0x0000;
constexpr FSysAction FSYS_ACTION_COPYFILE = 0x0001;   // copy the file's contents (CopyTo's job)
constexpr FSysAction FSYS_ACTION_REPLACE = 0x0020;    // an existing destination file may be replaced

// Sort orders of Dir: entries always come in byte order of their names; the value is accepted
// for callers that pass one.
typedef uint16_t FSysSort;
constexpr FSysSort FSYS_SORT_NONE = 0x0000;
constexpr FSysSort FSYS_SORT_NAME = 0x0001;

// A path, absolute ("/a/b") or relative ("a/b", "." for the current folder). Paths are kept as
// given, with doubled and trailing "/" and "." parts dropped; ".." parts stay until ToAbs.
class DirEntry
{
public:
    explicit DirEntry(DirEntryFlag nFlag = FSYS_FLAG_CURRENT);
    DirEntry(const String& rPath, FSysPathStyle nStyle = FSYS_STYLE_HOST);
    DirEntry(const char* pPath);
    DirEntry(const DirEntry& r) = default;
    DirEntry(DirEntry&& r) noexcept = default;
    DirEntry& operator=(const DirEntry& r) = default;
    DirEntry& operator=(DirEntry&& r) noexcept = default;
    ~DirEntry();

    DirEntryFlag GetFlag() const;
    bool IsAbs() const;
    // Prefixes the current folder to a relative path and resolves "." and ".." by name.
    bool ToAbs();

    // The last part: "b" for "a/b", "." for the current folder, "/" for the root.
    String GetName(FSysPathStyle nStyle = FSYS_STYLE_HOST) const;
    // The name without its extension, and the extension: the text after the name's last '.'
    // ("" when there is none, or when the only '.' begins the name).
    String GetBase(char cSep = '.') const;
    String GetExtension(char cSep = '.') const;
    // The folder holding this entry: "a" for "a/b", the current folder for "b", "/" for "/a".
    DirEntry GetPath() const;
    // The path text; with bWithDelimiter a "/" ends it. nMaxChars only caps the length.
    String GetFull(FSysPathStyle nStyle = FSYS_STYLE_HOST, bool bWithDelimiter = false,
                   uint16_t nMaxChars = STRING_MAXLEN) const;
    // Replaces the last part; the folder stays.
    void SetName(const String& rName, FSysPathStyle nStyle = FSYS_STYLE_HOST);
    static String GetAccessDelimiter(FSysPathStyle nStyle = FSYS_STYLE_HOST);   // "/"

    // Joining: a relative entry is appended; an absolute one replaces; the current folder is
    // the neutral element on both sides.
    DirEntry operator+(const DirEntry& r) const;
    DirEntry& operator+=(const DirEntry& r);
    bool operator==(const DirEntry& r) const;
    bool operator!=(const DirEntry& r) const { return !(*this == r); }

    bool Exists() const;
    // Makes this folder the process's current folder; false when that fails.
    bool SetCWD(bool bSloppy = false) const;
    // Makes the folder and any missing folders above it; true when it exists as a folder
    // afterwards (made now or before).
    bool MakeDir(bool bSloppy = false) const;
    // Deletes a file, or an empty folder.
    FSysError Kill(FSysAction nActions = FSYS_ACTION_NONE) const;
    // Copies this file to exactly rDest. An existing rDest is replaced only with
    // FSYS_ACTION_REPLACE; a file is never copied onto itself; a failed copy leaves no rDest.
    FSysError CopyTo(const DirEntry& rDest, FSysAction nActions = FSYS_ACTION_COPYFILE) const;
    // Renames this entry to exactly rDest. An existing rDest is replaced only with
    // FSYS_ACTION_REPLACE. Across file systems a file is copied and the source deleted; when the
    // delete fails the copy is removed again and the move fails.
    FSysError MoveTo(const DirEntry& rDest, FSysAction nActions = FSYS_ACTION_NONE) const;

private:
    friend class Dir;
    friend class FileStat;
    static DirEntry MakeChild(const DirEntry& rFolder, String aName);

    String maPath;
};

// The entries of a folder whose names match a wildcard, of the kinds asked for, in byte order
// of names. The pattern's last part is the wildcard ("*" or "*.*" match every name, with or
// without a dot); a pattern without one lists the whole folder. "." and ".." count as folders.
// A relative pattern lists against the current folder; entries are the folder joined with the
// name.
class Dir
{
public:
    Dir();
    Dir(const DirEntry& rPattern, DirEntryKind nKind = FSYS_KIND_ALL, FSysSort nSort = FSYS_SORT_NAME);
    ~Dir();

    // Lists again, e.g. after the folder changed.
    void Update();
    uint16_t Count() const { return static_cast<uint16_t>(maEntries.size()); }
    const DirEntry& operator[](uint16_t nIndex) const;    // nIndex must be below Count()
    // One of the kinds asked for (links followed); nIndex must be below Count().
    DirEntryKind GetKind(uint16_t nIndex) const { return maKinds[nIndex]; }
    bool HasError() const { return mbError; }             // the folder could not be read

private:
    DirEntry maPattern;
    DirEntryKind mnKind = FSYS_KIND_ALL;
    std::vector<DirEntry> maEntries;
    std::vector<DirEntryKind> maKinds;
    bool mbError = false;
};

// The status of an entry, taken at construction (symbolic links are followed).
class FileStat
{
public:
    FileStat();
    explicit FileStat(const DirEntry& rEntry);
    ~FileStat();

    bool Update(const DirEntry& rEntry);
    DirEntryKind GetKind() const { return mnKind; }       // FSYS_KIND_NONE when absent
    bool IsKind(DirEntryKind nKind) const { return (mnKind & nKind) != 0; }
    uint32_t GetSize() const { return mnSize; }           // 0xFFFFFFFF when larger
    // Local date and time of the modification; 0 when the entry is absent.
    const Date& DateModified() const;
    const Time& TimeModified() const;
    // Strictly younger: modified later than rOther, to the nanosecond.
    bool IsYounger(const FileStat& rOther) const;
    FSysError GetError() const { return mnError; }

private:
    DirEntryKind mnKind = FSYS_KIND_NONE;
    uint32_t mnSize = 0;
    int64_t mnModSec = 0;
    int64_t mnModNsec = 0;
    void MakeLocal() const;

    mutable bool mbLocalDue = false;
    mutable Date maDateModified;
    mutable Time maTimeModified;
    FSysError mnError = FSYS_ERR_NOTEXISTS;
};

#endif
