/*
 * Shows four extended attributes of a file for editing and writes back the ones the user changed.
 * The constructor loads the present values through ReadFileDocInfo and keeps each in aOld; Store
 * compares the edit fields with these and touches only those that differ. RunDocInfoDialog ties
 * the two together, so Store runs after the dialog has closed with OK.
 */
#include "infodialog.hxx"

#include <sys/xattr.h>

#include "docinfohost.hxx"

namespace
{
// The order is fixed: the index here is also the index in aFields and in the constructor's choice
// of DocInfo member.
const struct
{
    const char* pLabel;
    const char* pAttribute;
} aAttributes[4] = {{"Title", "user.dublincore.title"},
                    {"Topic", "user.dublincore.subject"},
                    {"Keywords", "user.xdg.tags"},
                    {"Comment", "user.xdg.comment"}};
}

DocInfoDialog::DocInfoDialog(Window* pParent, const DirEntry& rEntry)
    : ModalDialog(pParent, WB_MOVEABLE | WB_CLOSEABLE), aEntry(rEntry), aOK(this), aCancel(this)
{
    SetText(String("docmgr: ") + rEntry.GetName());
    SetSizePixel(Size(460, 200));
    std::unique_ptr<DocInfo> pInfo(ReadFileDocInfo(rEntry));
    for (int i = 0; i < 4; i++)
    {
        Field& rField = aFields[i];
        rField.pLabel = std::make_unique<FixedText>(this);
        rField.pLabel->SetText(String(aAttributes[i].pLabel));
        rField.pLabel->SetPosPixel(Point(12, 14 + 34 * i));
        rField.pLabel->SetSizePixel(Size(80, 22));
        rField.pLabel->Show();
        rField.pEdit = std::make_unique<Edit>(this, WB_BORDER);
        rField.pEdit->SetPosPixel(Point(96, 10 + 34 * i));
        rField.pEdit->SetSizePixel(Size(350, 26));
        // Without a DocInfo aOld stays empty, and so does the edit field.
        if (pInfo)
            rField.aOld = i == 0 ? pInfo->aTitle : i == 1 ? pInfo->aTopic : i == 2 ? pInfo->aKeywords : pInfo->aComment;
        rField.pEdit->SetText(rField.aOld);
        rField.pEdit->Show();
    }
    aOK.SetPosPixel(Point(256, 160));
    aOK.SetSizePixel(Size(90, 28));
    aOK.Show();
    aCancel.SetPosPixel(Point(356, 160));
    aCancel.SetSizePixel(Size(90, 28));
    aCancel.Show();
}

DocInfoDialog::~DocInfoDialog() = default;

bool DocInfoDialog::Store()
{
    const String aPath = aEntry.GetFull();
    bool bChanged = false;
    for (int i = 0; i < 4; i++)
    {
        const String aNew = aFields[i].pEdit->GetText();
        if (aNew == aFields[i].aOld)
            continue;
        // An emptied field removes its attribute; otherwise flags 0 creates or replaces it, and
        // the stored length leaves out the terminating zero.
        int nResult = aNew.Len() == 0 ? removexattr(aPath.GetStr(), aAttributes[i].pAttribute)
                                      : setxattr(aPath.GetStr(), aAttributes[i].pAttribute, aNew.GetStr(),
                                                 aNew.Len(), 0);
        if (nResult == 0)
            bChanged = true;
    }
    return bChanged;
}

bool RunDocInfoDialog(Window* pParent, const DirEntry& rEntry)
{
    DocInfoDialog aDialog(pParent, rEntry);
    return aDialog.Execute() == 1 && aDialog.Store();
}
