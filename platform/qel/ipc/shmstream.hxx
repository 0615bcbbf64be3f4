#ifndef QEL_IPC_SHMSTREAM_HXX
#define QEL_IPC_SHMSTREAM_HXX

#include <cstdint>

#include <tulk/stream.hxx>

// The stream of an IPC request or answer. Its bytes live in this process; a transaction carries
// the whole stream (from byte 0 to the end of what was written) to the peer, which receives it
// positioned at 0. Numbers are little-endian unless the number format is changed on both sides.
class QelSharedMemoryStream : public QelMemoryStream
{
public:
    QelSharedMemoryStream(uint32_t nInitSize, uint32_t nResize);

    // Replaces the contents and goes to position 0.
    bool SetContents(const void* pData, uint32_t nSize);
};

#endif
