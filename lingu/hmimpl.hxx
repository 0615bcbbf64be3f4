// The binding to the linguistic engine liblexa312 and the table of supported languages.
#ifndef LINGU_HMIMPL_HXX
#define LINGU_HMIMPL_HXX

#include <lexa/lexa.hxx>
#include <tulk/string.hxx>

#include <cstdint>

class Library;

// Every engine result is 16 bits; this one means failure everywhere.
constexpr uint16_t HM_FAILURE = 8;
constexpr uint16_t LINGU_NO_LANGUAGE = 0x00FF;
constexpr uint16_t HM_CONVERT_MAX = 64;

struct LanguageTable
{
    uint16_t nLanguage;
    const char* pSplFile;
    const char* pHypFile;
    const char* pTheFile;
    uint16_t nHMLanguage;
    uint16_t nDialect;
};

class HMImpl
{
public:
    HMImpl();
    ~HMImpl();
    HMImpl(const HMImpl&) = delete;
    HMImpl& operator=(const HMImpl&) = delete;

    bool LoadDll();
    bool IsLoaded() const { return pLib != nullptr; }
    char* GetConvBuffer() { return pConvBuffer; }
    // The suite's mark character 0xFF in the engine's set. The engine maps characters one to
    // one, so each conversion function that is bound is asked once.
    char GetEngineMarkFF();

    // The file the binding opens; the default is the engine's name, searched the normal
    // way. Tests point it at engines of their own.
    static void SetEngineName(const String& rName);
    static const String& GetEngineName();

    ICsplFn pICspl = nullptr;
    IPusrFn pIPusr = nullptr;
    IPinsertFn pIPinsert = nullptr;
    IPstripFn pIPstrip = nullptr;
    SLfchcnvFn pSLfchcnv = nullptr;
    REappFn pREapp = nullptr;
    REdbFn pREdb = nullptr;
    REidxlstFn pREidxlst = nullptr;
    REentlstFn pREentlst = nullptr;
    REentryFn pREentry = nullptr;
    REstrtabFn pREstrtab = nullptr;
    REetpar1Fn pREetpar1 = nullptr;
    REetpar2Fn pREetpar2 = nullptr;
    REmemoryFn pREmemory = nullptr;

private:
    void ClearEntries();

    Library* pLib = nullptr;
    char* pConvBuffer = nullptr;
    SLfchcnvFn pMarkConvertedBy = nullptr;
    char cEngineMarkFF = char(0xFF);
};

// Converts at most the first 64 characters of pText into the binding's buffer and answers
// it; direction 1 application to engine, 0 back. The text stays valid until the next call.
char* Convert(const char* pText, uint16_t nDirection, HMImpl* pBinding);
// The same into pTo, which has room for HM_CONVERT_MAX characters and the terminating zero.
void ConvertInto(char* pTo, const char* pText, uint16_t nDirection, HMImpl* pBinding);

const LanguageTable* GetHMNames(uint16_t nLanguage);
uint16_t GetLanguageCount();
uint16_t GetLanguage(uint16_t nIndex);
uint16_t GetLanguagePos(uint16_t nLanguage);
uint16_t GetHMLanguage(uint16_t nLanguage);

#endif
