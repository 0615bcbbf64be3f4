#ifndef TULK_FILEREPLACE_HXX
#define TULK_FILEREPLACE_HXX

#include <sys/types.h>

#include <tulk/stream.hxx>
#include <tulk/string.hxx>

// Replaces a file the user keeps so that it is never seen half written: the new bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over the old file only
// when whole. Until then, and after any failure, the old file stays byte for byte and the
// temporary file is gone again.
//
// A path that is a symbolic link is written through to the file it names; the link stays. The
// new file takes the old one's mode, and its owner and group where the process may set them; a
// file made new gets 0666 less the umask. An existing target that is not a regular file (a FIFO,
// a device, a folder) or that the process may not write is refused before anything is made.
class FileReplacer
{
public:
    explicit FileReplacer(const String& rPath);
    ~FileReplacer();                    // removes the temporary file unless committed
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Makes the temporary file; answers the error (ERRCODE_NONE when it is ready).
    ErrCode Begin();
    // The temporary file while it is open: its descriptor and its name.
    int GetFd() const { return mnFd; }
    const String& GetTempName() const { return maTemp; }
    // The file that is replaced: the path with its links followed.
    const String& GetTarget() const { return maTarget; }
    // Flushes the temporary file to disk, gives it the old file's mode and owner and renames it
    // over the target; on failure removes it and answers the error.
    ErrCode Commit();
    void Discard();

private:
    String maPath;
    String maTarget;
    String maTemp;
    int mnFd = -1;
    bool mbTargetExists = false;
    mode_t mnMode = 0;
    uid_t mnUid = 0;
    gid_t mnGid = 0;
};

// A file stream for writing that replaces its file through a FileReplacer: what is written
// takes the old file's place only at Commit. A stream destroyed without Commit leaves the old
// file as it was.
class QelReplaceStream : public QelFileStream
{
public:
    explicit QelReplaceStream(const String& rFileName);
    ~QelReplaceStream() override;

    // Writes out what is pending and puts the new file in place. False, with the stream's
    // error set, when any write, the flush to disk or the rename failed: the old file stays.
    bool Commit();

private:
    FileReplacer maReplacer;
};

#endif
