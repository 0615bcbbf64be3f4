// Recording of the calls of ICspl and IPusr for LexaJournalGet (see lexa.hxx).
#ifndef LEXA_LEXA_JOURNAL_HXX
#define LEXA_LEXA_JOURNAL_HXX

#include <cstdint>

#include "lexa.hxx"

// Answers the journal slot to fill for this call, or null while recording is off. The
// caller fills the block copies and, after the call, the result.
LexaJournalEntry* LexaJournalBegin(const char* pEntry, const char* pWord);

#endif
