// The spelling client's thesaurus look-up.
#ifndef HOSTS_SPELLCHECK_THESAURUS_PRINT_HXX
#define HOSTS_SPELLCHECK_THESAURUS_PRINT_HXX

class LinguBase;
class String;

// Looks the word up in the thesaurus of the base's actual language and prints, on standard
// output, one line for each meaning of each entry found:
//   word<TAB>entry<TAB>meaning<TAB>synonym, synonym, ...
// or "word<TAB>-" when the thesaurus has no entry for it. Answers 0 when the word was found,
// 1 when it was not, 2 when the thesaurus could not be used (a message goes to standard error).
int PrintThesaurus(LinguBase& rBase, const String& rWord);

#endif
