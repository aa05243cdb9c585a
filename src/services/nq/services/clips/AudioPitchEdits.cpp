// Pitch analysis of audio clips and rendering of the user's note edits into corrected files.
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/AudioEditErrors.h"

#include "nq/services/clips/ProcessedAudioFiles.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/dsp/pitch/Psola.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/WaveAudioClip.h"

#include <array>
#include <cmath>

namespace nq::services
{
namespace
{
// Handed to computeCorrection() with the curve, notes and edits.
constexpr double correctionTransitionSeconds = 0.03;
// The stored text has no separators between edits, so this number alone tells where one ends.
// Changing it shifts the reading of texts already saved with clips.
constexpr int membersPerEdit = 10;

using Members = std::array<float, membersPerEdit>;

// The order here is the order of the numbers in the stored text. editOf() has to list the members
// in the same order, or saved edits come back with their values swapped.
Members membersOf (const dsp::pitch::NoteEdit& e)
{
    return { e.shiftSemitones, e.quantize,     e.straighten, e.keepStart,        e.keepEnd,
             e.tiltStartCents, e.tiltEndCents, e.smoothMs,   e.formantSemitones, e.volumeDb };
}

dsp::pitch::NoteEdit editOf (const Members& m)
{
    return { m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9] };
}

/** Members that are no finite number count as 0, so neither the text nor the audio holds them. */
dsp::pitch::NoteEdit finite (const dsp::pitch::NoteEdit& edit)
{
    // The array form lets one loop test the members alike, so a new member is covered once
    // membersOf() and editOf() know it.
    auto members = membersOf (edit);
    for (auto& m : members)
        if (!std::isfinite (m))
            m = 0.0f;
    return editOf (members);
}

/** Only keepStart and keepEnd set, or nothing: they shape straightening and change nothing alone. */
bool changesNothing (const dsp::pitch::NoteEdit& e)
{
    return e.shiftSemitones == 0.0f && e.quantize == 0.0f && e.straighten == 0.0f && e.tiltStartCents == 0.0f &&
           e.tiltEndCents == 0.0f && e.smoothMs == 0.0f && e.formantSemitones == 0.0f && e.volumeDb == 0.0f;
}

} // namespace

juce::String AudioEditService::pitchEditsToText (const std::vector<dsp::pitch::NoteEdit>& edits)
{
    juce::StringArray numbers;
    // Ten numbers per edit with four decimals each, joined by single spaces: a shift of 1.5 is
    // written as "1.5000". getPitchEdits() counts on this even layout to find the numbers of a
    // note.
    for (const auto& edit : edits)
        for (float member : membersOf (finite (edit)))
            numbers.add (juce::String (member, 4, false));
    return numbers.joinIntoString (" ");
}

core::Result<std::shared_ptr<const PitchAnalysis>> AudioEditService::analysePitch (const juce::String& id) const
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());

    const auto file = originalFileOf (*clip);
    // The key holds path and modification time, so a file that was rewritten in place gets a new
    // analysis. It names the original file and not the rendered one, so applying edits does not
    // make the analysis run again, and clips with the same original share one entry.
    const auto key = file.getFullPathName() + "|" + juce::String (file.getLastModificationTime().toMilliseconds());
    if (auto found = pitchAnalyses.find (key); found != pitchAnalyses.end())
        return found->second;

    // A failed read returns before anything is stored, so the next call tries again.
    auto decoded = readFile (te::getEngine (clip->edit), file);
    if (!decoded)
        return std::unexpected (decoded.error());
    const auto mono = monoOf (decoded->buffer);

    auto analysis = std::make_shared<PitchAnalysis>();
    analysis->curve = dsp::pitch::analysePitch (mono, decoded->sampleRate, { 60.0, 1200.0, 0.005, 0.75f });
    analysis->notes = dsp::pitch::segmentNotes (analysis->curve, { 0.7f, 0.035, 0.06 });
    analysis->durationSeconds = (double)decoded->buffer.getNumSamples() / decoded->sampleRate;

    // Turned into a pointer to const before it is stored and handed out, because the cache and its
    // callers share the same object.
    std::shared_ptr<const PitchAnalysis> shared = std::move (analysis);
    pitchAnalyses.emplace (key, shared);
    return shared;
}

