#ifndef POM_GRFILTER_HXX
#define POM_GRFILTER_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <tulk/fsys.hxx>
#include <tulk/string.hxx>

class Graphic;
class Config;
class Library;
class Window;

// The caller's progress callback as the import modules take it: answers 1 to ask for a cancel.
typedef uint8_t (*FilterProgressCallback)(void* pCallerData, uint16_t nPercent);

constexpr uint16_t GRFILTER_FORMAT_NOTFOUND = 0xFFFF;
// ImportGraphic: find the format from the file's bytes.
constexpr uint16_t GRFILTER_FORMAT_DONTKNOW = 0xFFFF;

// Results of ImportGraphic.
constexpr uint16_t GRFILTER_OK = 0;
constexpr uint16_t GRFILTER_OPENERROR = 1;     // the file cannot be read
constexpr uint16_t GRFILTER_FORMATERROR = 2;   // not a format the configuration lists
constexpr uint16_t GRFILTER_FILTERERROR = 3;   // the format's module is missing or incomplete
constexpr uint16_t GRFILTER_IMPORTERROR = 4;   // the module could not read the picture
constexpr uint16_t GRFILTER_ABORT = 5;         // the progress callback asked to stop
constexpr uint16_t GRFILTER_TOOLARGE = 6;      // the picture is beyond the import limits
constexpr uint16_t GRFILTER_NOTFOUND = 7;      // the file does not exist
constexpr uint16_t GRFILTER_NOTAFILE = 8;      // a folder, FIFO, device or socket

// The graphic filter: which picture formats the suite imports and exports, and the import
// through the modules that read them. The formats come from a configuration file (the Config
// format of the base tools), groups "Graphics Filters - Import" and "Graphics Filters - Export";
// each key is one format, numbered from 0 in the order of the keys, and its value is split at
// ',':
//
//   token 0  the format's name, as file dialogs show it
//   token 1  the short name the graphic descriptor gives the format (GIF, PCX, XBM, PCD, BMP)
//   token 2  the file extension, without the dot
//   token 3  the module: the base name of its library (lib<module>.so beside the suite's
//            libraries); empty when the toolkit reads the format itself (BMP)
//   token 4  options of the module, letters: C its entry takes a Config* as its last argument
//   token 5  (export) the kind of the export: "pix" for raster pictures
//
// A module's import entry is "GraphicImport"; when it also has "DoImportDialog" (export:
// "DoExportDialog", taking the parent window and a Config*), the format has an options
// dialog. The options are kept in the settings file, in a group named after the format; the
// modules that take a Config read the same group.
class GraphicFilter
{
public:
    // rSettingsPath empty: the user's "grfilter" configuration file (Config::GetDefDirectory).
    explicit GraphicFilter(const String& rConfigPath, const String& rSettingsPath = String());
    ~GraphicFilter();
    GraphicFilter(const GraphicFilter&) = delete;
    GraphicFilter& operator=(const GraphicFilter&) = delete;

    const DirEntry& GetConfigPath() const { return aConfigPath; }
    const String& GetSettingsPath() const { return aSettingsPath; }

    uint16_t GetImportFormatCount() const { return uint16_t(aImport.size()); }
    uint16_t GetExportFormatCount() const { return uint16_t(aExport.size()); }
    // By name, exactly; GRFILTER_FORMAT_NOTFOUND when none.
    uint16_t GetImportFormatNumber(const String& rFormatName) const;
    uint16_t GetExportFormatNumber(const String& rFormatName) const;
    uint16_t GetImportFormatNumberForShortName(const String& rShortName) const;
    // Empty for a number out of range.
    String GetImportFormatName(uint16_t nFormat) const;
    String GetExportFormatName(uint16_t nFormat) const;
    String GetImportFormatShortName(uint16_t nFormat) const;
    String GetImportFormatExtension(uint16_t nFormat) const;
    String GetExportFormatExtension(uint16_t nFormat) const;

    bool HasImportDialog(uint16_t nFormat);
    bool HasExportDialog(uint16_t nFormat);
    // Shows the module's options dialog; true when the user confirmed it and the settings
    // were stored.
    bool DoImportDialog(Window* pParent, uint16_t nFormat);
    bool DoExportDialog(Window* pParent, uint16_t nFormat);

    // Reads the picture of the file with the format's module (the format found from the file
    // when nFormat is GRFILTER_FORMAT_DONTKNOW). rGraphic is left alone unless GRFILTER_OK.
    uint16_t ImportGraphic(Graphic& rGraphic, const String& rPath, uint16_t nFormat = GRFILTER_FORMAT_DONTKNOW,
                           FilterProgressCallback pCallback = nullptr, void* pCallerData = nullptr);

    // The folder that holds the suite's libraries (and this filter's configuration file).
    static String GetLibraryFolder();

private:
    struct Format
    {
        String aName;
        String aShortName;
        String aExtension;
        String aModule;
        bool bTakesConfig = false;
        String aKind;
        std::unique_ptr<Library> pLibrary;   // loaded on first use
    };

    void ReadGroup(const String& rGroup, std::vector<Format>& rFormats);
    Library* LoadModule(Format& rFormat);
    bool DoDialog(Window* pParent, Format* pFormat, const char* pEntry);
    uint16_t ImportBMP(Graphic& rGraphic, const String& rPath);

    DirEntry aConfigPath;
    String aSettingsPath;
    std::vector<Format> aImport;
    std::vector<Format> aExport;
};

// The process's graphic filter, reading grfilt312.cfg beside the suite's libraries.
GraphicFilter& GetGrfFilter();
// Makes the process's graphic filter one that reads the configuration file at rConfigPath
// (tests); an empty path goes back to grfilt312.cfg. The filter GetGrfFilter gave before is
// destroyed: call this only while nothing holds it.
void SetGrfFilterConfig(const String& rConfigPath);

#endif
