#ifndef DOCMANAGER_DOCFILTERDLG_HXX
#define DOCMANAGER_DOCFILTERDLG_HXX

#include <cstdint>

#include <qel/control.hxx>
#include <qel/dialog.hxx>
#include <qel/edit.hxx>
#include <qel/field.hxx>
#include <qel/fixed.hxx>
#include <qel/lstbox.hxx>
#include <qel/morebtn.hxx>
#include <tulk/link.hxx>

class ImplDocConfig;

// Folds the condition area of the filter dialog; after each click the dialog's select
// handlers bring the rows' visibility and enabling back in step.
class DocMoreButton : public MoreButton
{
public:
    DocMoreButton(Window* pParent, const ResId& rResId);
    ~DocMoreButton() override;

    void Click() override;
};

// Edits the filter of one record (the working record, or a saved group): the text filters,
// the file pattern, the case switch and three condition rows joined by links. Execute answers
// 1 when the record was rewritten; anything else leaves it untouched.
class DocFilterDialog : public ModalDialog
{
public:
    DocFilterDialog(Window* pParent, ImplDocConfig* pConfig, uint16_t nGroup);
    ~DocFilterDialog() override;

    // One condition row: its field, its comparison, its three value controls and the link to
    // the next row (row 2 has none).
    struct Row
    {
        ListBox* pField = nullptr;
        ListBox* pCondition = nullptr;
        Edit* pValue = nullptr;
        DateField* pDate = nullptr;
        TimeField* pTime = nullptr;
        ListBox* pLink = nullptr;
    };

    // The dialog's controls, for the test scripts that drive it and for the more button.
    Edit& GetTitleEdit() { return aEdTitle; }
    Edit& GetTopicEdit() { return aEdTopic; }
    Edit& GetAuthorEdit() { return aEdAuthor; }
    Edit& GetKeywordsEdit() { return aEdKeywords; }
    Edit& GetFilesEdit() { return aEdFiles; }
    CheckBox& GetCaseBox() { return aCbCase; }
    const Row& GetRow(uint16_t nRow) const { return aRows[nRow]; }
    DocMoreButton& GetMoreButton() { return aBtnMore; }
    OKButton& GetOKButton() { return aBtnOK; }

    DECLARE_LINK(OKHdl, Button*);
    DECLARE_LINK(SelectHdl, ListBox*);

private:
    // The field id of a row from its list's selection: row 0's list starts with "no
    // condition", the others with field 1.
    uint16_t FieldOf(uint16_t nRow) const;
    void UpdatePattern(uint16_t nRow);
    void ShowValueControl(uint16_t nRow);
    void EnableRow(uint16_t nRow, bool bEnable, bool bWithField);

    FixedText aFtTitle;
    Edit aEdTitle;
    FixedText aFtTopic;
    Edit aEdTopic;
    FixedText aFtAuthor;
    Edit aEdAuthor;
    FixedText aFtKeywords;
    Edit aEdKeywords;
    FixedText aFtFiles;
    Edit aEdFiles;
    CheckBox aCbCase;
    GroupBox aGrpText;
    FixedText aFtField;
    FixedText aFtCondition;
    FixedText aFtValue;
    FixedText aFtLink;
    ListBox aLbField0;
    ListBox aLbCondition0;
    Edit aEdValue0;
    DateField aDfDate0;
    TimeField aTfTime0;
    ListBox aLbLink0;
    ListBox aLbField1;
    ListBox aLbCondition1;
    Edit aEdValue1;
    DateField aDfDate1;
    TimeField aTfTime1;
    ListBox aLbLink1;
    ListBox aLbField2;
    ListBox aLbCondition2;
    Edit aEdValue2;
    DateField aDfDate2;
    TimeField aTfTime2;
    GroupBox aGrpConditions;
    OKButton aBtnOK;
    CancelButton aBtnCancel;
    DocMoreButton aBtnMore;
    ImplDocConfig* pConfig = nullptr;
    uint16_t nGroup = 65535;
    Row aRows[3];
};

#endif
