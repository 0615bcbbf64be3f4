/*
 * Keeps the process-wide lists behind the test scripting: dialog handlers with their match tests,
 * one message box handler and the captured texts. They outlive a single test, so Clear has to run
 * between tests that must not affect each other.
 */
#include <qel/testscript.hxx>
#include <qel/dialog.hxx>
#include <qel/msgbox.hxx>

namespace
{
struct Entry
{
    std::function<bool(ModalDialog&)> aMatch;
    DialogScript::DialogHandler aHandler;
};

std::vector<Entry> aEntries;
DialogScript::MessBoxHandler aMessBoxHandler;
std::vector<std::string> aTexts;
}

void DialogScript::OnDialog(uint16_t nResId, DialogHandler aHandler)
{
    // Number 0 matches no dialog, even when registered as 0.
    AddHandler([nResId](ModalDialog& r) { return r.GetResNumber() == nResId && nResId != 0; }, std::move(aHandler));
}

void DialogScript::AddHandler(std::function<bool(ModalDialog&)> aMatch, DialogHandler aHandler)
{
    aEntries.push_back({std::move(aMatch), std::move(aHandler)});
}

void DialogScript::OnMessBox(MessBoxHandler aHandler)
{
    aMessBoxHandler = std::move(aHandler);
}

const std::vector<std::string>& DialogScript::GetMessBoxTexts()
{
    return aTexts;
}

void DialogScript::Clear()
{
    aEntries.clear();
    aMessBoxHandler = nullptr;
    aTexts.clear();
}

bool DialogScript::RunDialogHandler(ModalDialog& rDialog)
{
    // A copy: the handler may add handlers or run nested dialogs.
    std::vector<Entry> aNow = aEntries;
    // The first match in order of registration wins; later ones are not tried.
    for (Entry& r : aNow)
        if (r.aMatch(rDialog))
        {
            r.aHandler(rDialog);
            return true;
        }
    return false;
}

bool DialogScript::AnswerMessBox(MessBox& rBox, short& rAnswer)
{
    if (!aMessBoxHandler)
        return false;
    // Called through a copy, so the handler may replace or clear itself while running.
    MessBoxHandler aHandler = aMessBoxHandler;
    rAnswer = aHandler(rBox);
    return true;
}

void DialogScript::CaptureMessText(const std::string& rText)
{
    aTexts.push_back(rText);
}
