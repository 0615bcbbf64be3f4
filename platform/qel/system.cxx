/*
 * Holds one process-wide interface type, GUI_UNIX until it is set.
 */
#include <qel/system.hxx>

namespace
{
uint16_t nGUIType = GUI_UNIX;
}

uint16_t System::GetGUIType()
{
    return nGUIType;
}

void System::SetGUIType(uint16_t nType)
{
    nGUIType = nType;
}
