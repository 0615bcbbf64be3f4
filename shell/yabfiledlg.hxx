#ifndef SHELL_YABFILEDLG_HXX
#define SHELL_YABFILEDLG_HXX

#include <cstdint>
#include <mib/filedlg.hxx>
#include <qel/control.hxx>
#include <tulk/link.hxx>

class GraphicFilter;

// The image program's document file dialog: the framework's, with a button that opens the
// graphic filter's import or export options of the selected filter.
class YabFileDialog : public MibFileDialog
{
public:
    YabFileDialog(Window* pParent, uint32_t nBits, const MibObjectFactory& rFactory, const MibItemSet& rSet);
    ~YabFileDialog() override;

    PushButton& GetOptionsButton() { return aOptionsButton; }
    bool IsImportMode() const { return bImportMode; }

private:
    DECLARE_LINK(FilterSelectHdl, void*);
    DECLARE_LINK(FilterDialogClickHdl, PushButton*);

    PushButton aOptionsButton;
    Link aOldFilterSelectHdl;
    bool bImportMode;
    GraphicFilter* pGrfFilter;
};

#endif
