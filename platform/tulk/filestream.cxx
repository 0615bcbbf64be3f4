/*
 * Runs a stream over a POSIX file descriptor. Open and OpenDescriptor both drop the previous file
 * and its error, accept regular files only, and switch reading and writing on as the last step.
 * GetData, PutData and SeekPos then work on mnFd and keep mnFdPos in step with the kernel's
 * offset. Failures are recorded with SetError, and Close writes out pending data before the
 * descriptor goes.
 */
#include <tulk/stream.hxx>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Codes not listed become nOther, so the caller names the fallback: ENOSPC from
// FileReplacer::Begin comes out as STREAM_ERROR_WRITE.
ErrCode StreamErrorOf(int nErrno, ErrCode nOther)
{
    switch (nErrno)
    {
        case ENOENT:
        case ENOTDIR:
            return STREAM_ERROR_FILENOTFOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case ELOOP:
            return STREAM_ERROR_ACCESSDENIED;
        case EISDIR:
            return STREAM_ERROR_ISDIRECTORY;
        case ENOMEM:
            return STREAM_ERROR_OUTOFMEMORY;
        // What a FIFO without a reader, a socket or a device without its driver answer to
        // an open that must not wait.
        case ENXIO:
        case ENODEV:
        case EWOULDBLOCK:
            return STREAM_ERROR_NOTAFILE;
        default:
            return nOther;
    }
}

QelFileStream::QelFileStream()
{
    SetReadable(false);
    SetWritable(false);
}

QelFileStream::QelFileStream(const String& rFileName, StreamMode nMode)
{
    Open(rFileName, nMode);
}

QelFileStream::~QelFileStream()
{
    Close();
}

bool QelFileStream::Open(const String& rFileName, StreamMode nMode)
{
    Close();
    ResetError();
    ResetState();
    maFileName = rFileName;
    mnMode = nMode;

    bool bRead = (nMode & STREAM_READ) != 0;
    bool bWrite = (nMode & STREAM_WRITE) != 0;
    // With neither direction asked for, the file is opened for reading; mnMode keeps the mode as
    // given.
    if (!bRead && !bWrite)
        bRead = true;
    // Without O_NONBLOCK the open of a FIFO waits for a peer: the kind is checked first.
    int nFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (bRead && bWrite)
        nFlags |= O_RDWR;
    else if (bWrite)
        nFlags |= O_WRONLY;
    else
        nFlags |= O_RDONLY;
    if (bWrite && !(nMode & STREAM_NOCREATE))
        nFlags |= O_CREAT;
    if (bWrite && (nMode & STREAM_TRUNC))
        nFlags |= O_TRUNC;

    // Both directions stay off through every failing return below.
    SetReadable(false);
    SetWritable(false);
    if (rFileName.Len() == 0)
    {
        SetError(STREAM_ERROR_FILENOTFOUND);
        return false;
    }
    int nFd;
    do
        nFd = ::open(rFileName.GetStr(), nFlags, 0666);
    while (nFd < 0 && errno == EINTR);
    if (nFd < 0)
    {
        SetError(StreamErrorOf(errno));
        return false;
    }
    // The kind is taken from the open descriptor, not from the name, so it describes the very file
    // that will be used. Only a regular file gets O_NONBLOCK removed again.
    struct stat aStat;
    ErrCode nKindError = ERRCODE_NONE;
    if (fstat(nFd, &aStat) != 0)
        nKindError = StreamErrorOf(errno);
    else if (S_ISDIR(aStat.st_mode))
        nKindError = STREAM_ERROR_ISDIRECTORY;
    else if (!S_ISREG(aStat.st_mode))
        nKindError = STREAM_ERROR_NOTAFILE;
    else if (fcntl(nFd, F_SETFL, fcntl(nFd, F_GETFL) & ~O_NONBLOCK) != 0)
        nKindError = STREAM_ERROR_GENERAL;
    if (nKindError != ERRCODE_NONE)
    {
        ::close(nFd);
        SetError(nKindError);
        return false;
    }
    mnFd = nFd;
    mnFdPos = 0;
    SetReadable(bRead);
    SetWritable(bWrite);
    return true;
}

