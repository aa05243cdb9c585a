/*
 * Mixes decaying sine clicks into a buffer, testing at each sample whether a beat starts there.
 * The beat position comes from the host's bar position, read anew for each block, or from a
 * counter that process carries over between blocks. Phase and envelope also persist, so a click
 * rings on across block borders.
 */
#include "nq/plugins/player/Metronome.h"

#include <algorithm>
#include <cmath>

namespace nq::plugins::player
{
namespace
{
constexpr float accentHz = 1568.0f;
constexpr float beatHz = 1046.5f;
constexpr float silence = 0.0001f;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Summing the per-sample step drifts by a few ulps; without this margin a beat that lands a hair before
// the integer would sound one sample late.
constexpr double beatTolerance = 1.0e-9;
} // namespace

Metronome::HostTime Metronome::fromPlayHead (juce::AudioPlayHead* playHead)
{
    HostTime time;
    if (playHead == nullptr)
        return time;

    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return time;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
    {
        time.tempoKnown = true;
        time.tempo = *bpm;
    }

    const auto ppq = position->getPpqPosition();
    // Without a position in quarter notes the host cannot place the beats, so process falls back
    // to its own counter, still at the host's tempo if that is known.
    time.playing = position->getIsPlaying() && ppq.hasValue();
    if (ppq.hasValue())
        time.position = *ppq;
    if (const auto barStart = position->getPpqPositionOfLastBarStart(); barStart.hasValue())
        time.barStart = *barStart;
    if (const auto signature = position->getTimeSignature(); signature.hasValue())
    {
        // process takes the beat number modulo this value, so it must not be 0.
        time.beatsPerBar = std::max (1, signature->numerator);
        time.beatUnit = std::max (1, signature->denominator);
    }
    return time;
}

void Metronome::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // The envelope falls to 1/e in 30 ms, which is 1440 samples at 48 kHz, and drops below the
    // silence limit after about 276 ms.
    decay = static_cast<float> (std::exp (-1.0 / (0.03 * sampleRate)));
    envelope = 0.0f;
    beatPosition = 0.0;
}

void Metronome::setTimeSignature (int beats, int unit) noexcept
{
    beatsPerBar.store (std::clamp (beats, 1, 16));
    beatUnit.store (unit == 2 || unit == 4 || unit == 8 || unit == 16 ? unit : 4);
}

void Metronome::startClick (bool accent) noexcept
{
    // There is a single voice: a new click replaces one that is still ringing.
    phaseIncrement = static_cast<float> (twoPi * (accent ? accentHz : beatHz) / sampleRate);
    phase = 0.0f;
    envelope = 1.0f;
}

// Sounds even while the metronome is disabled, because process keeps rendering until the envelope
// has died away.
void Metronome::trigger (bool accent) noexcept { startClick (accent); }

void Metronome::process (juce::AudioBuffer<float>& buffer, int numSamples, const HostTime& host, bool running,
                         bool forced) noexcept
{
    const bool active = enabled.load() || forced;

    const bool useHost = followHost.load() && host.tempoKnown;
    const double bpm = useHost ? host.tempo : tempo.load();
    const int barLength = useHost ? host.beatsPerBar : beatsPerBar.load();
    const int unit = useHost ? host.beatUnit : beatUnit.load();
    hostTimeInUse.store (useHost);
    currentTempo.store (bpm);
    currentBeatsPerBar.store (barLength);
    currentBeatUnit.store (unit);

    if (resetRequested.exchange (false))
        beatPosition = 0.0;

    // Switching off lets the current click ring out. The values for the user interface are already
    // stored by now, so they stay current while disabled.
    if (!active && envelope < silence)
    {
        envelope = 0.0f;
        return;
    }

    // Tempo counts quarter notes, the step counts beats of the unit. At 120 with unit 8 and 48 kHz
    // it is 4 / 48000, one beat every 12000 samples.
    const double step = bpm / 60.0 * (unit / 4.0) / sampleRate;
    const bool followsHostPosition = useHost && host.playing;
    const bool clicksMayStart = followsHostPosition ? active : active && running;
    // In 6/8 with the bar starting at 12 and the host at 13.5 this gives 1.5 * 8 / 4 = 3, the
    // fourth eighth of the bar.
    double position = followsHostPosition ? (host.position - host.barStart) * unit / 4.0 : beatPosition;

    const float volumeNow = volume.load();
    const float gain = 0.5f * volumeNow * volumeNow;
    const int count = std::min (numSamples, buffer.getNumSamples());
    const int channels = std::min (2, buffer.getNumChannels());
    float* outputs[2] = { nullptr, nullptr };

    for (int i = 0; i < count; ++i)
    {
        if (clicksMayStart)
        {
            const double nudged = position + beatTolerance;
            // The fraction is below one step only at the first sample on or after a beat, so each
            // beat starts one click.
            if (nudged - std::floor (nudged) < step)
            {
                const auto beat = static_cast<long long> (std::floor (nudged));
                // The second modulo handles positions before the bar start: beat -1 of 4 becomes
                // 3, and -4 becomes 0, an accent.
                const auto indexInBar = ((beat % barLength) + barLength) % barLength;
                startClick (indexInBar == 0);
            }
            position += step;
        }

        if (envelope < silence)
            continue;

        const float value = std::sin (phase) * envelope * gain;
        phase += phaseIncrement;
        if (phase >= static_cast<float> (twoPi))
            phase -= static_cast<float> (twoPi);
        envelope *= decay;

        // Taking a write pointer marks the buffer as not clear, so only do it once a click sounds.
        if (outputs[0] == nullptr)
            for (int ch = 0; ch < channels; ++ch)
                outputs[ch] = buffer.getWritePointer (ch);

        for (int ch = 0; ch < channels; ++ch)
            outputs[ch][i] += value;
    }

    // Wrapping at the bar keeps the counter small and the accent in place. It stands still while
    // the host's position leads, so own counting resumes where it stopped.
    if (!followsHostPosition && clicksMayStart)
        beatPosition = std::fmod (position, static_cast<double> (barLength));
}
} // namespace nq::plugins::player
