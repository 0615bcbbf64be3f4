// The thesaurus data file of a language (en_the.dat, gr_the.dat, ...): a small text manifest
// like the engine's spelling and hyphenation ones, naming the files that back each dialect.
//
//   # comment
//   <dialect mask> thesaurus <path of a MyThes pair without its ".idx" and ".dat" endings>
//   <dialect mask> stems <path of a hunspell pair without its ".aff" and ".dic" endings>
//
// The mask is a number (0xA0, 160); the path is the rest of the line, relative paths count from
// the manifest's own folder. Of each kind, a line whose mask shares a bit with the dialect asked
// for wins; a mask of 0 backs every dialect without a line of its own. Stems are optional: they
// lead from an inflected word to its headword.
#ifndef LEXA_THES_MANIFEST_HXX
#define LEXA_THES_MANIFEST_HXX

#include <cstdint>
#include <string>

struct ThesManifest
{
    std::string aIndex;       // the MyThes pair
    std::string aData;
    std::string aAffix;       // the hunspell pair, empty without stems
    std::string aDictionary;

    // Reads the manifest at rPath for the dialect; false when it can't be read or names no
    // thesaurus for the dialect.
    bool Read(const std::string& rPath, uint32_t nDialect);
};

#endif
