#ifndef TULK_STREAM_HXX
#define TULK_STREAM_HXX

#include <cstdint>
#include <vector>

#include <tulk/string.hxx>

// Error codes. A code is an error when its top bit is clear and its low 30 bits are not all 0;
// codes with the top bit set are warnings. Once a stream holds an error it keeps it (later
// SetError calls and Seek leave it alone) until ResetError.
typedef uint32_t ErrCode;
constexpr ErrCode ERRCODE_NONE = 0;
constexpr ErrCode ERRCODE_WARNING_MASK = 0x80000000;
constexpr ErrCode ERRCODE_ERROR_MASK = 0x3FFFFFFF;
constexpr ErrCode STREAM_ERROR_GENERAL = 0x0001;
constexpr ErrCode STREAM_ERROR_READ = 0x0002;          // a read met the end or the device failed
constexpr ErrCode STREAM_ERROR_WRITE = 0x0003;
constexpr ErrCode STREAM_ERROR_SEEK = 0x0004;
constexpr ErrCode STREAM_ERROR_FILENOTFOUND = 0x0005;
constexpr ErrCode STREAM_ERROR_ACCESSDENIED = 0x0006;
constexpr ErrCode STREAM_ERROR_OUTOFMEMORY = 0x0007;
constexpr ErrCode STREAM_ERROR_NOTOPEN = 0x0008;
constexpr ErrCode STREAM_ERROR_FORMAT = 0x0009;        // the data read makes no sense
constexpr ErrCode STREAM_ERROR_ISDIRECTORY = 0x000A;
constexpr ErrCode STREAM_ERROR_TOOBIG = 0x000B;        // beyond the 32-bit positions, or a text beyond a String
constexpr ErrCode STREAM_ERROR_NOTAFILE = 0x000C;      // a FIFO, device or socket, not a regular file

inline bool IsStreamError(ErrCode n)
{
    return (n & ERRCODE_WARNING_MASK) == 0 && (n & ERRCODE_ERROR_MASK) != 0;
}

// The stream error for what a failed system call on a file left in errno; nOther where none
// of the stream errors fits better.
ErrCode StreamErrorOf(int nErrno, ErrCode nOther = STREAM_ERROR_GENERAL);

constexpr uint16_t NUMBERFORMAT_INT_BIGENDIAN = 0x0000;
constexpr uint16_t NUMBERFORMAT_INT_LITTLEENDIAN = 0xFFFF;

constexpr uint32_t STREAM_SEEK_TO_BEGIN = 0;
constexpr uint32_t STREAM_SEEK_TO_END = 0xFFFFFFFF;

// Open modes of QelFileStream (bits):
//   STREAM_READ       0x0001  reading
//   STREAM_WRITE      0x0002  writing; a missing file is created unless STREAM_NOCREATE is set;
//                             an existing file is kept and written in place
//   STREAM_NOCREATE   0x0004  never create the file (reading never creates one anyway)
//   STREAM_SHARE_DENYWRITE 0x0008, STREAM_SHARE_DENYNONE 0x0100: sharing wishes, accepted and
//                             not enforced (Linux has no mandatory sharing modes)
//   STREAM_TRUNC      0x0800  empty the file when opening (with a write bit)
// The modes in use: 1 and 5 read; 0x105 read, never create; 2 write (creates a missing file);
// 3 read and write in place; 0x80A write, create, truncate.
typedef uint16_t StreamMode;
constexpr StreamMode STREAM_READ = 0x0001;
constexpr StreamMode STREAM_WRITE = 0x0002;
constexpr StreamMode STREAM_READWRITE = 0x0003;
constexpr StreamMode STREAM_NOCREATE = 0x0004;
constexpr StreamMode STREAM_SHARE_DENYWRITE = 0x0008;
constexpr StreamMode STREAM_SHARE_DENYNONE = 0x0100;
constexpr StreamMode STREAM_TRUNC = 0x0800;

