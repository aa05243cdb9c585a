#pragma once

#include <juce_events/juce_events.h>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
/** The MIDI devices of the engine. So far only what the program's start needs: the
    on-screen keyboard's virtual input and the names of the merged input. Message thread only. */
class MidiService : private juce::ChangeListener
{
public:
    explicit MidiService (engine::EngineContext& engineContext);
    ~MidiService() override;

    MidiService (const MidiService&) = delete;
    MidiService& operator= (const MidiService&) = delete;

    /** Makes the virtual input "Bildschirm-Keyboard" unless it exists, then rescans the MIDI devices. */
    void ensureVirtualKeyboardExists();

    /** The id of the engine's input that merges all MIDI inputs. */
    static juce::String getAllInputsId() { return "all_midi_in"; }
    /** Its display name, translated. */
    static juce::String getAllInputsName() { return TRANS ("All MIDI inputs"); }

    static constexpr const char* virtualKeyboardName = "Bildschirm-Keyboard";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    engine::EngineContext& engineContext;
};
} // namespace nq::services
