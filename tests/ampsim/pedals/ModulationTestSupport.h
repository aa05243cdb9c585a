#pragma once

#include "PedalTestSupport.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace nq::ampsim::test
{
/** A record with an LFO, and the knob of its control circuit's speed pot. */
struct LfoRecord
{
    const char* id;
    int speedControl; // -1: the delays' LFOs have no speed pot
};

/** Every record with an LFO; the two delays, which have no speed pot, come last. */
inline constexpr LfoRecord lfoRecords[] = {
    { "tremolo", 0 },         { "harmonic-tremolo", 0 }, { "vintage-phaser", 0 }, { "phase-stone", 0 },
    { "vintage-vibe", 0 },    { "deep-vibe", 0 },        { "vintage-chorus", 0 }, { "blue-chorus", 0 },
    { "vintage-flanger", 2 }, { "violet-flanger", 2 },   { "vintage-delay", -1 }, { "pink-delay", -1 },
};

/** The rate of a record's control circuit (its LFO) with the knob of `control` at a position (0 to 1),
    from the rising crossings of the middle of its swing over `seconds` after a second of settling. */
inline double lfoRate (const CircuitPedal& record, int control, double position, double seconds = 12.0,
                       double innerRate = 96000.0)
{
    nq::dsp::circuit::NonlinearCircuit lfo;
    lfo.prepare (innerRate, record.control);
    if (!lfo.isValid())
        return 0.0;
    lfo.setControl (control, position);
    const auto settle = static_cast<std::size_t> (innerRate);
    std::vector<double> v (static_cast<std::size_t> (innerRate * (1.0 + seconds)));
    for (auto& x : v)
        x = lfo.processSample ({});
    const auto [low, high] = std::minmax_element (v.begin() + (std::ptrdiff_t)settle, v.end());
    const double middle = 0.5 * (*low + *high);
    std::vector<double> crossings;
    for (std::size_t i = settle + 1; i < v.size(); ++i)
        if (v[i - 1] < middle && v[i] >= middle)
            crossings.push_back (static_cast<double> (i - 1) + (middle - v[i - 1]) / (v[i] - v[i - 1]));
    if (crossings.size() < 2)
        return 0.0;
    return innerRate * static_cast<double> (crossings.size() - 1) / (crossings.back() - crossings.front());
}

/** The mean period in samples between upward crossings of the waveform's middle after the first
    `skip` samples, found to a fraction of a sample; 0 when fewer than three. */
inline double meanPeriod (const std::vector<double>& v, std::size_t skip)
{
    if (v.size() <= skip + 1)
        return 0.0;
    const auto [low, high] = std::minmax_element (v.begin() + (std::ptrdiff_t)skip, v.end());
    const double middle = 0.5 * (*low + *high);
    std::vector<double> crossings;
    for (auto i = skip; i + 1 < v.size(); ++i)
        if (v[i] < middle && v[i + 1] >= middle)
            crossings.push_back ((double)i + (middle - v[i]) / (v[i + 1] - v[i]));
    return crossings.size() < 3 ? 0.0 : (crossings.back() - crossings.front()) / (double)(crossings.size() - 1);
}

/** The amplitude of one frequency in consecutive windows. */
inline std::vector<double> envelopeAt (const std::vector<float>& v, std::size_t from, std::size_t window, double hz,
                                       double rate = 48000.0)
{
    std::vector<double> e;
    for (std::size_t start = from; start + window <= v.size(); start += window)
        e.push_back (amplitudeAt (v, start, window, hz, rate));
    return e;
}

inline double swingDb (const std::vector<double>& envelope)
{
    const auto [low, high] = std::minmax_element (envelope.begin(), envelope.end());
    return 20.0 * std::log10 (std::max (*high, 1e-12) / std::max (*low, 1e-12));
}

/** Pearson correlation of two series of the same length. */
inline double correlation (const std::vector<double>& a, const std::vector<double>& b)
{
    const auto n = static_cast<double> (std::min (a.size(), b.size()));
    double ma = 0.0, mb = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ma += a[i] / n, mb += b[i] / n;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt (std::max (aa * bb, 1e-300));
}

/** The index of a record id in a family's list. */
inline int modelOf (const CircuitPedalModule::Setup& setup, const std::string& id)
{
    return static_cast<int> (std::find (setup.records.begin(), setup.records.end(), id) - setup.records.begin());
}
} // namespace nq::ampsim::test

namespace nq::ampsim::test
{
/** Tones on every multiple of 50 Hz from 100 Hz to 6 kHz, 5 mV each, at fixed scattered phases:
    a 20 ms window (960 samples at 48 kHz) holds whole cycles of each. */
inline std::vector<float> multitone (double seconds, double rate = 48000.0)
{
    std::vector<float> v (static_cast<std::size_t> (seconds * rate));
    std::uint32_t seed = 12345;
    for (int k = 2; k <= 120; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const double phase = 2.0 * std::numbers::pi * (seed >> 8) / 16777216.0;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] += static_cast<float> (
                0.005 * std::sin (2.0 * std::numbers::pi * 50.0 * k * static_cast<double> (i) / rate + phase));
    }
    return v;
}

constexpr std::size_t toneWindow = 960;

/** Each tone's amplitude in each 20 ms window. */
inline std::vector<std::vector<double>> toneAmplitudes (const std::vector<float>& v, std::size_t from)
{
    std::vector<std::vector<double>> windows;
    for (std::size_t start = from; start + toneWindow <= v.size(); start += toneWindow)
    {
        std::vector<double> a;
        for (int k = 2; k <= 120; ++k)
            a.push_back (amplitudeAt (v, start, toneWindow, 50.0 * k));
        windows.push_back (std::move (a));
    }
    return windows;
}

/** The notches of each 20 ms window of a multitone's output: tones that are the lowest of their
    seven neighbours and under `depth` of the loudest of their thirteen. */
inline std::vector<std::vector<double>> notchesPerWindow (const std::vector<float>& v, std::size_t from,
                                                          double depth = 0.3)
{
    std::vector<std::vector<double>> windows;
    for (const auto& a : toneAmplitudes (v, from))
    {
        std::vector<double> notches;
        for (std::size_t i = 3; i + 3 < a.size(); ++i)
        {
            bool lowest = true;
            double loudest = 0.0;
            for (std::size_t j = i - 3; j <= i + 3; ++j)
                lowest = lowest && a[i] <= a[j];
            for (std::size_t j = (i >= 6 ? i - 6 : 0); j <= std::min (i + 6, a.size() - 1); ++j)
                loudest = std::max (loudest, a[j]);
            if (lowest && a[i] < depth * loudest)
                notches.push_back (50.0 * static_cast<double> (i + 2));
        }
        windows.push_back (std::move (notches));
    }
    return windows;
}

/** The lag (in entries, from `shortest` to `longest`) at which a series best matches itself. */
inline std::size_t bestLag (const std::vector<double>& series, std::size_t shortest, std::size_t longest)
{
    std::size_t best = shortest;
    double bestScore = -2.0;
    for (std::size_t lag = shortest; lag <= longest && lag < series.size() / 2; ++lag)
    {
        const std::vector<double> a (series.begin(), series.end() - (std::ptrdiff_t)lag),
            b (series.begin() + (std::ptrdiff_t)lag, series.end());
        const double score = correlation (a, b);
        if (score > bestScore)
            bestScore = score, best = lag;
    }
    return best;
}
} // namespace nq::ampsim::test
