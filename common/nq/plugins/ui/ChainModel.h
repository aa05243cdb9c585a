#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace nq::plugins::ui
{
/** One tile of a chain row: a device, or an insertion slot. */
struct ChainItem
{
    juce::String id; // device id, or the slot's id
    juce::String name; // tile title
    juce::String description; // tooltip
    juce::RangedAudioParameter* bypass = nullptr; // with one, the tile gets a power button
    bool removable = false;
    bool movable = false;
    bool slot = false; // an insertion point, not a device
    bool selected = false;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> paintIcon; // may be empty
};

/** One entry of a slot's insertion menu. */
struct ChainOption
{
    juce::String id; // device to insert
    juce::String name; // menu text
};

/** What a chain row shows and edits; owned elsewhere and outliving the row. */
class ChainModel
{
public:
    virtual ~ChainModel() = default;
    /** The row, left to right, slots included. */
    virtual std::vector<ChainItem> getChainItems() const = 0;
    /** The devices that can be inserted at a slot, in menu order. */
    virtual std::vector<ChainOption> getChainOptions (const juce::String& slotId) const = 0;
    virtual void addChainItem (const juce::String& slotId, const juce::String& moduleId) = 0;
    virtual void removeChainItem (const juce::String& moduleId) = 0;
    /** Moves the device to a row index counted with the device itself taken out. */
    virtual void moveChainItem (const juce::String& moduleId, int index) = 0;
    virtual void selectChainItem (const juce::String& moduleId) = 0;
};
} // namespace nq::plugins::ui
