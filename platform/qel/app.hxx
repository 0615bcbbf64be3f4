#ifndef QEL_APP_HXX
#define QEL_APP_HXX

#include <cstdint>
#include <memory>
#include <tulk/string.hxx>
#include <qel/intl.hxx>

class ResMgr;
class Window;
struct IntroSlideData;

// The picture IntroSlide shows, and for how long.
constexpr uint16_t INTRO_BITMAP_ID = 1;
constexpr uint32_t INTRO_SHOW_MS = 1500;

// Number of application data slots; GetAppData answers null for a slot at or past it.
#define APP_DATA_SLOTS 64

// The one application object. Its constructor makes it the application that GetpApp()
// answers; the event loop behind Execute, Reschedule and the modal dialogs is shared by the
// whole process and also runs without an application object.
class Application
{
public:
    Application();
    virtual ~Application();

    // The program's body; the start-up code of a host calls it. The default does nothing.
    virtual void Main();
    // The same with the command line the process got (the program's name first); the default
    // calls Main().
    virtual void Main(int nArgc, char** ppArgv);

    // Shows the program's intro picture (picture resource INTRO_BITMAP_ID of the current
    // resource manager) in a window of its own for a moment while the program starts; the
    // window goes by itself after INTRO_SHOW_MS or at the first click on it. Nothing shows
    // when the resource has no such picture.
    void IntroSlide();
    bool IsIntroShowing() const;
    // Takes the intro window away now (a program ending before it went by itself).
    void EndIntroSlide();

    void SetAppName(const String& rName) { aAppName = rName; }
    const String& GetAppName() const { return aAppName; }

    // The address of a data slot (its value is null until someone stores there), so that a
    // subsystem can keep its module data in it: *GetAppData(27) = pMgr.
    void** GetAppData(uint16_t nSlot);
    void SetAppData(uint16_t nSlot, void* pData);

    // The busy state: Wait(true) and Wait(false) nest; busy while more trues than falses.
    void Wait(bool bWait);
    bool IsWait() const { return nWaitCount > 0; }

    const International& GetAppInternational() const { return aInternational; }
    void SetAppInternational(const International& rIntl) { aInternational = rIntl; }

    // Runs the loop until Quit.
    virtual void Execute();
    void Quit();
    // Handles what is due now (paints, input, timers) without waiting; Yield also lets the
    // display deliver what it has pending first.
    void Reschedule();
    void Yield();

    // The resource manager for rBaseName + "312" in the application's language; the caller
    // owns it. Null when no such resource file exists.
    ResMgr* CreateResManager(const String& rBaseName);

    Window* GetAppWindow() const { return pAppWindow; }
    void SetAppWindow(Window* pWindow) { pAppWindow = pWindow; }

private:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    String aAppName;
    void* aAppData[APP_DATA_SLOTS] = {};
    int32_t nWaitCount = 0;
    International aInternational;
    Window* pAppWindow = nullptr;
    std::unique_ptr<IntroSlideData> pIntro;
};

// The application object, or null while none exists.
Application* GetpApp();

#endif
