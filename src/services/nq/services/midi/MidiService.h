#pragma once

#include "nq/services/ServiceListeners.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace nq::engine
{
class EngineContext;
}

namespace nq::services
{
/** One MIDI input of the engine as the settings page shows it. */
struct MidiInputInfo
{
    juce::String id;
    juce::String name; // the merged input shows the translated "All MIDI inputs"
    bool enabled = false;
    bool isVirtual = false;
};

/** The application's view of the engine's MIDI inputs: lists and switches them, and plays
    the on-screen keyboard through the engine's virtual input "Bildschirm-Keyboard" as if a
    keyboard were played. Keeps no device list of its own. Message thread only. */
class MidiService : private juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiDevicesChanged() = 0;
    };

    explicit MidiService (engine::EngineContext& engineContext);
    ~MidiService() override;

    MidiService (const MidiService&) = delete;
    MidiService& operator= (const MidiService&) = delete;

    /** Makes the virtual input "Bildschirm-Keyboard" unless it exists, then rescans the MIDI devices. */
    void ensureVirtualKeyboardExists();
    void rescanDevices();
    std::vector<MidiInputInfo> getInputDevices() const;
    /** Switches the first device with that id whose state differs, and tells the listeners. */
    void setInputDeviceEnabled (const juce::String& deviceId, bool enabled);

    /** Into the engine through the on-screen keyboard's input (enabled first when off). */
    void send (const juce::MidiMessage&);
    /** Channel 1; velocity 0..1. */
    void sendNoteOn (int note, float velocity);
    void sendNoteOff (int note);

    void addListener (Listener& l) { listeners.add (l); }
    void removeListener (Listener& l) { listeners.remove (l); }

    /** The id of the engine's input that merges all MIDI inputs. */
    static juce::String getAllInputsId() { return "all_midi_in"; }
    /** Its display name, translated. */
    static juce::String getAllInputsName() { return TRANS ("All MIDI inputs"); }
    /** What a MIDI input is called on screen: the on-screen keyboard's virtual input in the
        interface language (its device name stays the stored one), any other by its own name. */
    static juce::String displayNameOf (const juce::String& deviceName)
    {
        return deviceName == virtualKeyboardName ? TRANS ("On-screen keyboard") : deviceName;
    }
    static juce::String getVirtualKeyboardName() { return virtualKeyboardName; }

    static constexpr const char* virtualKeyboardName = "Bildschirm-Keyboard";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void notify();

    engine::EngineContext& engineContext;
    const juce::uint32 sourceId;
    ServiceListeners<Listener> listeners { &Listener::midiDevicesChanged };
};
} // namespace nq::services
