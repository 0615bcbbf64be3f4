#ifndef HOSTS_DOCMGR_DOCINFOHOST_HXX
#define HOSTS_DOCMGR_DOCINFOHOST_HXX

#include <docinfo.hxx>

// What this host knows of a file: every regular file that can be read is a document; its
// size, its times and its owner come from the file system, the descriptive fields from the
// extended attributes of the shared-metadata convention. Null for anything else.
DocInfo* ReadFileDocInfo(const DirEntry& rEntry);

#endif