core::Result<std::vector<dsp::pitch::NoteEdit>> AudioEditService::getPitchEdits (const juce::String& id) const
{
    auto analysis = analysePitch (id);
    if (!analysis)
        return std::unexpected (analysis.error());

    std::vector<dsp::pitch::NoteEdit> edits ((*analysis)->notes.size());
    // The lookup needs no null check here, since analysePitch() has just succeeded for the same id
    // and fails when the clip is not found.
    auto tokens = juce::StringArray::fromTokens (findAudioClip (id)->state[pitchEditsProperty].toString(), " ", "");
    tokens.removeEmptyStrings();
    // Only complete groups of ten are read. With three notes and 25 numbers, notes 0 and 1 take
    // the first 20, and note 2 stays at zero because 30 numbers would be needed. Numbers beyond
    // the last note are ignored.
    for (size_t note = 0; note < edits.size() && (int)(note + 1) * membersPerEdit <= tokens.size(); ++note)
    {
        Members members {};
        for (int m = 0; m < membersPerEdit; ++m)
            members[(size_t)m] = tokens[(int)note * membersPerEdit + m].getFloatValue();
        edits[note] = finite (editOf (members));
    }
    return edits;
}

core::Result<void> AudioEditService::removePitchEditing (te::WaveAudioClip& clip, const juce::File& original)
{
    // The source file goes back to the original and both properties are removed, so
    // originalFileOf() no longer finds a noted path and getPitchEdits() gives zeros.
    project.beginUndoStep (TRANS ("Remove pitch editing"));
    auto* undoManager = &clip.edit.getUndoManager();
    clip.getSourceFileReference().setToFile (original, true, false);
    clip.state.removeProperty (pitchSourceProperty, undoManager);
    clip.state.removeProperty (pitchEditsProperty, undoManager);
    return {};
}

core::Result<void> AudioEditService::applyPitchEdits (const juce::String& id,
                                                      const std::vector<dsp::pitch::NoteEdit>& givenEdits)
{
    auto* clip = findAudioClip (id);
    if (clip == nullptr)
        return std::unexpected (notAnAudioClip());
    if (auto editable = checkEditable (*clip); !editable)
        return editable;
    // The audio is rendered from the original file each time, so the given edits replace earlier
    // ones and do not add to them. Everything that can fail, from decoding to writing the file,
    // comes before the undo step, so an error leaves the clip as it was.
    auto analysis = analysePitch (id);
    if (!analysis)
        return std::unexpected (analysis.error());
    const auto& curve = (*analysis)->curve;
    const auto& notes = (*analysis)->notes;
    if (notes.empty())
        return serviceError (core::ErrorCode::invalidRequest,
                             "No notes found. Pitch editing needs a single voice or instrument, not chords.");

    const auto original = originalFileOf (*clip);
    std::vector<dsp::pitch::NoteEdit> edits;
    for (const auto& edit : givenEdits)
        edits.push_back (finite (edit));
    // An empty list also counts as changing nothing and removes pitch editing.
    if (std::all_of (edits.begin(), edits.end(), changesNothing))
        return removePitchEditing (*clip, original);

    auto decoded = readFile (te::getEngine (clip->edit), original);
    if (!decoded)
        return std::unexpected (decoded.error());
    const auto& source = decoded->buffer;

    const auto correction = dsp::pitch::computeCorrection (curve, notes, edits, correctionTransitionSeconds);
    // The spans only point into the decoded buffer, so that buffer has to live until psolaShift()
    // has returned.
    std::vector<std::span<const float>> channels;
    for (int c = 0; c < source.getNumChannels(); ++c)
        channels.emplace_back (source.getReadPointer (c), (size_t)source.getNumSamples());
    const auto shifted = dsp::pitch::psolaShift (channels, decoded->sampleRate, curve, correction);

    juce::AudioBuffer<float> corrected (source.getNumChannels(), source.getNumSamples());
    // Cleared first because the shifter may return fewer channels or samples than the source has;
    // what it leaves out stays silent. Extra samples are cut off, so the new file has exactly the
    // length of the original.
    corrected.clear();
    for (int c = 0; c < corrected.getNumChannels() && c < (int)shifted.channels.size(); ++c)
        corrected.copyFrom (c, 0, shifted.channels[(size_t)c].data(),
                            std::min (corrected.getNumSamples(), (int)shifted.channels[(size_t)c].size()));

    const auto projectFolder = project.getProjectFolder();
    auto audioFolder = audioFolderOf (projectFolder);
    if (!audioFolder)
        return std::unexpected (audioFolder.error());
    const auto target = freeFileFor (*audioFolder, original.getFileNameWithoutExtension() + " Tonhoehe.wav");
    if (auto written = writeFloatWav (target, corrected, decoded->sampleRate); !written)
        return written;

    project.beginUndoStep (TRANS ("Edit pitch"));
    auto* undoManager = &clip->edit.getUndoManager();
    project.registerProjectFile (target);
    // The path is stored relative to the project folder, as originalFileOf() resolves it from
    // there. Both properties and the new source belong to one undo step, since the note edits only
    // describe the file they were rendered into.
    clip->state.setProperty (pitchSourceProperty, original.getRelativePathFrom (projectFolder), undoManager);
    clip->state.setProperty (pitchEditsProperty, pitchEditsToText (edits), undoManager);
    clip->getSourceFileReference().setToFile (target, true, false);
    return {};
}
} // namespace nq::services
