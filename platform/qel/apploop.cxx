#include <qel/app.hxx>

// The loop arrives with the display backends; until then the application runs nothing.
void Application::Execute()
{
}

void Application::Quit()
{
}

void Application::Reschedule()
{
}

void Application::Yield()
{
}

ResMgr* Application::CreateResManager(const String&)
{
    return nullptr;
}
