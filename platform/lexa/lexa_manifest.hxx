// A data file of the engine (en_spl.dat, gr_hyp.dat, ...): a small text manifest that names
// the dictionary backing each dialect mask of one engine language.
//
//   # comment
//   <dialect mask> <path>
//
// The mask is a number (0x80, 128); the path is the rest of the line, relative paths count
// from the manifest's own folder. A spelling path names a hunspell pair without its ".aff" and
// ".dic" endings, a hyphenation path a libhyphen pattern file. A line whose mask shares a bit
// with the dialect asked for wins; a mask of 0 backs every dialect without a line of its own.
#ifndef LEXA_LEXA_MANIFEST_HXX
#define LEXA_LEXA_MANIFEST_HXX

#include <cstdint>
#include <string>
#include <vector>

class LexaManifest
{
public:
    // False when the file cannot be read.
    bool Read(const std::string& rFile);
    // The path backing the dialect, or empty when none does.
    std::string Find(uint32_t nDialect) const;

private:
    struct Line
    {
        uint32_t    nMask;
        std::string aPath;
    };
    std::vector<Line> m_aLines;
};

// Joins a block's zero-terminated folder and file fields, each read only within its size;
// empty when either field lacks its terminator.
std::string LexaJoinPath(const char* pFolder, size_t nFolderSize, const char* pFile, size_t nFileSize);

#endif
