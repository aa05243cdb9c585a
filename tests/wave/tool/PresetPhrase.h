#pragma once

// The phrase every factory preset is judged and levelled by: a held chord, then a single note, both at
// velocity 100, at 48 kHz. Shared by the preset test and the level tool, so both measure the same thing.
#include "nq/wave/WaveProcessor.h"

#include "nq/dsp/analysis/Fft.h"
#include "nq/dsp/analysis/LoudnessMeter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <span>
#include <string>
#include <vector>

namespace nq::test::wave
{
struct PhraseResult
{
    bool loaded = false;
    bool finite = true;
    float peak = 0.0f;
    float loudestLufs = -100.0f; // loudest 400 ms window, K-weighted
    std::vector<float> fingerprint; // third-octave band levels (dB) per 100 ms, frame after frame
};

inline constexpr double phraseRate = 48000.0;
inline constexpr int phraseBlock = 256;
inline constexpr int frameLength = 4800; // 100 ms
inline constexpr int phraseFrames = 40; // 4 s
inline constexpr int chordOnFrame = 0, chordOffFrame = 18, noteOnFrame = 22, noteOffFrame = 32;
inline constexpr std::array<int, 4> chord { 48, 55, 60, 64 };
inline constexpr int singleNote = 57;

/** Levels of the third-octave bands from 50 Hz to 16 kHz of one 100 ms frame (both channels summed). */
inline std::vector<float> bandLevels (std::span<const float> left, std::span<const float> right)
{
    static const dsp::analysis::Fft fft (8192);
    std::vector<std::complex<double>> x (8192);
    for (std::size_t n = 0; n < left.size() && n < x.size(); ++n)
    {
        const double window =
            0.5 - 0.5 * std::cos (2.0 * 3.14159265358979 * static_cast<double> (n) / static_cast<double> (left.size()));
        x[n] = { 0.5 * (left[n] + right[n]) * window, 0.0 };
    }
    fft.forward (x);
    std::vector<float> bands;
    for (int b = 0; b < 26; ++b)
    {
        const double centre = 50.0 * std::pow (2.0, b / 3.0);
        const auto low = static_cast<std::size_t> (centre * std::pow (2.0, -1.0 / 6.0) * 8192.0 / phraseRate);
        const auto high =
            std::max (low + 1, static_cast<std::size_t> (centre * std::pow (2.0, 1.0 / 6.0) * 8192.0 / phraseRate));
        double energy = 1e-12;
        for (std::size_t k = low; k < high && k < 4096; ++k)
            energy += std::norm (x[k]);
        bands.push_back (static_cast<float> (std::max (-100.0, 10.0 * std::log10 (energy))));
    }
    return bands;
}

/** Loads the named factory preset into a fresh processor and plays the phrase. */
inline PhraseResult playPhrase (const std::string& presetName)
{
    PhraseResult result;
    nq::wave::WaveProcessor p;
    const auto& list = p.getPresetManager().getPresets();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == juce::String (presetName))
            result.loaded = p.getPresetManager().load (static_cast<int> (i)).has_value();
    if (!result.loaded)
        return result;

    p.setPlayConfigDetails (0, 2, phraseRate, phraseBlock);
    p.prepareToPlay (phraseRate, phraseBlock);
    dsp::analysis::LoudnessMeter meter;
    meter.prepare (phraseRate);
    juce::AudioBuffer<float> buffer (2, phraseBlock);
    std::vector<float> left, right;
    juce::MidiBuffer midi;
    const auto velocity = static_cast<juce::uint8> (100);
    for (int frame = 0; frame < phraseFrames; ++frame)
    {
        left.clear();
        right.clear();
        for (int done = 0; done < frameLength;)
        {
            const int n = std::min (phraseBlock, frameLength - done);
            midi.clear();
            if (done == 0)
            {
                for (int note : chord)
                {
                    if (frame == chordOnFrame)
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
                    if (frame == chordOffFrame)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                }
                if (frame == noteOnFrame)
                    midi.addEvent (juce::MidiMessage::noteOn (1, singleNote, velocity), 0);
                if (frame == noteOffFrame)
                    midi.addEvent (juce::MidiMessage::noteOff (1, singleNote), 0);
            }
            buffer.setSize (2, n, false, false, true);
            p.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
            {
                const float l = buffer.getSample (0, i), r = buffer.getSample (1, i);
                result.finite = result.finite && std::isfinite (l) && std::isfinite (r);
                result.peak = std::max ({ result.peak, std::abs (l), std::abs (r) });
                left.push_back (std::isfinite (l) ? l : 0.0f);
                right.push_back (std::isfinite (r) ? r : 0.0f);
            }
            done += n;
        }
        meter.process (left, right);
        if (frame >= 3)
            result.loudestLufs = std::max (result.loudestLufs, meter.getMomentaryLufs());
        const auto bands = bandLevels (left, right);
        result.fingerprint.insert (result.fingerprint.end(), bands.begin(), bands.end());
    }
    return result;
}

/** Distance of two fingerprints: the root mean square of their band-level differences, where either
    band is within 60 dB of the louder preset's loudest band (silence carries no character). */
inline float fingerprintDistance (const std::vector<float>& a, const std::vector<float>& b)
{
    const float top = std::max (*std::max_element (a.begin(), a.end()), *std::max_element (b.begin(), b.end()));
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (std::max (a[i], b[i]) < top - 60.0f)
            continue;
        const double d = std::max (a[i], top - 60.0f) - std::max (b[i], top - 60.0f);
        sum += d * d;
        ++count;
    }
    return count == 0 ? 0.0f : static_cast<float> (std::sqrt (sum / static_cast<double> (count)));
}
} // namespace nq::test::wave