// A buffered byte stream over a device (a file, memory). One buffer window serves reading and
// writing alike; what was written goes to the device when the window moves elsewhere, on Flush,
// on SetBufferSize and on closing.
//
// Reading: Read answers the number of bytes read; a short read (the end or a device failure)
// sets STREAM_ERROR_READ and marks the end. IsEof is true only after a read met the end (as C's
// feof): reading exactly the last byte does not set it; Seek clears it, but not the error.
// Numbers (>> and <<) use the number format, little-endian unless set otherwise; a short read
// of a number leaves the target unchanged.
class QelStream
{
public:
    QelStream();
    virtual ~QelStream();
    QelStream(const QelStream&) = delete;
    QelStream& operator=(const QelStream&) = delete;

    ErrCode GetError() const { return mnError; }
    void SetError(ErrCode nError);         // kept only while the stream holds no error
    void ResetError();
    bool HasError() const { return IsStreamError(mnError); }

    void SetNumberFormatInt(uint16_t nFormat) { mnNumberFormat = nFormat; }
    uint16_t GetNumberFormatInt() const { return mnNumberFormat; }

    uint32_t Read(void* pData, uint32_t nSize);
    uint32_t Write(const void* pData, uint32_t nSize);

    QelStream& operator>>(uint8_t& r);
    QelStream& operator>>(int8_t& r);
    QelStream& operator>>(char& r);
    QelStream& operator>>(uint16_t& r);
    QelStream& operator>>(int16_t& r);
    QelStream& operator>>(uint32_t& r);
    QelStream& operator>>(int32_t& r);
    QelStream& operator<<(uint8_t n);
    QelStream& operator<<(int8_t n);
    QelStream& operator<<(char c);
    QelStream& operator<<(uint16_t n);
    QelStream& operator<<(int16_t n);
    QelStream& operator<<(uint32_t n);
    QelStream& operator<<(int32_t n);
    QelStream& operator<<(const char* pStr);   // the characters only, no terminator

    // Answers the new position. STREAM_SEEK_TO_END goes to the end. Seeking beyond the end of a
    // readable device stays at the end; on a writable one a later write fills the gap with 0.
    uint32_t Seek(uint32_t nPos);
    uint32_t SeekRel(int32_t nOffset);         // never before 0
    uint32_t Tell() const { return mnPos; }

    // Reads up to the next "\n" (a "\r" before it is dropped too); the text has no line end.
    // Answers false when nothing was left to read. A line longer than STRING_MAXLEN keeps its
    // first STRING_MAXLEN characters; the rest of that line is skipped. The end of the data
    // ends the last line without an error.
    bool ReadLine(String& rStr);
    bool IsEof() const { return mbEof; }

    void Flush();
    // 0 reads and writes the device directly.
    void SetBufferSize(uint32_t nSize);
    uint32_t GetBufferSize() const { return static_cast<uint32_t>(maBuffer.size()); }

protected:
    // The device. Positions are absolute; GetData and PutData work at the device's position,
    // which SeekPos sets. Each answers what it did; failures go through SetError.
    virtual uint32_t GetData(void* pData, uint32_t nSize) = 0;
    virtual uint32_t PutData(const void* pData, uint32_t nSize) = 0;
    virtual uint32_t SeekPos(uint32_t nPos) = 0;      // STREAM_SEEK_TO_END: the end; answers where
    virtual void FlushData() {}

    // The base destructor cannot reach the device any more: a subclass that keeps a buffer
    // calls Flush in its own destructor.
    // For subclasses that open and close their device.
    void ResetState();                                 // empties the buffer and rewinds
    void DiscardBuffer();
    bool IsWritable() const { return mbWritable; }
    void SetWritable(bool b) { mbWritable = b; }
    bool IsReadable() const { return mbReadable; }
    void SetReadable(bool b) { mbReadable = b; }

private:
    bool FlushBuffer();
    uint32_t ReadImpl(void* pData, uint32_t nSize);
    bool ReadNumber(void* pData, uint32_t nSize);
    void WriteNumber(const void* pData, uint32_t nSize);

