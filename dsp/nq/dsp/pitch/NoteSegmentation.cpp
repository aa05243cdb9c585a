/*
 * Splits a pitch track into notes, one voiced run at a time. For each run cutRun() appends notes
 * that cover it without gaps, and mergeShortNotes() then joins or drops the short ones among those
 * just added. Both measure a note's pitch with medianSemitones(), which a few stray frames barely
 * move.
 */
#include "nq/dsp/pitch/NoteSegmentation.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::pitch
{
float medianSemitones (const PitchCurve& curve, std::size_t from, std::size_t to)
{
    if (to <= from)
        return 0.0f;
    std::vector<float> values;
    values.reserve (to - from);
    for (std::size_t f = from; f < to; ++f)
        values.push_back (curve.semitones (f));
    const auto middle = values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2);
    // Puts the middle element in place without a full sort; it reorders the local copy, not the
    // curve.
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

namespace
{
std::size_t framesFor (double seconds, double hop)
{
    const double frames = std::floor (seconds / hop);
    // At least 2 frames are returned, also for a NaN: 0.035 s at a 10 ms hop gives 3, at a 20 ms
    // hop 2.
    return frames > 2.0 ? static_cast<std::size_t> (frames) : 2;
}

void cutRun (const PitchCurve& curve, std::size_t s, std::size_t e, std::size_t splitFrames, float tolerance,
             std::vector<Note>& out)
{
    std::size_t n = s;
    std::size_t streak = 0;
    // The first splitFrames frames are taken untested, so the reference median has at least that
    // many values.
    std::size_t i = n + splitFrames;
    while (i < e)
    {
        // Frames of the current streak are left out, so a departure cannot pull the reference
        // towards itself.
        const float reference = medianSemitones (curve, n, i - streak);
        if (std::abs (curve.semitones (i) - reference) > tolerance)
            ++streak;
        else
            streak = 0;
        if (streak >= splitFrames)
        {
            // The cut goes back to where the streak began: with splitFrames = 3 and departures at
            // frames 10, 11 and 12, the note ends before 10 and the next starts there.
            const std::size_t end = i - splitFrames + 1;
            out.push_back ({ n, end, medianSemitones (curve, n, end) });
            n = end;
            streak = 0;
            i = n + splitFrames;
            continue;
        }
        ++i;
    }
    out.push_back ({ n, e, medianSemitones (curve, n, e) });
}

void mergeShortNotes (const PitchCurve& curve, std::vector<Note>& notes, std::size_t firstOfRun, std::size_t minFrames)
{
    std::size_t k = firstOfRun;
    while (k < notes.size())
    {
        const bool tooShort = notes[k].endFrame - notes[k].startFrame < minFrames;
        if (!tooShort || notes.size() - firstOfRun <= 1)
        {
            ++k;
            continue;
        }
        // The run's first note joins the one after it, others the one before. Earlier runs lie
        // below firstOfRun and stay untouched.
        const std::size_t into = k == firstOfRun ? k + 1 : k - 1;
        auto& target = notes[into];
        target.startFrame = std::min (target.startFrame, notes[k].startFrame);
        target.endFrame = std::max (target.endFrame, notes[k].endFrame);
        target.medianPitch = medianSemitones (curve, target.startFrame, target.endFrame);
        // Erasing invalidates target, so its range and median have to be updated before this.
        notes.erase (notes.begin() + static_cast<std::ptrdiff_t> (k));
        // The scan restarts because the joined note may still be too short; every merge removes a
        // note, so this ends.
        k = firstOfRun;
    }
    // A short note with no neighbour left in its run is dropped, and its frames then belong to no
    // note.
    if (notes.size() - firstOfRun == 1 && notes.back().endFrame - notes.back().startFrame < minFrames)
        notes.pop_back();
}
} // namespace

std::vector<Note> segmentNotes (const PitchCurve& curve, const SegmentationOptions& options)
{
    std::vector<Note> notes;
    const std::size_t count = curve.frequencies.size();
    if (count == 0 || !(curve.hopSeconds > 0.0))
        return notes;
    const std::size_t splitFrames = framesFor (options.splitSeconds, curve.hopSeconds);
    const std::size_t minFrames = framesFor (options.minNoteSeconds, curve.hopSeconds);

    std::size_t f = 0;
    while (f < count)
    {
        if (!(curve.frequencies[f] > 0.0f))
        {
            ++f;
            continue;
        }
        std::size_t e = f;
        while (e < count && curve.frequencies[e] > 0.0f)
            ++e;
        // Taken before cutRun() appends, so it marks where this run's notes begin.
        const std::size_t firstOfRun = notes.size();
        cutRun (curve, f, e, splitFrames, options.toleranceSemitones, notes);
        mergeShortNotes (curve, notes, firstOfRun, minFrames);
        f = e;
    }
    return notes;
}
} // namespace nq::dsp::pitch
