/*
 * Chooses the display backend and implements the in-memory data offer. The choice is made on the
 * first request and cached; a backend set through SetDisplayBackend takes precedence without
 * discarding it, so passing null brings the cached one back.
 */
#include <qel/displaybackend.hxx>
#include <qel/headless.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Kept to the end of the process: windows that are globals may still destroy their frames.
DisplayBackend* pChosen = nullptr;
DisplayBackend* pOverride = nullptr;

DisplayBackend* Choose()
{
    const char* pForce = getenv("QEL_DISPLAY");
    const char* pDisplay = getenv("DISPLAY");
    // A missing or empty DISPLAY means headless whatever QEL_DISPLAY says, so pDisplay is a
    // non-empty string whenever X11 is tried.
    bool bHeadless = (pForce && strcmp(pForce, "headless") == 0) || !pDisplay || !*pDisplay;
#ifdef QEL_HAVE_X11
    if (!bHeadless)
    {
        if (DisplayBackend* pX11 = CreateX11Backend())
            return pX11;
        fprintf(stderr, "qel: cannot open display \"%s\"; running without a screen\n", pDisplay);
    }
#else
    (void)bHeadless;
#endif
    return new HeadlessBackend;
}
}

DisplayBackend* GetDisplayBackend()
{
    if (pOverride)
        return pOverride;
    if (!pChosen)
        pChosen = Choose();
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
    for (auto& rItem : aItems)
        if (rItem.first == rType)
        {
            // Replacing in place keeps the type's position in the GetTypes order.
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
            // The limit is inclusive: with nMaxBytes 10, ten bytes are copied, while eleven answer
            // false and leave rData empty from the clear above.
            if (rItem.second.size() > nMaxBytes)
                return false;
            rData = rItem.second;
            return true;
        }
    return false;
}
