/*
 * Numbers the devices as PortAudio's own followed by one virtual device per direction, and routes
 * query and open to one or the other. The real list is cut short so the virtual device fits within
 * kMaxWaveDevices. The virtual device's number is the count of real devices, worked out again from
 * RealNames on each query and open. Error texts are fixed strings, with PortAudio's last error
 * appended for format and host failures.
 */
#include "devices/WaveDevice.h"

#include "devices/PortAudioDevice.h"
#include "devices/VirtualWaveDevice.h"

#include <algorithm>

namespace twr {

namespace {

// The audio system's own words, when it gave any.
std::string WithHostText(const std::string& text)
{
    const std::string host = PortAudioLastError();
    // PortAudio's latest error is appended in parentheses only when there is one.
    return host.empty() ? text : text + " (" + host + ")";
}

// Real devices first, as many as leave room for the virtual one.
std::vector<std::string> RealNames(WaveDirection direction)
{
    std::vector<std::string> names = PortAudioDeviceNames(direction);
    // At most kMaxWaveDevices - 1, i.e. 19, real devices are kept, so the virtual device is at
    // most the twentieth entry.
    if (names.size() > static_cast<std::size_t>(kMaxWaveDevices - 1))
        names.resize(static_cast<std::size_t>(kMaxWaveDevices - 1));
    return names;
}

} // namespace

std::string WaveErrorText(WaveResult result)
{
    switch (result) {
    case WaveResult::Ok:
        return "The command was successful.";
    case WaveResult::BadDevice:
        return "The specified device is out of range.";
    case WaveResult::BadFormat:
        return WithHostText("The device does not support this format.");
    case WaveResult::Allocated:
        return "The specified device is already in use.";
    case WaveResult::NotOpen:
        return "The specified device is not open.";
    case WaveResult::QueueFull:
        return "The device cannot queue more blocks.";
    case WaveResult::DeviceLost:
        return "The device has been removed or stopped working.";
    case WaveResult::HostError:
        return WithHostText("The audio system refused the request.");
    }
    // Reached only for a value that matches none of the enumerators.
    return "Unknown error.";
}

std::vector<std::string> WaveDeviceNames(WaveDirection direction)
{
    std::vector<std::string> names = RealNames(direction);
    names.emplace_back(direction == WaveDirection::Output ? kVirtualOutputName : kVirtualInputName);
    return names;
}

std::int32_t WaveDeviceCount(WaveDirection direction)
{
    return static_cast<std::int32_t>(WaveDeviceNames(direction).size());
}

WaveResult QueryWaveDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format)
{
    const auto real = static_cast<std::int32_t>(RealNames(direction).size());
    // The format is checked before the device number, so a bad format reports BadFormat even for a
    // device number out of range.
    if ((format.bits != 8 && format.bits != 16) || format.channels < 1 || format.channels > 2 ||
        format.sampleRate < 1000 || format.sampleRate > 192000)
        return WaveResult::BadFormat;
    // With 3 real devices, numbers 0 to 2 are real, 3 is the virtual device and 4 is BadDevice.
    if (device < 0 || device > real)
        return WaveResult::BadDevice;
    // The virtual device accepts every format that passed the checks above.
    if (device == real)
        return WaveResult::Ok;
    return QueryPortAudioDevice(direction, device, format);
}

std::unique_ptr<WaveDevice> OpenWaveDevice(WaveDirection direction, std::int32_t device, const WaveFormat& format,
                                           WaveNoticeFunction notice, void* context, WaveResult& result)
{
    // Opening runs the same checks, so a rejected request reaches no device and result already
    // holds the reason.
    result = QueryWaveDevice(direction, device, format);
    if (result != WaveResult::Ok)
        return nullptr;
    const auto real = static_cast<std::int32_t>(RealNames(direction).size());
    if (device == real)
        return OpenVirtualDevice(direction, format, notice, context);
    return OpenPortAudioDevice(direction, device, format, notice, context, result);
}

} // namespace twr
