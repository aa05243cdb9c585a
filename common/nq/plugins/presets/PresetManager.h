#pragma once

#include "nq/plugins/presets/PresetInfo.h"

#include "nq/core/Error.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace nq::plugins::presets
{
/**
    The factory and user presets of one product processor. A preset is a snapshot of the whole parameter
    tree; the current preset is the tree's "presetName" property, so it travels with the plug-in's state.
    Message thread only.
*/
class PresetManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** After every rescan of the folder and after every applied preset. */
        virtual void presetChanged() = 0;
    };

    static constexpr const char* fileExtension = ".nqpreset";
    static constexpr const char* userCategory = "User";

    /** The folder need not exist; it is created when a preset is saved. */
    PresetManager (juce::AudioProcessorValueTreeState& state, juce::File userFolder);

    PresetManager (const PresetManager&) = delete;
    PresetManager& operator= (const PresetManager&) = delete;

    /** Factory presets in registration order, then user presets by name, ignoring case. */
    const std::vector<PresetInfo>& getPresets() const noexcept { return presets; }

    juce::String getCurrentName() const;

    /** The first preset named exactly like the current one, or -1. */
    int getCurrentIndex() const;

    /** Parameters that applying a preset leaves as they are. */
    void setInstanceParameters (juce::StringArray ids);

    /** The legal file name of a preset name, with the preset extension. */
    static juce::String fileNameFor (const juce::String& name);

    /** A product's user preset folder: "presets" in "Tolvane/<product>" of the
        user's application-data folder. Not created here. */
    static juce::File userFolderFor (const juce::String& productName);

    const juce::File& getUserDirectory() const noexcept { return userFolder; }

    /** Ignores a null or already registered listener; removing one during a notification is safe. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void rescanUserPresets();
    void addFactoryPreset (juce::String name, juce::String category, juce::String xml);

    core::Result<void> deleteUserPreset (int index);

    /** The preset file text of the current state, without "presetName"; empty when no XML results. */
    juce::String captureState() const;

    core::Result<void> saveUserPreset (const juce::String& name);
    core::Result<void> applyXml (const juce::String& text, const juce::String& name);
    core::Result<void> load (int index);
    core::Result<void> loadNext();
    core::Result<void> loadPrevious();

private:
    void notifyListeners();

    juce::AudioProcessorValueTreeState& state;
    juce::StringArray instanceParameters;
    juce::File userFolder;
    std::vector<PresetInfo> factoryPresets;
    std::vector<PresetInfo> presets;
    std::vector<Listener*> listeners;
};
} // namespace nq::plugins::presets
