#ifndef QEL_METAFILE_HXX
#define QEL_METAFILE_HXX

// A recorded picture: the drawing calls made on a device, kept so that they can be drawn
// again on any device (a VirtualDevice, a window, a printer page).
//
//   GDIMetaFile aMtf;
//   aMtf.Record(aVirDev);          // the calls still draw on aVirDev as well
//   aVirDev.DrawRect(...); aVirDev.DrawText(...);
//   aMtf.Stop();
//   aMtf.Play(aOtherDev);          // the same drawing, at the same device pixels
//
// Calls are kept as the device hands them to its draw target (qel/outdev.hxx): in device
// pixels, each with the pen, brush, font and clip then in force. While recording, the
// metafile is the device's draw target and passes every call on to the target the device had
// (recording on a device replaces a target plugged into it, until Stop). The device must
// outlive the recording: Stop (or destroy the metafile) before the device goes.
//
// Bounds: at most MTF_MAX_ACTIONS calls are kept (later ones are still drawn, not kept).
// Write and Read turn the metafile into bytes and back, the form in which it travels between
// programs (clipboard and drag format 3). Read takes another program's bytes: it refuses more
// than MTF_MAX_BYTES, more calls than MTF_MAX_ACTIONS, coordinates beyond MTF_MAX_COORD, pen
// widths and font heights beyond what a page could show, more polygon points than a picture
// needs, and bitmaps the PNG reader refuses or that add up to more than one picture's pixels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <qel/gen.hxx>

class OutputDevice;
class DrawTarget;
struct MetaAction;
class MetaRecorder;

constexpr size_t MTF_MAX_ACTIONS = 100000;
constexpr size_t MTF_MAX_BYTES = size_t(64) << 20;
constexpr int32_t MTF_MAX_COORD = 1 << 20;

class GDIMetaFile
{
public:
    GDIMetaFile();
    GDIMetaFile(const GDIMetaFile& rOther);
    GDIMetaFile& operator=(const GDIMetaFile& rOther);
    ~GDIMetaFile();

    // Starts keeping the device's drawing calls, after those already kept. The preferred
    // size becomes the device's output size in pixels.
    void Record(OutputDevice& rDevice);
    void Stop();
    bool IsRecording() const { return pRecorder != nullptr; }

    // Draws every kept call on the device's current draw target.
    void Play(OutputDevice& rDevice) const;

    size_t GetActionCount() const { return aActions.size(); }
    bool IsEmpty() const { return aActions.empty(); }
    void Clear();

    // The size of the recorded picture in device pixels.
    const Size& GetPrefSize() const { return aPrefSize; }
    void SetPrefSize(const Size& rSize) { aPrefSize = rSize; }

    bool Write(std::vector<uint8_t>& rData) const;
    // On bad data the metafile is left unchanged and the answer is false.
    bool Read(const uint8_t* pData, size_t nSize);

private:
    friend class MetaRecorder;
    void Keep(std::shared_ptr<const MetaAction> pAction);

    std::vector<std::shared_ptr<const MetaAction>> aActions;
    Size aPrefSize;
    OutputDevice* pRecorded = nullptr;
    std::unique_ptr<MetaRecorder> pRecorder;
};

#endif
