#ifndef DOCMANAGER_DOCSUMMARY_HXX
#define DOCMANAGER_DOCSUMMARY_HXX

#include <cstdint>

#include <qel/window.hxx>

// The pane beside the document list that shows everything about the first selected
// document, read afresh from the host for every paint.
class DocSummaryWindow : public Window
{
public:
    explicit DocSummaryWindow(Window* pParent);
    ~DocSummaryWindow() override;

    void Paint(const Rectangle& rRect) override;

private:
    uint16_t nLabelWidth = 0;
    uint16_t nCharWidth = 0;
    uint16_t nLineHeight = 0;
    uint16_t nDateWidth = 0;
    uint16_t nTimeWidth = 0;
    uint16_t nTimeLabelWidth = 0;
    uint16_t nAuthorLabelWidth = 0;
};

#endif
