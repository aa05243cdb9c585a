/*
 * Converts time to beats, tempo and bar position from plain copied segments and signature
 * sections. The lookups pick the entry in force, and the static functions do the sums inside one
 * segment; TempoSequence calls the same functions, so both give the same answers.
 */
#include "nq/te/model/TempoMap.h"

#include <cmath>

namespace nq::te
{
double TempoMap::beatsAt (const Segment& s, double time) noexcept
{
    auto dt = time - s.startTime;
    // Times before the segment run on at its first tempo. Equal end tempos also go this way, as k
    // would be 0 and the formula below divides by it.
    if (dt <= 0.0 || !s.ramp || std::abs (s.endBpm - s.bpm) < epsilon)
        return s.startBeat + dt * s.bpm / 60.0;

    auto k = (s.endBpm - s.bpm) / (s.endBeat - s.startBeat); // bpm change per beat
    return s.startBeat + s.bpm * (std::exp (k * dt / 60.0) - 1.0) / k;
}

double TempoMap::timeAt (const Segment& s, double beat) noexcept
{
    auto db = beat - s.startBeat;
    if (db <= 0.0 || !s.ramp || std::abs (s.endBpm - s.bpm) < epsilon)
        return s.startTime + db * 60.0 / s.bpm;

    auto k = (s.endBpm - s.bpm) / (s.endBeat - s.startBeat);
    // Inverse of beatsAt(): the tempo is linear in beats, so time is a logarithm. From 120 to 60
    // bpm over 4 beats k is -15, and the end lies 60 / -15 * ln (0.5) = 2.77 s in.
    return s.startTime + 60.0 / k * std::log ((s.bpm + k * db) / s.bpm);
}

double TempoMap::bpmAt (const Segment& s, double time) noexcept
{
    if (!s.ramp)
        return s.bpm;
    // Clamped so that a time outside the ramp reports one of its end tempos.
    auto db = juce::jlimit (0.0, s.endBeat - s.startBeat, beatsAt (s, time) - s.startBeat);
    return s.bpm + (s.endBpm - s.bpm) * db / (s.endBeat - s.startBeat);
}

const TempoMap::Segment& TempoMap::segmentForTime (double time) const noexcept
{
    // Searches backwards, so of segments starting at the same time the last one wins. The index
    // stops above 0, which needs a non-empty vector.
    for (size_t i = segments.size(); --i > 0;)
        if (segments[i].startTime <= time)
            return segments[i];
    return segments.front();
}

const TempoMap::SigSection& TempoMap::sectionForBeat (double beat) const noexcept
{
    for (size_t i = sections.size(); --i > 0;)
        if (sections[i].startBeat <= beat + epsilon)
            return sections[i];
    return sections.front();
}

double TempoMap::toBeats (double time) const noexcept { return beatsAt (segmentForTime (time), time); }
double TempoMap::getBpmAt (double time) const noexcept { return bpmAt (segmentForTime (time), time); }

juce::AudioPlayHead::PositionInfo TempoMap::getPositionInfo (double time, double sampleRate,
                                                             bool playing) const noexcept
{
    juce::AudioPlayHead::PositionInfo info;
    auto beat = toBeats (time);
    auto& sig = sectionForBeat (beat);
    // In quarter notes: 6/8 gives 3, 7/8 gives 3.5.
    auto barLength = sig.numerator * 4.0 / sig.denominator;
    // The epsilon keeps a beat that rounding left just under a bar line from counting to the bar
    // before.
    auto barsIn = std::floor ((beat - sig.startBeat) / barLength + epsilon);

    info.setTimeInSeconds (time);
    info.setTimeInSamples ((juce::int64)std::llround (time * sampleRate));
    info.setBpm (getBpmAt (time));
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { sig.numerator, sig.denominator });
    info.setPpqPosition (beat);
    info.setPpqPositionOfLastBarStart (sig.startBeat + barsIn * barLength);
    info.setBarCount (sig.startBar + (juce::int64)barsIn);
    info.setIsPlaying (playing);
    return info;
}
} // namespace nq::te
