// Quantise, grooves and the key editor's note functions: further operations of the MIDI clip
// service that read and write through its note operations.
#include "nq/services/midi/MidiClipService.h"

#include "nq/services/ServiceError.h"

#include "nq/te/model/MidiClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::services
{
namespace
{
// Floor for lengths computed here, about 0.021 beats. updateNotes applies a floor of the same
// value from its own constant, so the two need to change together.
constexpr double shortestNoteBeats = 1.0 / 48.0;
// Two notes of one pitch closer than a 1/128 beat are one note played twice.
constexpr double duplicateDistanceBeats = 0.0078125;

// NaN fails the comparison and infinity the second test, so later divisions by the grid are well
// defined.
bool isUsableGrid (double grid) { return grid > 0.0 && std::isfinite (grid); }

/** The nearest grid line's index, halves away from zero; none when out of range. */
std::optional<juce::int64> gridIndex (double startBeats, double grid)
{
    const auto position = startBeats / grid;
    // The bound keeps llround inside the 64-bit range and the index small enough for a double to
    // hold it exactly when it is multiplied back by the grid.
    if (!std::isfinite (position) || std::abs (position) > 1.0e15)
        return std::nullopt;
    return static_cast<juce::int64> (std::llround (position));
}

/** Which slot of a cycle a grid line takes; lines before 0 wrap round into the cycle too. */
size_t slotOf (juce::int64 index, size_t size)
{
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder: index -1 with 4 slots gives -1, then 3, the last slot.
    const auto n = static_cast<juce::int64> (size);
    return static_cast<size_t> (((index % n) + n) % n);
}

int roundedVelocity (double value, int unchanged)
{
    // NaN would pass through jlimit, and casting it to int is undefined, so the old velocity is
    // returned. Infinity is caught by the clamp, which therefore has to come before the cast.
    if (std::isnan (value))
        return unchanged;
    return static_cast<int> (std::nearbyint (juce::jlimit (1.0, 127.0, value)));
}
} // namespace

double MidiClipService::quantisedStart (double startBeats, const QuantiseSettings& settings)
{
    if (!isUsableGrid (settings.grid) || !std::isfinite (startBeats))
        return startBeats;
    const auto index = gridIndex (startBeats, settings.grid);
    if (!index)
        return startBeats;

    auto target = static_cast<double> (*index) * settings.grid;
    // Swing delays the odd lines by up to a third of the grid. With grid 0.5 and full swing the
    // line at 0.5 moves to about 0.667, the last third of the beat. Testing against 0 rather than
    // 1 covers negative odd indices, whose remainder is -1.
    if (*index % 2 != 0)
        target += settings.grid * juce::jlimit (0.0, 1.0, settings.swing) / 3.0;
    // Groove offsets are in beats and add to the swing. The list repeats along the grid, so its
    // size sets the length of the cycle.
    if (!settings.groove.empty())
        target += settings.groove[slotOf (*index, settings.groove.size())];
    // Written as a negation so that a NaN target, from a NaN swing or groove offset, becomes 0 as
    // well.
    if (!(target > 0.0))
        target = 0.0;

    const auto strength = std::isnan (settings.strength) ? 0.0 : juce::jlimit (0.0, 1.0, settings.strength);
    return startBeats + (target - startBeats) * strength;
}

core::Result<void> MidiClipService::quantise (const juce::String& clipId, const QuantiseSettings& settings,
                                              const std::vector<int>& indices)
{
    auto clip = editableClip (clipId);
    if (!clip)
        return std::unexpected (clip.error());
    // quantisedStart would leave each note in place on such a grid, so the call is refused before
    // an undo step is opened.
    if (!isUsableGrid (settings.grid))
        return serviceError (core::ErrorCode::invalidRequest, "The grid must be positive.");

    std::vector<te::MidiNote*> notes;
    // No indices means the whole clip. Given indices must all exist, or the call fails before
    // anything has changed.
    if (indices.empty())
    {
        for (auto* n : (*clip)->getSequence().getNotes())
            notes.push_back (n);
    }
    else
    {
        auto found = findNotes (**clip, indices);
        if (!found)
            return std::unexpected (found.error());
        notes = std::move (*found);
    }

    // A ValueTree is a shared handle to the note's data. The loop below works through these
    // handles, so it does not depend on the list's note objects surviving the edits.
    std::vector<juce::ValueTree> states;
    for (auto* n : notes)
        states.push_back (n->state);

    project.beginUndoStep (TRANS ("Quantize"));
    for (auto& state : states)
    {
        // The temporary note writes into the shared state. Its length is passed back unchanged, so
        // just the start moves.
        te::MidiNote note (state);
        note.setStartAndLength (quantisedStart (note.getStartBeat(), settings), note.getLengthBeats(), undoManager());
    }
    return {};
}

// Full strength, no swing and no groove: the starts land exactly on the grid.
core::Result<void> MidiClipService::quantise (const juce::String& clipId, double grid, const std::vector<int>& indices)
{
    return quantise (clipId, QuantiseSettings { grid, 1.0, 0.0, {} }, indices);
}

core::Result<std::vector<double>> MidiClipService::extractGroove (const juce::String& clipId, double grid,
                                                                  int steps) const
{
    auto info = getClip (clipId);
    if (!info)
        return std::unexpected (info.error());
    if (!isUsableGrid (grid) || steps <= 0)
        return serviceError (core::ErrorCode::invalidRequest, "Grid and steps must be positive.");

    const auto size = static_cast<size_t> (steps);
    std::vector<double> sums (size, 0.0);
    std::vector<int> counts (size, 0);
    for (auto& n : info->notes)
    {
        const auto index = gridIndex (n.startBeats, grid);
        if (!index)
            continue;
        const auto slot = slotOf (*index, size);
        counts[slot] += 1;
        sums[slot] += n.startBeats - static_cast<double> (*index) * grid;
    }

    // Also reached when the clip has notes but none of them has a usable grid index.
    if (std::all_of (counts.begin(), counts.end(), [] (int c) { return c == 0; }))
        return serviceError (core::ErrorCode::invalidRequest, "The clip has no notes to extract a groove from.");

    std::vector<double> groove (size, 0.0);
    // A slot without notes keeps offset 0, so quantising with the groove leaves its grid line
    // where it is. The test also avoids dividing by zero.
    for (size_t j = 0; j < size; ++j)
        if (counts[j] > 0)
            groove[j] = sums[j] / counts[j];
    return groove;
}

juce::String MidiClipService::functionName (MidiFunction function)
{
    switch (function)
    {
        case MidiFunction::FixedLength: return TRANS ("Fixed length");
        case MidiFunction::Legato: return TRANS ("Legato");
        case MidiFunction::Transpose: return TRANS ("Transpose");
        case MidiFunction::HumanizeTiming: return TRANS ("Humanize timing");
        case MidiFunction::HumanizeVelocity: return TRANS ("Humanize velocity");
        case MidiFunction::FixedVelocity: return TRANS ("Fixed velocity");
        case MidiFunction::ScaleVelocity: return TRANS ("Scale velocity");
        case MidiFunction::DeleteDuplicates: return TRANS ("Delete duplicate notes");
    }
    return {};
}

// Works on its own copy of the notes and touches no clip. Each note keeps its index, which
// applyFunction needs to write the result back or to tell which notes were dropped.
std::vector<EditableNote> MidiClipService::transform (std::vector<EditableNote> notes, const MidiFunctionParams& params,
                                                      double clipLengthBeats)
{
    // The seed fixes the random sequence and each note draws one number, so the same notes in the
    // same order give the same result again.
    juce::Random random (static_cast<juce::int64> (params.seed));
    switch (params.function)
    {
        case MidiFunction::FixedLength:
            for (auto& n : notes)
                n.lengthBeats = params.length > shortestNoteBeats ? params.length : shortestNoteBeats;
            break;

        case MidiFunction::Legato:
        {
            std::vector<double> starts;
            for (auto& n : notes)
                starts.push_back (n.startBeats);
            std::sort (starts.begin(), starts.end());
            for (auto& n : notes)
            {
                // The small offset skips starts equal to the note's own, so the notes of a chord
                // all reach the next later start: starts 0, 0 and 1 give both first notes length
                // 1. With no later start the note runs to the clip's end, or keeps its own end if
                // that is later.
                const auto next = std::upper_bound (starts.begin(), starts.end(), n.startBeats + 1.0e-9);
                const auto end =
                    next != starts.end() ? *next : std::max (clipLengthBeats, n.startBeats + n.lengthBeats);
                const auto length = end - n.startBeats;
                n.lengthBeats = length > shortestNoteBeats ? length : shortestNoteBeats;
            }
            break;
        }

        case MidiFunction::Transpose:
            // Added in 64 bits so that an extreme semitone count cannot overflow. Pitches stop at
            // the ends of the range: 120 + 12 becomes 127.
            for (auto& n : notes)
                n.pitch = static_cast<int> (
                    juce::jlimit<juce::int64> (0, 127, static_cast<juce::int64> (n.pitch) + params.semitones));
            break;

        case MidiFunction::HumanizeTiming:
            for (auto& n : notes)
            {
                // nextDouble lies in 0 to below 1, so the shift runs from -amount to just under
                // +amount, in beats.
                const auto shifted = n.startBeats + (2.0 * random.nextDouble() - 1.0) * params.amount;
                // An infinite or NaN amount leaves the start alone, and a shift past the clip's
                // start ends at 0.
                if (std::isfinite (shifted))
                    n.startBeats = shifted > 0.0 ? shifted : 0.0;
            }
            break;

        case MidiFunction::HumanizeVelocity:
            for (auto& n : notes)
            {
                const auto change = std::nearbyint ((2.0 * random.nextDouble() - 1.0) * params.amount);
                n.velocity = roundedVelocity (n.velocity + change, n.velocity);
            }
            break;

        case MidiFunction::FixedVelocity:
            for (auto& n : notes)
                n.velocity = juce::jlimit (1, 127, params.velocity);
            break;

        case MidiFunction::ScaleVelocity:
            // The amount is a factor: velocity 100 becomes 50 at 0.5 and 127 at 1.5. Factor 0
            // gives 1, because a note-on with velocity 0 means note-off in MIDI.
            for (auto& n : notes)
                n.velocity = roundedVelocity (std::nearbyint (n.velocity * params.amount), n.velocity);
            break;

        case MidiFunction::DeleteDuplicates:
        {
            std::vector<EditableNote> kept;
            for (auto& n : notes)
            {
                // Compares with the kept notes alone, so the first of a group in list order stays.
                // For one pitch at 0, 0.005 and 0.010 the second goes, while the third is far
                // enough from the first and stays. Length and velocity play no part.
                const bool duplicate = std::any_of (
                    kept.begin(), kept.end(),
                    [&n] (const EditableNote& k)
                    { return k.pitch == n.pitch && std::abs (k.startBeats - n.startBeats) < duplicateDistanceBeats; });
                if (!duplicate)
                    kept.push_back (n);
            }
            return kept;
        }
    }
    return notes;
}

// Reads the clip as copies, transforms them and writes back through removeNotes or updateNotes,
// which do the lock check and open the undo step.
core::Result<void> MidiClipService::applyFunction (const juce::String& clipId, const MidiFunctionParams& params,
                                                   const std::vector<int>& indices)
{
    auto info = getClip (clipId);
    if (!info)
        return std::unexpected (info.error());

    // The selection follows the clip's order, whatever the order of the indices. An index without
    // a note is ignored here, unlike in quantise, which refuses it.
    std::vector<EditableNote> selection;
    for (auto& n : info->notes)
        if (indices.empty() || std::find (indices.begin(), indices.end(), n.index) != indices.end())
            selection.push_back (n);
    if (selection.empty())
        return serviceError (core::ErrorCode::invalidRequest, "There are no notes in the clip.");

    auto result = transform (selection, params, info->lengthBeats);
    // updateNotes can change notes but not delete them, so the notes missing from the result are
    // found by index and removed.
    if (params.function == MidiFunction::DeleteDuplicates)
    {
        std::vector<int> removed;
        for (auto& n : selection)
            if (std::none_of (result.begin(), result.end(),
                              [&n] (const EditableNote& k) { return k.index == n.index; }))
                removed.push_back (n.index);
        // Without duplicates the call succeeds and opens no undo step.
        if (removed.empty())
            return {};
        return removeNotes (clipId, removed);
    }
    return updateNotes (clipId, result, functionName (params.function));
}
} // namespace nq::services
