/*
 * Keeps two lists of picture formats read from a configuration file and imports pictures through
 * the libraries those formats name. A format's number is its index in a list that is filled in the
 * constructor and not changed in length afterwards. ImportGraphic checks the file, detects the
 * format when asked to, loads the module on first use and turns its answer into a GRFILTER_
 * result; a BMP entry without a module is read here. The options dialogs and the modules that take
 * a Config share one settings file, in the group named after the format. The process's own filter
 * is built when GetGrfFilter first needs it.
 */
#include <pom/grfilter.hxx>

#include <dlfcn.h>
#include <imagein/importentry.hxx>
#include <qel/bitmap.hxx>
#include <qel/graphic.hxx>
#include <tulk/config.hxx>
#include <tulk/library.hxx>
#include <tulk/stream.hxx>
#include <pom/grfdesc.hxx>

namespace
{
const char IMPORT_GROUP[] = "Graphics Filters - Import";
const char EXPORT_GROUP[] = "Graphics Filters - Export";
const char CONFIG_FILE_NAME[] = "grfilt312.cfg";

typedef bool (*FormatDialogFunc)(Window* pParent, Config* pConfig);

// Passes the caller's answers on and remembers whether one asked to stop.
struct ProgressRelay
{
    FilterProgressCallback pCallback;
    void* pCallerData;
    bool bCancelAsked = false;
};

// Takes the place of the caller's callback, which must not be null: ImportGraphic hands the relay
// to a module only when there is one. The module gets the same answer; any value but 0 sets the
// flag, and a later 0 does not clear it.
uint8_t RelayProgress(void* pData, uint16_t nPercent)
{
    ProgressRelay* pRelay = static_cast<ProgressRelay*>(pData);
    uint8_t nAnswer = pRelay->pCallback(pRelay->pCallerData, nPercent);
    if (nAnswer != 0)
        pRelay->bCancelAsked = true;
    return nAnswer;
}
}

GraphicFilter::GraphicFilter(const String& rConfigPath, const String& rSettingsPath)
    : aConfigPath(rConfigPath), aSettingsPath(rSettingsPath)
{
    if (aSettingsPath.Len() == 0)
        aSettingsPath = Config::GetConfigName(Config::GetDefDirectory(), String("grfilter"));
    ReadGroup(String(IMPORT_GROUP), aImport);
    ReadGroup(String(EXPORT_GROUP), aExport);
}

GraphicFilter::~GraphicFilter() = default;

void GraphicFilter::ReadGroup(const String& rGroup, std::vector<Format>& rFormats)
{
    Config aConfig(aConfigPath.GetFull());
    aConfig.SetGroup(rGroup);
    uint16_t nKeys = aConfig.GetKeyCount();
    // The second bound keeps real numbers apart from GRFILTER_FORMAT_NOTFOUND: at most 0xFFFF
    // entries give indexes up to 0xFFFE.
    for (uint16_t i = 0; i < nKeys && rFormats.size() < GRFILTER_FORMAT_NOTFOUND; ++i)
    {
        String aValue = aConfig.ReadKey(i);
        Format aFormat;
        aFormat.aName = aValue.GetToken(0, ',');
        aFormat.aShortName = aValue.GetToken(1, ',');
        aFormat.aExtension = aValue.GetToken(2, ',');
        aFormat.aModule = aValue.GetToken(3, ',');
        String aOptions = aValue.GetToken(4, ',');
        // The flag picks the signature ImportGraphic casts GraphicImport to, so the letter in the
        // file has to agree with the module's entry.
        aFormat.bTakesConfig = aOptions.Search('C') != STRING_NOTFOUND;
        aFormat.aKind = aValue.GetToken(5, ',');
        rFormats.push_back(std::move(aFormat));
    }
}

// Of two entries with the same name the first one wins; the other can still be reached by its
// number.
uint16_t GraphicFilter::GetImportFormatNumber(const String& rFormatName) const
{
    for (size_t i = 0; i < aImport.size(); ++i)
        if (aImport[i].aName == rFormatName)
            return uint16_t(i);
    return GRFILTER_FORMAT_NOTFOUND;
}

