/*
 * Opens the engine library at run time, binds its entry points, converts text between the
 * application's and the engine's characters, and answers lookups in a fixed language table.
 * LoadDll has to succeed before an entry can be used; ConvertInto calls it itself when no library
 * is loaded. Without the library the entries stay null, so a pointer is tested before a call goes
 * through it. Convert writes into the one buffer of its binding, which the next conversion there
 * overwrites.
 */
#include <lingu/hmimpl.hxx>

#include <tulk/library.hxx>

#include <cstdlib>
#include <cstring>

namespace
{
// Row 0 stands for no language and is also where GetLanguagePos sends unknown ones. LinguBase
// keeps its open blocks by row position, so its array needs a slot for each row here. Rows may
// share files and differ in dialect: 0x0407 and 0x0807 both give 6, with 0x80 and 0x40.
const LanguageTable aLanguageTable[] = {
    {0x00FF, "", "", "", 0, 0},
    {0x0407, "gr_spl.dat", "gr_hyp.dat", "gr_the.dat", 6, 0x80},
    {0x0807, "gr_spl.dat", "gr_hyp.dat", "gr_the.dat", 6, 0x40},
    {0x0409, "en_spl.dat", "en_hyp.dat", "en_the.dat", 0x10, 0x80},
    {0x0809, "en_spl.dat", "en_hyp.dat", "en_the.dat", 0x10, 0x20},
    {0x040C, "fr_spl.dat", "fr_hyp.dat", "fr_the.dat", 5, 0x40},
    {0x0410, "it_spl.dat", "it_hyp.dat", "it_the.dat", 9, 0},
    {0x040A, "sp_spl.dat", "sp_hyp.dat", "sp_the.dat", 8, 0},
    {0x0816, "pg_spl.dat", "pg_hyp.dat", "pg_the.dat", 0x0C, 0x80},
    {0x0406, "dm_spl.dat", "dm_hyp.dat", "dm_the.dat", 0x0A, 0},
    {0x0413, "du_spl.dat", "du_hyp.dat", "du_the.dat", 0x0B, 0},
    {0x041D, "sw_spl.dat", "sw_hyp.dat", "sw_the.dat", 7, 0},
    {0x040B, "fl_spl.dat", "fl_hyp.dat", "fl_the.dat", 0x0E, 0},
    {0x0414, "nw_spl.dat", "nw_hyp.dat", "nw_the.dat", 0x0E, 0x80},
    {0x0814, "nw_spl.dat", "nw_hyp.dat", "nw_the.dat", 0x0D, 0},
};
constexpr uint16_t LANGUAGE_COUNT = sizeof(aLanguageTable) / sizeof(aLanguageTable[0]);

String& EngineName()
{
    static String aName("liblexa312.so");
    return aName;
}

template <typename Fn>
void Bind(Library& rLib, const char* pName, Fn& rEntry)
{
    rEntry = reinterpret_cast<Fn>(rLib.GetFunction(String(pName)));
}
}

HMImpl::HMImpl()
{
    pConvBuffer = static_cast<char*>(std::calloc(HM_CONVERT_MAX + 1, 1));
}

HMImpl::~HMImpl()
{
    delete pLib;
    std::free(pConvBuffer);
}

// Counts for bindings that load afterwards; one that already holds a library keeps it.
void HMImpl::SetEngineName(const String& rName)
{
    EngineName() = rName;
}

const String& HMImpl::GetEngineName()
{
    return EngineName();
}

void HMImpl::ClearEntries()
{
    pICspl = nullptr;
    pIPusr = nullptr;
    pIPinsert = nullptr;
    pIPstrip = nullptr;
    pSLfchcnv = nullptr;
    pREapp = nullptr;
    pREdb = nullptr;
    pREidxlst = nullptr;
    pREentlst = nullptr;
    pREentry = nullptr;
    pREstrtab = nullptr;
    pREetpar1 = nullptr;
    pREetpar2 = nullptr;
    pREmemory = nullptr;
}

