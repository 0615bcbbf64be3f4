/*
 * Picks the one display backend that the process draws on, and holds clipboard-style data offers
 * in memory. GetDisplayBackend goes through CanOpenDisplay, which runs Choose on first need; a
 * backend set by SetDisplayBackend goes ahead of that choice. The outcome stays in the variables
 * below, so a failed choice is remembered too.
 */
#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <string>

namespace
{
// Kept to the end of the process: windows that are globals may still destroy their frames.
DisplayBackend* pChosen = nullptr;
DisplayBackend* pOverride = nullptr;
bool bChoiceMade = false;
std::string aNoDisplayReason;

void Choose()
{
    // Set before the outcome is known, so a failure is not retried: a later change of DISPLAY has
    // no effect.
    bChoiceMade = true;
    const char* pForce = getenv("QEL_DISPLAY");
    if (pForce && strcmp(pForce, "headless") == 0)
    {
        pChosen = new HeadlessBackend;
        return;
    }
    const char* pDisplay = getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (!pDisplay || !*pDisplay)
    {
        aNoDisplayReason = "needs an X display, and DISPLAY is not set";
        return;
    }
#ifdef QEL_HAVE_X11
    pChosen = CreateX11Backend();
    if (!pChosen)
        aNoDisplayReason = std::string("needs an X display, and none answers at DISPLAY=\"") + pDisplay + "\"";
#else
    aNoDisplayReason = "needs an X display, and this build of the toolkit has no X11 support";
#endif
}
}

bool CanOpenDisplay(std::string* pReason)
{
    if (pOverride)
        return true;
    if (!bChoiceMade)
        Choose();
    // After a successful choice this stores an empty text.
    if (pReason)
        *pReason = aNoDisplayReason;
    return pChosen != nullptr;
}

DisplayBackend* GetDisplayBackend()
{
    if (pOverride)
        return pOverride;
    if (!CanOpenDisplay())
    {
        // Running on unseen would leave the user waiting for a window that never comes.
        fprintf(stderr, "%s: %s\n", program_invocation_short_name, aNoDisplayReason.c_str());
        // _Exit runs no static destructors or exit handlers and need not flush stdio, so buffered
        // output is written out first.
        fflush(nullptr);
        std::_Exit(1);
    }
    return pChosen;
}

void SetDisplayBackend(DisplayBackend* pBackend)
{
    pOverride = pBackend;
}

bool DataOffer::HasType(const std::string& rType) const
{
    std::vector<std::string> aTypes = GetTypes();
    return std::find(aTypes.begin(), aTypes.end(), rType) != aTypes.end();
}

void MemoryDataOffer::Add(const std::string& rType, std::vector<uint8_t> aData)
{
    // Each type occurs once: adding it again replaces the bytes but keeps its place in GetTypes.
    for (auto& rItem : aItems)
        if (rItem.first == rType)
        {
            rItem.second = std::move(aData);
            return;
        }
    aItems.emplace_back(rType, std::move(aData));
}

std::vector<std::string> MemoryDataOffer::GetTypes() const
{
    std::vector<std::string> aTypes;
    for (const auto& rItem : aItems)
        aTypes.push_back(rItem.first);
    return aTypes;
}

bool MemoryDataOffer::GetData(const std::string& rType, size_t nMaxBytes, std::vector<uint8_t>& rData)
{
    rData.clear();
    for (const auto& rItem : aItems)
        if (rItem.first == rType)
        {
            // The bound is inclusive: with nMaxBytes 10, 10 bytes pass and 11 are refused, leaving
            // rData empty.
            if (rItem.second.size() > nMaxBytes)
                return false;
            rData = rItem.second;
            return true;
        }
    return false;
}