uint16_t GraphicFilter::GetExportFormatNumber(const String& rFormatName) const
{
    for (size_t i = 0; i < aExport.size(); ++i)
        if (aExport[i].aName == rFormatName)
            return uint16_t(i);
    return GRFILTER_FORMAT_NOTFOUND;
}

uint16_t GraphicFilter::GetImportFormatNumberForShortName(const String& rShortName) const
{
    // Both sides are raised to upper case in copies, so an entry written "gif" is found for "GIF"
    // and the list keeps its spelling.
    String aWanted(rShortName);
    aWanted.ToUpper();
    for (size_t i = 0; i < aImport.size(); ++i)
    {
        String aShort(aImport[i].aShortName);
        aShort.ToUpper();
        if (aShort == aWanted)
            return uint16_t(i);
    }
    return GRFILTER_FORMAT_NOTFOUND;
}

// The range check also covers GRFILTER_FORMAT_NOTFOUND, since the list holds at most 0xFFFF
// entries, so the result of a failed lookup can be passed straight in.
String GraphicFilter::GetImportFormatName(uint16_t nFormat) const
{
    return nFormat < aImport.size() ? aImport[nFormat].aName : String();
}

String GraphicFilter::GetExportFormatName(uint16_t nFormat) const
{
    return nFormat < aExport.size() ? aExport[nFormat].aName : String();
}

String GraphicFilter::GetImportFormatShortName(uint16_t nFormat) const
{
    return nFormat < aImport.size() ? aImport[nFormat].aShortName : String();
}

String GraphicFilter::GetImportFormatExtension(uint16_t nFormat) const
{
    return nFormat < aImport.size() ? aImport[nFormat].aExtension : String();
}

String GraphicFilter::GetExportFormatExtension(uint16_t nFormat) const
{
    return nFormat < aExport.size() ? aExport[nFormat].aExtension : String();
}

// Asks the dynamic loader which file holds the code of GetGrfFilter and cuts its name at the last
// slash: "/opt/suite/lib/libx.so" gives "/opt/suite/lib". A name without a slash gives an empty
// folder.
String GraphicFilter::GetLibraryFolder()
{
    Dl_info aInfo;
    if (dladdr(reinterpret_cast<void*>(&GetGrfFilter), &aInfo) == 0 || aInfo.dli_fname == nullptr)
        return String();
    std::string aFile(aInfo.dli_fname);
    size_t nSlash = aFile.rfind('/');
    if (nSlash == std::string::npos)
        return String();
    return String(aFile.substr(0, nSlash).c_str());
}

// Gives the format's library, or null when there is none to use. The Format owns it, so the
// pointer lasts as long as the list entry. A failed load is kept too: later calls see the Library
// that was not found and do not try again.
Library* GraphicFilter::LoadModule(Format& rFormat)
{
    if (rFormat.pLibrary)
        return rFormat.pLibrary->ModulFound() ? rFormat.pLibrary.get() : nullptr;
    // The name comes from a file: only a plain base name may choose a library, and only one
    // of the suite's, beside this one.
    const String& rModule = rFormat.aModule;
    // The length is tested first, so GetChar(0) is asked only of a name that has a character.
    if (rModule.Len() == 0 || rModule.Search('/') != STRING_NOTFOUND || rModule.GetChar(0) == '.')
        return nullptr;
    String aFileName = String("lib") + rModule + String(".so");
    String aFolder = GetLibraryFolder();
    if (aFolder.Len() != 0)
        rFormat.pLibrary = std::make_unique<Library>(aFolder + String("/") + aFileName);
    if (!rFormat.pLibrary || !rFormat.pLibrary->ModulFound())
        rFormat.pLibrary = std::make_unique<Library>(aFileName);
    return rFormat.pLibrary->ModulFound() ? rFormat.pLibrary.get() : nullptr;
}

bool GraphicFilter::HasImportDialog(uint16_t nFormat)
{
    if (nFormat >= aImport.size())
        return false;
    Library* pLibrary = LoadModule(aImport[nFormat]);
    return pLibrary != nullptr && pLibrary->GetFunction(String("DoImportDialog")) != nullptr;
}

