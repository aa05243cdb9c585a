#pragma once

#include "nq/drums/engine/KitSettings.h"

#include "nq/plugins/PlainValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace nq::drums
{
/** Turns the parameter tree into settings records. Every parameter is looked up once, when the
    reader is built; reading is then a fixed run of atomic loads, with no lookup, lock or
    allocation, so the audio thread reads a whole KitSettings per block. Any thread may read. */
class SettingsReader
{
public:
    struct Slot
    {
        plugins::PlainValue value; ///< false when the layout lacks the id
        float fallback = 0.0f; ///< the parameter's default in plain units, 0 when it is missing
    };

    static constexpr int pieceSlotCount = 21;
    static constexpr int channelSlotCount = 5;
    static constexpr int stripSlotCount = 29;
    static constexpr int globalSlotCount = 13;

    explicit SettingsReader (juce::AudioProcessorValueTreeState& state);

    Slot find (const juce::String& id) const;
    /** The parameter's value within its range; its default when the value is not a number. */
    static float get (const Slot& slot, bool useDefault) noexcept;

    PieceSettings readPiece (int piece, float variation, bool reference) const noexcept;
    /** Strips above 16 read the master strip. */
    EffectSettings readEffects (std::size_t strip) const noexcept;
    RoomShape readRoom() const noexcept;
    MicSetup readMicSetup() const noexcept;
    KitSettings read() const noexcept;

    /** How many slots have a parameter behind them. */
    int resolvedSlotCount() const noexcept;

private:
    juce::AudioProcessorValueTreeState& state;
    std::array<std::array<Slot, pieceSlotCount>, pieceCount> pieceSlots {};
    std::array<std::array<Slot, channelSlotCount>, channelCount> channelSlots {};
    std::array<std::array<Slot, stripSlotCount>, channelCount + 1> stripSlots {};
    std::array<Slot, globalSlotCount> globalSlots {};
};
} // namespace nq::drums
