#ifndef MIB_ERRHDL_HXX
#define MIB_ERRHDL_HXX

#include <tulk/stream.hxx>
#include <tulk/string.hxx>

// Turns error codes into the reasons shown to the user. The newest handler made is the
// current one until it goes; the framework asks it when a file operation failed.
class MibErrorHandler
{
public:
    MibErrorHandler();
    virtual ~MibErrorHandler();
    MibErrorHandler(const MibErrorHandler&) = delete;
    MibErrorHandler& operator=(const MibErrorHandler&) = delete;

    // False when the handler has no text for the code.
    virtual bool GetErrorText(ErrCode nError, bool bWriting, String& rText) const = 0;
    static const MibErrorHandler* GetCurrent();

private:
    MibErrorHandler* pPrevious = nullptr;
};

#endif
