#include "nq/services/MidiService.h"

#include <nq/engine/EngineContext.h>
#include <nq/te/DeviceManager.h>

namespace nq::services
{
MidiService::MidiService (engine::EngineContext& context) : engineContext (context)
{
    engineContext.getDeviceManager().addChangeListener (this);
}

MidiService::~MidiService()
{
    engineContext.getDeviceManager().removeChangeListener (this);
}

void MidiService::ensureVirtualKeyboardExists()
{
    auto& devices = engineContext.getDeviceManager();
    // An existing keyboard makes this fail, which is fine: one is all that is wanted.
    [[maybe_unused]] const auto created = devices.createVirtualMidiDevice (virtualKeyboardName);
    devices.rescanMidiDeviceList();
}
} // namespace nq::services