bool GraphicFilter::HasExportDialog(uint16_t nFormat)
{
    if (nFormat >= aExport.size())
        return false;
    Library* pLibrary = LoadModule(aExport[nFormat]);
    return pLibrary != nullptr && pLibrary->GetFunction(String("DoExportDialog")) != nullptr;
}

// pFormat is null when the caller's number was out of range. A missing module or entry, a dialog
// that answers false and a failed Flush all come back as false, so the caller cannot tell them
// apart.
bool GraphicFilter::DoDialog(Window* pParent, Format* pFormat, const char* pEntry)
{
    if (pFormat == nullptr)
        return false;
    Library* pLibrary = LoadModule(*pFormat);
    void* pFunction = pLibrary ? pLibrary->GetFunction(String(pEntry)) : nullptr;
    if (pFunction == nullptr)
        return false;
    Config aSettings(aSettingsPath);
    aSettings.SetGroup(pFormat->aName);
    if (!reinterpret_cast<FormatDialogFunc>(pFunction)(pParent, &aSettings))
        return false;
    return aSettings.Flush();
}

bool GraphicFilter::DoImportDialog(Window* pParent, uint16_t nFormat)
{
    return DoDialog(pParent, nFormat < aImport.size() ? &aImport[nFormat] : nullptr, "DoImportDialog");
}

bool GraphicFilter::DoExportDialog(Window* pParent, uint16_t nFormat)
{
    return DoDialog(pParent, nFormat < aExport.size() ? &aExport[nFormat] : nullptr, "DoExportDialog");
}

uint16_t GraphicFilter::ImportBMP(Graphic& rGraphic, const String& rPath)
{
    QelFileStream aStream(rPath, 1);
    if (!aStream.IsOpen())
        return GRFILTER_OPENERROR;
    aStream.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    Bitmap aBitmap;
    // The stream's state is checked besides the reader's answer, and rGraphic is assigned after
    // both, so a failure leaves the caller's picture alone.
    if (!ReadBitmap(aStream, aBitmap, true) || ImportStreamFailed(aStream))
        return GRFILTER_IMPORTERROR;
    rGraphic = Graphic(aBitmap);
    return GRFILTER_OK;
}

namespace
{
// Any reason without its own case becomes GRFILTER_IMPORTERROR, the one result ImportGraphic may
// still change to GRFILTER_ABORT.
uint16_t FilterResult(uint16_t nImportReason)
{
    switch (nImportReason)
    {
    case IMPORT_DONE:
        return GRFILTER_OK;
    case IMPORT_NOT_FOUND:
        return GRFILTER_NOTFOUND;
    case IMPORT_NOT_A_FILE:
        return GRFILTER_NOTAFILE;
    case IMPORT_TOO_LARGE:
        return GRFILTER_TOOLARGE;
    case IMPORT_NOT_READABLE:
        return GRFILTER_OPENERROR;
    default:
        return GRFILTER_IMPORTERROR;
    }
}
}

