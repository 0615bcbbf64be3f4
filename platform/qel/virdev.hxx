#ifndef QEL_VIRDEV_HXX
#define QEL_VIRDEV_HXX

#include <cstdint>
#include <string>
#include <vector>
#include <qel/outdev.hxx>

// A raster without a window. It starts 1 by 1 pixel and white.
class VirtualDevice : public OutputDevice
{
public:
    VirtualDevice();

    // With bErase the device is filled with the background afterwards; without it, the pixels
    // that were there stay and new ones are white. False when the size is not positive.
    bool SetOutputSizePixel(const Size& rSize, bool bErase = true);
    Size GetOutputSizePixel() const override { return aSize; }
    bool SetOutputSize(const Size& rSize, bool bErase = true) { return SetOutputSizePixel(LogicToPixel(rSize), bErase); }

    // The raw pixels, 0x00RRGGBB, top row first.
    uint32_t GetPixelRGB(int32_t x, int32_t y) const;
    const std::vector<uint32_t>& GetPixels() const { return aPixels; }

protected:
    bool GetRasterTarget(RasterTarget& rTarget) const override;

private:
    Size aSize;
    std::vector<uint32_t> aPixels;
};

// A virtual device that also keeps the log of every drawing and state call made on it
// (see OutputDevice::SetDrawLog for the form of the lines).
class RecordingDevice : public VirtualDevice
{
public:
    RecordingDevice() { SetDrawLog(&aLog); }
    const std::vector<std::string>& GetLog() const { return aLog; }
    void ClearLog() { aLog.clear(); }

private:
    std::vector<std::string> aLog;
};

#endif
