#ifndef QEL_TESTSCRIPT_HXX
#define QEL_TESTSCRIPT_HXX

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class ModalDialog;
class MessBox;

// Test scripting of modal dialogs and message boxes. A dialog handler runs on the first pass
// of the dialog's own loop, while the dialog is shown and executing; it can drive the
// controls and end the dialog (EndDialog, or a click on OK). A dialog nobody ends keeps
// running. The texts of every message box that executes are captured.
class DialogScript
{
public:
    typedef std::function<void(ModalDialog&)> DialogHandler;
    typedef std::function<short(MessBox&)> MessBoxHandler;

    // Runs for every execution of a dialog built from that resource number.
    static void OnDialog(uint16_t nResId, DialogHandler aHandler);
    // Runs for every execution of a dialog of class T (or derived from it).
    template <class T> static void OnDialogOf(std::function<void(T&)> aHandler)
    {
        AddHandler([](ModalDialog& r) {
                       if constexpr (std::is_base_of_v<T, ModalDialog>)
                           return true;   // every dialog is one
                       else
                           return dynamic_cast<T*>(&r) != nullptr;
                   },
                   [aHandler](ModalDialog& r) { aHandler(dynamic_cast<T&>(r)); });
    }
    static void AddHandler(std::function<bool(ModalDialog&)> aMatch, DialogHandler aHandler);

    // Answers every message box at once with the handler's value (it is not shown).
    static void OnMessBox(MessBoxHandler aHandler);
    // The message texts of the boxes executed so far, in order.
    static const std::vector<std::string>& GetMessBoxTexts();

    // Forgets every handler and the captured texts.
    static void Clear();

    // Internal: called by the toolkit.
    static bool RunDialogHandler(ModalDialog& rDialog);
    static bool AnswerMessBox(MessBox& rBox, short& rAnswer);
    static void CaptureMessText(const std::string& rText);
};

#endif
