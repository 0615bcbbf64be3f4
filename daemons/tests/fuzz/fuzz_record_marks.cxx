// The record gate's scan of the record marks waiting on a connection. The first four bytes give
// the largest record the connection takes; the rest is what a caller sent.
#include "recordgate.hxx"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t nLimit = 0;
    memcpy(&nLimit, data, 4);
    nLimit %= 1u << 20;
    // A copy of exactly the waiting bytes, so that reading past them is caught.
    std::vector<uint8_t> aWaiting(data + 4, data + size);
    size_t nNeed = 0;
    RecordGate::Scan eScan = RecordGate::ScanRecords(aWaiting.data(), aWaiting.size(), nLimit, nNeed);
    if (eScan == RecordGate::Scan::Incomplete && nNeed <= aWaiting.size())
        __builtin_trap();   // it asks to wait for bytes that are already there
    if (eScan == RecordGate::Scan::Complete && aWaiting.size() < 4)
        __builtin_trap();
    return 0;
}
