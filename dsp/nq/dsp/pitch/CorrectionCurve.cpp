/*
 * Turns note edits into per-frame factors by working in semitones and converting to ratios at the
 * end. applyNote() writes one note's pitch correction into a shared array and its formant and gain
 * factors straight into the result. computeCorrection() then walks the voiced runs, blurs the
 * correction near note boundaries and fills in the pitch ratios. correctedSemitones() goes the
 * other way, adding the ratios back onto the measured pitch.
 */
#include "nq/dsp/pitch/CorrectionCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::dsp::pitch
{
std::vector<float> movingAverage (const std::vector<float>& values, std::size_t h)
{
    if (h == 0 || values.empty())
        return values;
    const std::size_t n = values.size();
    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Testing first keeps the unsigned subtraction from wrapping; near the ends the window
        // shrinks and the divisor with it.
        const std::size_t lo = i > h ? i - h : 0;
        const std::size_t hi = std::min (n - 1, i + h);
        float sum = 0.0f;
        for (std::size_t j = lo; j <= hi; ++j)
            sum += values[j];
        out[i] = sum / static_cast<float> (hi - lo + 1);
    }
    return out;
}

namespace
{
// Negative values, fractions below 1 and NaN give 0, which movingAverage() treats as no smoothing.
std::size_t wholeFrames (double value) { return value >= 1.0 ? static_cast<std::size_t> (std::floor (value)) : 0; }

void applyNote (const PitchCurve& curve, const Note& note, const NoteEdit& edit, CorrectionCurve& out,
                std::vector<float>& correction)
{
    const std::size_t start = note.startFrame;
    const std::size_t length = note.endFrame - start;
    std::vector<float> deviation (length, 0.0f);
    for (std::size_t j = 0; j < length; ++j)
        if (curve.frequencies[start + j] > 0.0f)
            deviation[j] = curve.semitones (start + j) - note.medianPitch;
    // The length in milliseconds is halved because movingAverage() takes a half width: 50 ms at a
    // 10 ms hop gives 2.5, cut to 2, so a window of 5 frames.
    const auto smooth =
        movingAverage (deviation, wholeFrames (static_cast<double> (edit.smoothMs) * 0.5 * 0.001 / curve.hopSeconds));

    const float q = std::clamp (edit.quantize, 0.0f, 1.0f);
    const float base = note.medianPitch + edit.shiftSemitones;
    // A median of 60.3 shifted by 1 gives 61.3; with q = 0.5 the target lies halfway to 61, at
    // 61.15.
    const float target = base + (std::round (base) - base) * q;
    const float formant = std::pow (2.0f, edit.formantSemitones / 12.0f);
    const float gain = std::pow (10.0f, edit.volumeDb / 20.0f);
    const float s = std::clamp (edit.straighten, 0.0f, 1.0f);
    const float pi = std::numbers::pi_v<float>;

    for (std::size_t j = 0; j < length; ++j)
    {
        const std::size_t f = start + j;
        // A one-frame note sits at its middle, which avoids dividing by 0.
        const float pos = length > 1 ? static_cast<float> (j) / static_cast<float> (length - 1) : 0.5f;
        float w = 1.0f;
        if (edit.keepStart > 0.0f)
        {
            // The cap of one half keeps the start and end fades from overlapping.
            const float ks = std::min (0.5f, edit.keepStart);
            if (pos < ks)
                w = 0.5f - 0.5f * std::cos (pi * pos / ks);
        }
        if (edit.keepEnd > 0.0f)
        {
            const float ke = std::min (0.5f, edit.keepEnd);
            if (1.0f - pos < ke)
                w *= 0.5f - 0.5f * std::cos (pi * (1.0f - pos) / ke);
        }
        const float weight = w * s;
        if (curve.frequencies[f] > 0.0f)
        {
            // Weight 1 drops the deviation and leaves the flat target, weight 0 keeps it whole.
            // With a default edit this adds up to the frame's own pitch, so the correction is 0.
            const float wanted = target + (1.0f - weight) * smooth[j] +
                                 0.01f * (pos * edit.tiltEndCents + (1.0f - pos) * edit.tiltStartCents);
            correction[f] = wanted - curve.semitones (f);
        }
        out.formantRatio[f] = formant;
        out.gainFactor[f] = gain;
    }
}
} // namespace

CorrectionCurve computeCorrection (const PitchCurve& curve, std::span<const Note> notes,
                                   std::span<const NoteEdit> edits, double transitionSeconds)
{
    const std::size_t n = curve.frequencies.size();
    CorrectionCurve out;
    out.pitchRatio.assign (n, 1.0f);
    out.formantRatio.assign (n, 1.0f);
    out.gainFactor.assign (n, 1.0f);
    std::vector<float> correction (n, 0.0f);
    // The factors are already filled with 1 here, so an early return still hands back a usable
    // neutral curve.
    if (n == 0 || !(curve.hopSeconds > 0.0))
        return out;

    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // Skipping a bad range keeps applyNote() inside the arrays; edits stay matched because i
        // still counts the skipped note.
        if (note.endFrame <= note.startFrame || note.endFrame > n)
            continue;
        applyNote (curve, note, i < edits.size() ? edits[i] : NoteEdit {}, out, correction);
    }

    const std::size_t e = wholeFrames (transitionSeconds * 0.5 / curve.hopSeconds);
    std::vector<bool> marked (n, false);
    std::size_t a = 0;
    while (a < n)
    {
        if (!(curve.frequencies[a] > 0.0f))
        {
            ++a;
            continue;
        }
        std::size_t b = a;
        while (b < n && curve.frequencies[b] > 0.0f)
            ++b;
        const auto markAround = [&] (std::size_t boundary)
        {
            // The run's own ends are left out, since there is no voiced neighbour to blend with
            // across them.
            if (boundary <= a || boundary >= b)
                return;
            // With e = 2, a boundary at frame 100 marks frames 98 to 101, cut to the run.
            const std::size_t lo = a + e >= boundary ? a : boundary - e;
            const std::size_t hi = std::min (b, boundary + e);
            for (std::size_t f = lo; f < hi; ++f)
                marked[f] = true;
        };
        for (const auto& note : notes)
        {
            markAround (note.startFrame);
            markAround (note.endFrame);
        }
        // Averaging a copy of just this run keeps the zero corrections of unvoiced frames out of
        // the mean.
        const std::vector<float> raw (correction.begin() + static_cast<std::ptrdiff_t> (a),
                                      correction.begin() + static_cast<std::ptrdiff_t> (b));
        const auto smoothed = movingAverage (raw, e);
        for (std::size_t f = a; f < b; ++f)
        {
            const float v = marked[f] ? smoothed[f - a] : raw[f - a];
            // Twelve semitones double the frequency, so v = 12 gives 2.
            out.pitchRatio[f] = std::pow (2.0f, v / 12.0f);
        }
        a = b;
    }
    return out;
}

std::vector<float> correctedSemitones (const PitchCurve& curve, const CorrectionCurve& correction)
{
    std::vector<float> out (curve.frequencies.size(), 0.0f);
    for (std::size_t j = 0; j < out.size(); ++j)
        if (curve.frequencies[j] > 0.0f && j < correction.pitchRatio.size())
            out[j] = curve.semitones (j) + 12.0f * std::log2 (correction.pitchRatio[j]);
    return out;
}
} // namespace nq::dsp::pitch