bool HMImpl::LoadDll()
{
    if (pLib)
        return true;
    pLib = new Library(EngineName());
    if (!pLib->ModulFound())
    {
        // pLib goes back to null, so IsLoaded stays false and the next call tries to open the
        // library again.
        ClearEntries();
        delete pLib;
        pLib = nullptr;
        return false;
    }
    Bind(*pLib, "ICspl", pICspl);
    Bind(*pLib, "IPusr", pIPusr);
    Bind(*pLib, "IPinsert", pIPinsert);
    Bind(*pLib, "IPstrip", pIPstrip);
    Bind(*pLib, "SLfchcnv", pSLfchcnv);
    Bind(*pLib, "REapp", pREapp);
    Bind(*pLib, "REdb", pREdb);
    Bind(*pLib, "REidxlst", pREidxlst);
    Bind(*pLib, "REentlst", pREentlst);
    Bind(*pLib, "REentry", pREentry);
    Bind(*pLib, "REstrtab", pREstrtab);
    Bind(*pLib, "REetpar1", pREetpar1);
    Bind(*pLib, "REetpar2", pREetpar2);
    Bind(*pLib, "REmemory", pREmemory);
    return true;
}

char HMImpl::GetEngineMarkFF()
{
    if (!pSLfchcnv)
        return char(0xFF);
    // The converted mark is remembered together with the function that made it, so a different
    // function in pSLfchcnv leads to a new conversion.
    if (pSLfchcnv != pMarkConvertedBy)
    {
        char aMark[2] = {char(0xFF), 0};
        pSLfchcnv(aMark, 1, aMark, LEXA_CONV_TO_ENGINE, 0);
        cEngineMarkFF = aMark[0];
        pMarkConvertedBy = pSLfchcnv;
    }
    return cEngineMarkFF;
}

void ConvertInto(char* pTo, const char* pText, uint16_t nDirection, HMImpl* pBinding)
{
    size_t nLen = pText ? std::strlen(pText) : 0;
    if (nLen > HM_CONVERT_MAX)
        nLen = HM_CONVERT_MAX;
    // Source and target may be the same buffer, as when text from Convert is converted again;
    // memmove allows that overlap.
    if (nLen)
        std::memmove(pTo, pText, nLen);
    pTo[nLen] = 0;
    if (!pBinding->IsLoaded())
        pBinding->LoadDll();
    // Converts in place. Without the entry the text stays as copied, cut to 64 characters.
    if (pBinding->pSLfchcnv)
        pBinding->pSLfchcnv(pTo, int16_t(nLen), pTo, nDirection, 0);
}

char* Convert(const char* pText, uint16_t nDirection, HMImpl* pBinding)
{
    char* pBuf = pBinding->GetConvBuffer();
    if (!pBuf)
        return nullptr;
    ConvertInto(pBuf, pText, nDirection, pBinding);
    return pBuf;
}

const LanguageTable* GetHMNames(uint16_t nLanguage)
{
    for (const LanguageTable& rRow : aLanguageTable)
        if (rRow.nLanguage == nLanguage)
            return &rRow;
    return nullptr;
}

uint16_t GetLanguageCount()
{
    return LANGUAGE_COUNT;
}

uint16_t GetLanguage(uint16_t nIndex)
{
    return nIndex < LANGUAGE_COUNT ? aLanguageTable[nIndex].nLanguage : LINGU_NO_LANGUAGE;
}

// An unknown language gives 0, the same answer as for LINGU_NO_LANGUAGE; GetHMNames tells the two
// apart. 0x0809 gives 4.
uint16_t GetLanguagePos(uint16_t nLanguage)
{
    for (uint16_t n = 0; n < LANGUAGE_COUNT; ++n)
        if (aLanguageTable[n].nLanguage == nLanguage)
            return n;
    return 0;
}

uint16_t GetHMLanguage(uint16_t nLanguage)
{
    return aLanguageTable[GetLanguagePos(nLanguage)].nHMLanguage;
}
