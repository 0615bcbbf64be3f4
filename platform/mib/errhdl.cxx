/*
 * Handlers form a chain through pPrevious: the constructor makes its object current, and
 * destroying the current one restores its predecessor.
 */
#include <mib/errhdl.hxx>

namespace
{
MibErrorHandler* pCurrent = nullptr;
}

MibErrorHandler::MibErrorHandler() : pPrevious(pCurrent)
{
    pCurrent = this;
}

MibErrorHandler::~MibErrorHandler()
{
    if (pCurrent == this)
        pCurrent = pPrevious;
}

const MibErrorHandler* MibErrorHandler::GetCurrent()
{
    return pCurrent;
}
