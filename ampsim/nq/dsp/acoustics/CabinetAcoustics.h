#pragma once

#include "nq/dsp/acoustics/AcousticSpecs.h"
#include "nq/ampsim/power/PowerStageSpec.h"

#include <utility>
#include <vector>

namespace nq::dsp::acoustics
{
/**
    Our own model of a guitar cabinet as heard by microphones; nothing here is measured. A close
    response is the product of the speaker's curve, its bass resonance in the box (raised by a
    high source impedance), the cone summed ring by ring as seen from the microphone, and the
    microphone's response, pattern, off-axis loss and proximity effect, made minimum-phase and
    delayed by the time of flight. A room pair adds image-source reflections and a diffuse tail.
    Renders allocate; they run on a background thread, never on the audio thread.
*/
class CabinetAcoustics
{
public:
    /** Raises the wall distance to at least the cabinet depth + 0.05 m. */
    CabinetAcoustics (SpeakerSpec speaker, CabinetSpec cabinet, RoomSpec room);

    /** The speaker's electrical load. The electrical Q is 1 / (1/totalQ − 1/mechanicalQ), at least
        0.05 (1000 when the total Q is not below the mechanical Q); the nominal impedance is the
        standard value (2, 4, 8, 16 or 32 ohms) nearest to reOhms / 0.8 on a logarithmic scale. */
    ampsim::SpeakerLoadSpec electricalLoad() const;

    /** Exactly round(closeLength × rate) samples, deterministic and finite. */
    std::vector<float> renderCloseMic (const MicSpec& mic, const MicPlacement& placement,
                                       const RenderSettings& settings) const;

    /** Left and right responses, each at least the room's minimum length. */
    std::pair<std::vector<float>, std::vector<float>>
    renderRoomPair (const MicSpec& mic, double distance, double spacing, const RenderSettings& settings) const;

    /** The magnitude of the close response at a frequency, before minimum phase and delay. */
    double closeMagnitude (const MicSpec& mic, const MicPlacement& placement, const RenderSettings& settings,
                           double hz) const;

    const RoomSpec& getRoom() const noexcept { return room; }

private:
    double boxResponse (double hz, double sourceImpedanceRatio) const;
    double speakerCurve (double hz) const;
    double coneSum (const MicPlacement& placement, const RenderSettings& settings, double hz) const;

    SpeakerSpec speaker;
    CabinetSpec cabinet;
    RoomSpec room;
    double speakerReferenceDb = 0.0;
};

/** Linear interpolation of a sorted curve over log frequency, the ends held; `fallback` when empty. */
double interpolateCurve (const std::vector<ResponsePoint>& curve, double hz, double fallback);
} // namespace nq::dsp::acoustics
