#pragma once

#include "nq/services/ServicesFwd.h"

#include <cstdint>

namespace nq::ui
{
/** The arrangement: the time line of track rows in the middle of the main window. Here are
    the values it shares with the main window, which drives it from menus, keys and the tool
    bar. Message thread only. */
class ArrangeView
{
public:
    /** What to do with the range selection; the range menu's item ids are these + 1. */
    enum class RangeAction : std::int32_t
    {
        deleteLeavingGap = 0,
        removeClosingGap = 1,
        insertSilence = 2, // of the range's length, at its start
        splitAtBoundaries = 3,
        loopRange = 4, // set the loop to the range and switch looping on
        clearSelection = 5
    };

    /** How a MIDI import treats a file tempo that differs from the project's. */
    enum class MidiTempo : std::int32_t
    {
        Ask = 0, // ask through the tempo-question callback; without one, keep the project's tempo
        UseFileTempo = 1, // apply the file's tempo at the drop time, then import
        KeepProjectTempo = 2
    };

    /** The answer to the tempo question: true uses the file's tempo, false keeps the project's. */
    static constexpr MidiTempo midiTempoForAnswer (bool useFileTempo) noexcept
    {
        return useFileTempo ? MidiTempo::UseFileTempo : MidiTempo::KeepProjectTempo;
    }

    /** The services the arrangement works with, filled by the main window from its own. */
    struct Services
    {
        services::TrackService& trackService;
        services::ClipService& clipService;
        services::MidiClipService& midiClipService;
        services::TransportService& transportService;
        services::TimelineService& timelineService;
        services::WaveformService& waveformService;
        services::MixerService& mixerService;
        services::AutomationService& automationService;
        services::SignatureService& signatureService;
        services::MarkerService& markerService;
    };
};
} // namespace nq::ui
