#ifndef YAB_YABDOC_HXX
#define YAB_YABDOC_HXX

#include <cstdint>
#include <memory>
#include <vector>
#include <mib/objsh.hxx>
#include <qel/graphic.hxx>

class ResMgr;
class YabDrawView;

// Names of the native document's storage elements.
#define YAB_DOCUMENT_STREAM "VelkImageDocument"
#define YAB_MASK_STREAM "VelkImageMask"

// Status bar fields the image core fills while one of its documents is active.
constexpr uint16_t YAB_FIELD_SIZE = 30082;       // " 61 x 37 Pixel"
constexpr uint16_t YAB_FIELD_BITS = 30083;       // " 8 Bit"
constexpr uint16_t YAB_FIELD_KB = 30084;         // " 3 KB"
constexpr uint16_t YAB_FIELD_POSITION = 30085;   // the pointer over the picture: " 12, 7"

// The image program's document: one picture. Native files are storages holding the picture
// as a device-independent bitmap (and its transparency mask, when it has one); every other
// format is read through the toolkit's graphic filter.
//
// The class's document side (ClassFactory, CreateInstance, CreateObject, GetFactory,
// InitFactory) belongs to the program and is defined there; the core reaches it by name.
class YabDrawDocShell : public MibObjectShell
{
public:
    YabDrawDocShell();
    ~YabDrawDocShell() override;

    const MibObjectFactory* GetObjectFactory() const override;
    bool InitNew() override;
    bool DoLoad(MibMedium& rMedium) override;
    bool DoSaveAs(MibMedium& rMedium) override;
    std::unique_ptr<Window> CreateView(Window* pParent) override;
    void Activate() override;
    void Deactivate() override;

    const Graphic& GetGraphic() const { return aGraphic; }
    // Replaces the picture: the views show it and the document counts as modified.
    void SetGraphic(const Graphic& rGraphic);
    bool IsActive() const { return bActive; }
    // Fills the core's status fields from the picture.
    void UpdateStatusFields() const;
    void ShowPointerPosition(const Point* pPos) const;

    // The document side, defined by the program.
    static MibObjectFactory* ClassFactory();
    static void* CreateInstance(QelObject** ppObj = nullptr);
    static MibObjectShell* CreateObject(MibObjectCreateMode eMode);
    static MibObjectFactory* GetFactory();
    static void InitFactory();

private:
    friend class YabDrawView;
    Graphic aGraphic;
    std::vector<YabDrawView*> aViews;
    bool bActive = false;
};

// The device-independent bitmap file of a picture (with the "BM" file header), at the
// picture's own bit count.
std::vector<uint8_t> YabWriteDIB(const Bitmap& rBitmap);

// The resource manager of the core, kept in the program's module data while the core is
// initialised; null before InitYabDll and after DeInitYabDll.
ResMgr* YabGetResMgr();

// Replaces the picture of an image document (a YabDrawDocShell; other shells are left
// alone) by the bitmap. An empty bitmap clears the picture.
void DoReplacement(MibObjectShell* pShell, const Bitmap& rBitmap);

extern "C" {
// The entries the program looks up by name.
void InitYabDll();
void DeInitYabDll();
YabDrawDocShell* CreateYabDrawDocShellDll();
MibObjectShell* CreateObjYabDrawDocShellDll(int32_t nCreateMode);
}

// The head of the program's module data in application data slot 24, as the core reads it:
// the document factory, then the cell that holds the core's resource manager. The cell
// belongs to the module data, which frees the manager it holds; the core only fills it.
struct YabModuleHead
{
    void* pFactory;
    ResMgr** ppResMgrCell;
};
constexpr uint16_t YAB_MODULE_DATA_SLOT = 24;

#endif
