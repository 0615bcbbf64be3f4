#ifndef MIB_OBJSH_HXX
#define MIB_OBJSH_HXX

#include <cstdint>
#include <memory>
#include <hox/object.hxx>
#include <hox/storage.hxx>
#include <mib/docfac.hxx>
#include <mib/shell.hxx>
#include <tulk/stream.hxx>
#include <tulk/string.hxx>

class Window;

// Where a document is read from or written to: a file, seen as a storage when it holds one,
// else as a stream. The error code is the first failure met (opening, reading, committing).
class MibMedium
{
public:
    MibMedium(const String& rPath, StreamMode nMode, const MibFilter* pFilter = nullptr);
    ~MibMedium();
    MibMedium(const MibMedium&) = delete;
    MibMedium& operator=(const MibMedium&) = delete;

    const String& GetName() const { return aPath; }
    StreamMode GetOpenMode() const { return nMode; }
    const MibFilter* GetFilter() const { return pFilter; }
    void SetFilter(const MibFilter* p) { pFilter = p; }

    ErrCode GetErrorCode() const { return nError; }
    void SetError(ErrCode n);
    void ResetError() { nError = ERRCODE_NONE; }

    // Reading: whether the file is a storage. Writing: whether the filter writes one.
    bool IsStorage();
    // The storage to read, or to fill for writing (null when the file holds none).
    QelStorage* GetStorage();
    // The file as a stream; null when it cannot be opened.
    QelStream* GetInStream();
    QelStream* GetOutStream();
    // Writing: the storage (when one was asked for) goes to the file. Answers whether all went
    // well; the error code tells why not.
    bool Commit();
    void Close();

private:
    String aPath;
    StreamMode nMode;
    const MibFilter* pFilter = nullptr;
    ErrCode nError = ERRCODE_NONE;
    std::unique_ptr<QelFileStream> pStream;
    std::unique_ptr<QelStorage> pStorage;
    bool bStorageTried = false;
};

// A document: the data of one file, its views and its commands. The framework makes it
// through its factory, asks it to load or start empty, and shows its view in a frame.
class MibObjectShell : public MibShell, public QelInPlaceObject
{
public:
    MibObjectShell();
    ~MibObjectShell() override;

    // The document's class (its factory); null when it has none.
    virtual const MibObjectFactory* GetObjectFactory() const = 0;

    virtual bool InitNew() = 0;
    // Reads the document; false with the reason in the medium's error (or GetError).
    virtual bool DoLoad(MibMedium& rMedium) = 0;
    // Writes the document with the medium's filter.
    virtual bool DoSaveAs(MibMedium& rMedium) = 0;
    // The view of the document in a frame's window; the caller owns it.
    virtual std::unique_ptr<Window> CreateView(Window* pParent) = 0;
    // The document became the active one, or stopped being it.
    virtual void Activate() {}
    virtual void Deactivate() {}
    // The zoom of its view in percent.
    virtual uint16_t GetZoom() const { return 100; }

    const MibInterface* GetInterface() const override;
    static const MibInterface* GetStaticInterface();

    bool IsModified() const { return bModified; }
    virtual void SetModified(bool b = true);
    // The file and filter the document was last read from or written to.
    const String& GetFileName() const { return aFileName; }
    const MibFilter* GetFilter() const { return pFilter; }
    void SetFileName(const String& rName, const MibFilter* p) { aFileName = rName; pFilter = p; }
    // The file's name without the folder, or "Untitled" while it has none.
    String GetTitle() const;

    ErrCode GetError() const { return nError; }
    void SetError(ErrCode n) { nError = n; }

private:
    bool bModified = false;
    String aFileName;
    const MibFilter* pFilter = nullptr;
    ErrCode nError = ERRCODE_NONE;
};

#endif
