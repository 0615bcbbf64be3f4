/*
 * Refills a memory stream with one message's bytes, clearing any earlier error first and leaving
 * the position at 0 for the reader.
 */
#include <qel/ipc/shmstream.hxx>

QelSharedMemoryStream::QelSharedMemoryStream(uint32_t nInitSize, uint32_t nResize)
    : QelMemoryStream(nInitSize, nResize)
{
}

bool QelSharedMemoryStream::SetContents(const void* pData, uint32_t nSize)
{
    ResetError();
    Seek(0);
    if (!SetStreamSize(0))
        return false;
    bool bOk = !nSize || Write(pData, nSize) == nSize;
    Seek(0);
    return bOk;
}
