#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <vector>

namespace nq::te
{
/** A copy of the edit's tempo and time-signature map that any thread may read: the audio
    thread's plans carry one, so hosted plug-ins hear tempo, signature and position without
    touching the edit. Beats are quarter notes, as in TempoSequence, whose sections these are. */
struct TempoMap
{
    struct Segment
    {
        double startBeat = 0.0, startTime = 0.0, bpm = 120.0, endBpm = 120.0;
        double endBeat = std::numeric_limits<double>::infinity();
        bool ramp = false; // the tempo glides to endBpm by the segment's end
    };
    struct SigSection
    {
        double startBeat = 0.0;
        int startBar = 0, numerator = 4, denominator = 4;
    };

    /** Both hold one entry at least, in order; the first ones hold from the start. */
    std::vector<Segment> segments { Segment() };
    std::vector<SigSection> sections { SigSection() };

    /** The segment's beat at a time inside it (or after it, for the last one). */
    static double beatsAt (const Segment&, double time) noexcept;
    /** The segment's time of a beat inside it. */
    static double timeAt (const Segment&, double beat) noexcept;
    static double bpmAt (const Segment&, double time) noexcept;

    double toBeats (double time) const noexcept;
    double getBpmAt (double time) const noexcept;
    const Segment& segmentForTime (double time) const noexcept;
    const SigSection& sectionForBeat (double beat) const noexcept;

    /** What a hosted plug-in's play head reports at edit time `time` (seconds). Allocates nothing. */
    juce::AudioPlayHead::PositionInfo getPositionInfo (double time, double sampleRate, bool playing) const noexcept;

    static constexpr double epsilon = 1.0e-9;
};
} // namespace nq::te
