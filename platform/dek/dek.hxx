#ifndef DEK_DEK_HXX
#define DEK_DEK_HXX

#include <cstdint>
#include <mib/errhdl.hxx>
#include <mib/item.hxx>
#include <mib/stbctl.hxx>

// The framework extensions' error handler: the reasons of stream and framework errors, from
// the framework's resource file.
class DekErrorHandler : public MibErrorHandler
{
public:
    DekErrorHandler() = default;
    ~DekErrorHandler() override;
    bool GetErrorText(ErrCode nError, bool bWriting, String& rText) const override;
};

// While one of these exists, the framework extensions' dialogs are available to the program.
class DekDialogDll
{
public:
    DekDialogDll();
    ~DekDialogDll();
    DekDialogDll(const DekDialogDll&) = delete;
    DekDialogDll& operator=(const DekDialogDll&) = delete;
    static bool IsAvailable();
};

// The zoom of a view in percent.
class DekZoomItem : public MibEnumItem
{
public:
    explicit DekZoomItem(uint16_t nWhichId = 0, uint16_t nPercent = 100) : MibEnumItem(nWhichId, nPercent) {}
    uint16_t GetZoom() const { return GetValue(); }
    std::unique_ptr<MibPoolItem> Clone() const override { return std::make_unique<DekZoomItem>(*this); }
    static MibPoolItem* CreateType();
};

// Shows the zoom of the active view ("100%") in its status bar field; empty without one.
class DekZoomStatusBarControl : public MibStatusBarControl
{
public:
    using MibStatusBarControl::MibStatusBarControl;
    void StateChanged(MibItemState eState, const MibPoolItem* pItem) override;
    static void RegisterControl(uint16_t nSlotId);
};

// Shows "*" in its status bar field while the active document has unsaved changes.
class DekModifyControl : public MibStatusBarControl
{
public:
    using MibStatusBarControl::MibStatusBarControl;
    void StateChanged(MibItemState eState, const MibPoolItem* pItem) override;
    static void RegisterControl(uint16_t nSlotId);
};

#endif
