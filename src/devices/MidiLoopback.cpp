#include "devices/MidiLoopback.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace twr {

namespace {

class LoopbackInput;

// The open loop-back inputs. The lock is held while a message is handed
// out, so an input cannot close in the middle of a delivery.
struct LoopbackBus {
    std::mutex mutex;
    std::vector<LoopbackInput*> inputs;
};

LoopbackBus& Bus()
{
    static LoopbackBus bus;
    return bus;
}

class LoopbackInput : public MidiInput {
public:
    LoopbackInput()
    {
        const std::lock_guard lock(Bus().mutex);
        Bus().inputs.push_back(this);
    }
    ~LoopbackInput() override
    {
        const std::lock_guard lock(Bus().mutex);
        std::erase(Bus().inputs, this);
    }
    LoopbackInput(const LoopbackInput&) = delete;
    LoopbackInput& operator=(const LoopbackInput&) = delete;

    void Receive(std::span<const std::uint8_t> message) { Deliver(message); }
};

class LoopbackOutput : public MidiOutput {
public:
    bool Send(std::span<const std::uint8_t> message) override
    {
        const std::lock_guard lock(Bus().mutex);
        for (LoopbackInput* input : Bus().inputs)
            input->Receive(message);
        return true;
    }
};

} // namespace

std::unique_ptr<MidiInput> OpenLoopbackInput()
{
    return std::make_unique<LoopbackInput>();
}

std::unique_ptr<MidiOutput> OpenLoopbackOutput()
{
    return std::make_unique<LoopbackOutput>();
}

} // namespace twr