bool QelFileStream::OpenDescriptor(int nFd, const String& rFileName, StreamMode nMode)
{
    Close();
    ResetError();
    ResetState();
    maFileName = rFileName;
    mnMode = nMode;
    SetReadable(false);
    SetWritable(false);
    struct stat aStat;
    if (nFd < 0 || fstat(nFd, &aStat) != 0 || !S_ISREG(aStat.st_mode))
    {
        SetError(STREAM_ERROR_NOTAFILE);
        return false;
    }
    // The stream closes its own copy, and the caller's descriptor stays open.
    // QelReplaceStream::Commit needs that: it closes the stream first, then FileReplacer syncs and
    // renames.
    const int nCopy = fcntl(nFd, F_DUPFD_CLOEXEC, 0);
    if (nCopy < 0)
    {
        SetError(StreamErrorOf(errno));
        return false;
    }
    mnFd = nCopy;
    // A duplicate shares its offset with the original, which may stand anywhere, so the first
    // SeekPos has to ask the kernel.
    mnFdPos = FD_POS_UNKNOWN;
    SetReadable((nMode & STREAM_READ) != 0);
    SetWritable((nMode & STREAM_WRITE) != 0);
    return true;
}

void QelFileStream::Close()
{
    if (mnFd < 0)
        return;
    // Must run while mnFd is open and the stream still writable, or pending bytes could not be
    // written.
    Flush();
    // Some file systems report a failed write only at close, so the result matters for a writable
    // stream.
    if (::close(mnFd) != 0 && IsWritable())
        SetError(STREAM_ERROR_WRITE);
    mnFd = -1;
    mnFdPos = FD_POS_UNKNOWN;
    DiscardBuffer();
    SetReadable(false);
    SetWritable(false);
}

bool QelFileStream::SetStreamSize(uint32_t nSize)
{
    if (mnFd < 0 || !IsWritable())
    {
        SetError(STREAM_ERROR_WRITE);
        return false;
    }
    // Pending bytes go out before the size changes, and the buffer is dropped so that it can't
    // show contents that were cut off.
    Flush();
    DiscardBuffer();
    if (ftruncate(mnFd, static_cast<off_t>(nSize)) != 0)
    {
        SetError(STREAM_ERROR_WRITE);
        return false;
    }
    return true;
}

uint32_t QelFileStream::GetData(void* pData, uint32_t nSize)
{
    if (mnFd < 0)
    {
        SetError(STREAM_ERROR_NOTOPEN);
        return 0;
    }
    uint8_t* p = static_cast<uint8_t*>(pData);
    uint32_t nDone = 0;
    // A read may deliver less than asked, so it repeats until nSize bytes are in or the file ends.
    // A short count without an error means end of file.
    while (nDone < nSize)
    {
        ssize_t n = ::read(mnFd, p + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            SetError(STREAM_ERROR_READ);
            break;
        }
        if (n == 0)
            break;
        nDone += static_cast<uint32_t>(n);
        if (mnFdPos != FD_POS_UNKNOWN)
            mnFdPos += static_cast<uint64_t>(n);
    }
    return nDone;
}

uint32_t QelFileStream::PutData(const void* pData, uint32_t nSize)
{
    if (mnFd < 0)
    {
        SetError(STREAM_ERROR_NOTOPEN);
        return 0;
    }
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    uint32_t nDone = 0;
    while (nDone < nSize)
    {
        ssize_t n = ::write(mnFd, p + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too; otherwise the loop could spin forever.
        if (n <= 0)
        {
            SetError(STREAM_ERROR_WRITE);
            break;
        }
        nDone += static_cast<uint32_t>(n);
        if (mnFdPos != FD_POS_UNKNOWN)
            mnFdPos += static_cast<uint64_t>(n);
    }
    return nDone;
}

uint32_t QelFileStream::SeekPos(uint32_t nPos)
{
    if (mnFd < 0)
        return 0;
    // Sequential access costs no system call: after reading 4096 bytes from 0, SeekPos(4096)
    // returns here.
    if (nPos != STREAM_SEEK_TO_END && mnFdPos == nPos)
        return nPos;
    off_t n = nPos == STREAM_SEEK_TO_END ? lseek(mnFd, 0, SEEK_END)
                                         : lseek(mnFd, static_cast<off_t>(nPos), SEEK_SET);
    if (n < 0)
    {
        mnFdPos = FD_POS_UNKNOWN;
        SetError(STREAM_ERROR_SEEK);
        return 0;
    }
    mnFdPos = static_cast<uint64_t>(n);
    // Positions are answered in 32 bits. At the end of a 5 GiB file the answer is 0xFFFFFFFE with
    // STREAM_ERROR_TOOBIG, while mnFdPos keeps the true offset.
    if (n > static_cast<off_t>(0xFFFFFFFE))
    {
        SetError(STREAM_ERROR_TOOBIG);
        return 0xFFFFFFFE;
    }
    return static_cast<uint32_t>(n);
}

// PutData writes straight to the descriptor, so nothing is held back at this level. Forcing the
// data to disk is left to FileReplacer::Commit.
void QelFileStream::FlushData()
{
}