    ErrCode mnError = ERRCODE_NONE;
    uint16_t mnNumberFormat = NUMBERFORMAT_INT_LITTLEENDIAN;
    bool mbEof = false;
    bool mbReadable = true;
    bool mbWritable = true;

    uint32_t mnPos = 0;                 // the stream's position as callers see it
    std::vector<uint8_t> maBuffer;
    uint32_t mnBufStart = 0;            // device position of maBuffer[0]
    uint32_t mnBufFill = 0;             // valid bytes in the buffer
    bool mbBufDirty = false;            // the buffer holds bytes not yet on the device
    uint32_t mnDirtyStart = 0;          // dirty bytes are [mnDirtyStart, mnDirtyEnd) of the buffer
    uint32_t mnDirtyEnd = 0;
};

// A file. Closing writes out what is pending; opening and closing without writing leaves the
// file (and its modification time) as it was. A failing open sets the error and leaves a
// stream of size 0 on which reads fail. Only regular files open: a FIFO, a device or a socket
// is refused with STREAM_ERROR_NOTAFILE at once, for reading and for writing, without waiting
// for a peer.
class QelFileStream : public QelStream
{
public:
    QelFileStream();
    QelFileStream(const String& rFileName, StreamMode nMode);
    ~QelFileStream() override;

    bool Open(const String& rFileName, StreamMode nMode);
    void Close();
    bool IsOpen() const { return mnFd >= 0; }
    const String& GetFileName() const { return maFileName; }
    StreamMode GetStreamMode() const { return mnMode; }
    // Cuts or extends (with 0) the file to nSize bytes.
    bool SetStreamSize(uint32_t nSize);

protected:
    uint32_t GetData(void* pData, uint32_t nSize) override;
    uint32_t PutData(const void* pData, uint32_t nSize) override;
    uint32_t SeekPos(uint32_t nPos) override;
    void FlushData() override;
    // Works on a copy of an open descriptor of a regular file; the caller keeps its own.
    bool OpenDescriptor(int nFd, const String& rFileName, StreamMode nMode);

private:
    int mnFd = -1;
    // Where the descriptor stands, so a read or write right where the last one ended needs no
    // seek; FD_POS_UNKNOWN after a seek to the end or a failure.
    static constexpr uint64_t FD_POS_UNKNOWN = UINT64_MAX;
    uint64_t mnFdPos = FD_POS_UNKNOWN;
    String maFileName;
    StreamMode mnMode = 0;
};

// A growable block of memory. Writing inside what was written overwrites it; writing beyond
// it grows the block. When growing fails the write sets STREAM_ERROR_OUTOFMEMORY.
class QelMemoryStream : public QelStream
{
public:
    explicit QelMemoryStream(uint32_t nInitSize = 512, uint32_t nResize = 64);
    ~QelMemoryStream() override;
    QelMemoryStream(const QelMemoryStream&) = delete;
    QelMemoryStream& operator=(const QelMemoryStream&) = delete;

    const void* GetData() const { return mpData; }
    uint32_t GetSize() const { return mnSize; }         // the end of what was written
    // A cap for tests and callers that bound memory; 0 means no cap but the 32-bit range.
    void SetMaxSize(uint32_t nMax) { mnMaxSize = nMax; }
    bool SetStreamSize(uint32_t nSize);

protected:
    uint32_t GetData(void* pData, uint32_t nSize) override;
    uint32_t PutData(const void* pData, uint32_t nSize) override;
    uint32_t SeekPos(uint32_t nPos) override;

private:
    bool Reserve(uint64_t nSize);

    uint8_t* mpData = nullptr;          // malloc'ed, so that a failed growth can be reported
    uint32_t mnCapacity = 0;
    uint32_t mnSize = 0;
    uint32_t mnDevPos = 0;
    uint32_t mnResize;
    uint32_t mnMaxSize = 0;
};

#endif
