// The service map daemon's state: the registered services and the one transaction token.
#ifndef SERVICEMAPD_SERVICES_HXX
#define SERVICEMAPD_SERVICES_HXX

#include <cstddef>
#include <cstdint>
#include <tulk/container.hxx>

#include "qelportmap.h"

// ServiceData records whose strings the entry owns.
extern Container aServiceDataList;
extern int32_t nTransactingProcess;
extern uint8_t bTransactionRunning;

const size_t SERVICEMAP_LISTING_SIZE = 4096;   // the whole listing, its NUL included
const size_t SERVICEMAP_LINE_SIZE = 256;       // one line, its NUL included

void purge_dead_services();
// Formats the listing into pBuffer; lines that would not fit are cut, and lines that would not
// fit the whole buffer are left out, so the listing always ends with a whole line.
void format_service_listing(char* pBuffer, size_t nSize);

#endif