uint16_t GraphicFilter::ImportGraphic(Graphic& rGraphic, const String& rPath, uint16_t nFormat,
                                      FilterProgressCallback pCallback, void* pCallerData)
{
    // Before anything opens the file: the open of a FIFO could wait for ever.
    if (const uint16_t nReason = ImportCheckFile(rPath.GetStr()))
        return FilterResult(nReason);
    // GRFILTER_FORMAT_DONTKNOW has the same value as GRFILTER_FORMAT_NOTFOUND, so a number from a
    // failed lookup also starts the detection.
    if (nFormat == GRFILTER_FORMAT_DONTKNOW)
    {
        QelFileStream aStream(rPath, 1);
        if (!aStream.IsOpen())
            return GRFILTER_OPENERROR;
        GraphicDescriptor aDescriptor(aStream, &rPath);
        if (!aDescriptor.Detect())
            return GRFILTER_FORMATERROR;
        // A detected format that the configuration does not list gives GRFILTER_FORMAT_NOTFOUND,
        // which the range check below turns into GRFILTER_FORMATERROR.
        nFormat = GetImportFormatNumberForShortName(GraphicDescriptor::GetFormatShortName(aDescriptor.GetFileFormat()));
    }
    if (nFormat >= aImport.size())
        return GRFILTER_FORMATERROR;
    Format& rFormat = aImport[nFormat];
    if (rFormat.aModule.Len() == 0)
    {
        String aShort(rFormat.aShortName);
        aShort.ToUpper();
        return aShort == String("BMP") ? ImportBMP(rGraphic, rPath) : GRFILTER_FILTERERROR;
    }
    Library* pLibrary = LoadModule(rFormat);
    // GraphicImport is required even of a module that is then called through GraphicImportReason.
    void* pEntry = pLibrary ? pLibrary->GetFunction(String("GraphicImport")) : nullptr;
    if (pEntry == nullptr)
        return GRFILTER_FILTERERROR;
    // Modules that tell why an import failed are asked that way.
    void* pReasonEntry = pLibrary->GetFunction(String("GraphicImportReason"));
    if (pReasonEntry == nullptr)
    {
        // A module reports a missing file only as a failed import; tell the two apart here.
        QelFileStream aProbe(rPath, 1);
        if (!aProbe.IsOpen())
            return GRFILTER_OPENERROR;
    }

    // Lives in this call's stack frame, so a module may use the pointer only until its entry
    // returns.
    ProgressRelay aRelay{pCallback, pCallerData};
    FilterProgressCallback pRelayCallback = pCallback ? RelayProgress : nullptr;
    // The module fills a local picture, so an import that fails or is cancelled halfway does not
    // touch rGraphic.
    Graphic aGraphic;
    uint16_t nResult;
    // Stays null for a format without the C option. GraphicImportReason then gets a null Config,
    // while for GraphicImport the pointer decides which signature is used.
    std::unique_ptr<Config> pSettings;
    if (rFormat.bTakesConfig)
    {
        pSettings = std::make_unique<Config>(aSettingsPath);
        pSettings->SetGroup(rFormat.aName);
    }
    if (pReasonEntry != nullptr)
        nResult = FilterResult(reinterpret_cast<GraphicImportReasonFunc>(pReasonEntry)(
            rPath, aGraphic, pRelayCallback, &aRelay, pSettings.get()));
    else if (pSettings)
        nResult = reinterpret_cast<GraphicImportConfigFunc>(pEntry)(rPath, aGraphic, pRelayCallback, &aRelay, pSettings.get())
                      ? GRFILTER_OK
                      : GRFILTER_IMPORTERROR;
    else
        nResult = reinterpret_cast<GraphicImportFunc>(pEntry)(rPath, aGraphic, pRelayCallback, &aRelay)
                      ? GRFILTER_OK
                      : GRFILTER_IMPORTERROR;
    // A cancel counts only if the import failed: a module that finished in spite of the request
    // gives GRFILTER_OK, and a more exact result such as GRFILTER_TOOLARGE is kept.
    if (nResult == GRFILTER_IMPORTERROR && aRelay.bCancelAsked)
        return GRFILTER_ABORT;
    if (nResult != GRFILTER_OK)
        return nResult;
    rGraphic = aGraphic;
    return GRFILTER_OK;
}

namespace
{
std::unique_ptr<GraphicFilter>& GetProcessFilter()
{
    static std::unique_ptr<GraphicFilter> pFilter;
    return pFilter;
}
}

GraphicFilter& GetGrfFilter()
{
    std::unique_ptr<GraphicFilter>& rFilter = GetProcessFilter();
    if (!rFilter)
        rFilter = std::make_unique<GraphicFilter>(GraphicFilter::GetLibraryFolder() + String("/") + String(CONFIG_FILE_NAME));
    return *rFilter;
}

void SetGrfFilterConfig(const String& rConfigPath)
{
    std::unique_ptr<GraphicFilter>& rFilter = GetProcessFilter();
    // The new filter is built before the assignment destroys the old one. With an empty path
    // nothing is built here; the next GetGrfFilter does it.
    if (rConfigPath.Len())
        rFilter = std::make_unique<GraphicFilter>(rConfigPath);
    else
        rFilter.reset();
}
