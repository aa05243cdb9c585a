// The program that tools/kill-loops.sh kills: it saves, autosaves or exports a project without end
// through the services the window uses, and afterwards judges what a kill left behind.
//
//   nq_kill_loop_driver save|autosave|export <folder>   runs until killed; prints "ready" once the
//                                                        first round is complete, then one line a round
//   nq_kill_loop_driver check save|autosave|export <folder>
//                                                        prints what it found; exit 0 only when every
//                                                        file is complete and no partial file is left
//                                                        after the project opened again
#include "nq/core/AtomicWrite.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/export/ExportService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using nq::services::ProjectService;

// Both run and check build on these two values: a whole export has 40 * 48000 = 1,920,000 samples.
// After a change to either, exports written before it are judged broken.
constexpr double exportSeconds = 40.0;
constexpr double sampleRate = 48000.0;

void say (const juce::String& line)
{
    std::cout << line << std::endl; // flushed: the script reads it while the driver runs
}

// openOrCreate looks here to choose between opening and creating, and check judges this same path,
// so it has to match where createProject puts a project named "Song".
juce::File editFileIn (const juce::File& folder) { return folder.getChildFile ("Song/Song.tracktionedit"); }

juce::File exportFileIn (const juce::File& folder) { return folder.getChildFile ("Export/mix.wav"); }

// A change the size of a real project, different in every round, so a kill can land inside its write.
void change (nq::te::Edit& edit, int round)
{
    // Both properties below go into one undo step, so each round is a single transaction.
    edit.getUndoManager().beginNewTransaction ("Round");
    // The size depends on the digits of the round: round 7 gives "7 " 60000 times, 120,000
    // characters, and round 12 gives 180,000.
    auto text = juce::String::repeatedString (juce::String (round) + " ", 60000);
    edit.state.setProperty ("nqKillLoopRound", round, &edit.getUndoManager());
    edit.state.setProperty ("nqKillLoopText", text, &edit.getUndoManager());
}

// Opens the project if its file is there, so a run started after a kill goes on with what that
// kill left; only an empty folder gets a new project. On failure the reason is printed and the
// caller only has to stop.
bool openOrCreate (ProjectService& project, const juce::File& folder)
{
    const auto editFile = editFileIn (folder);
    auto result = editFile.existsAsFile() ? project.openProject (editFile) : project.createProject (folder, "Song");
    if (!result)
        say ("cannot open: " + juce::String::fromUTF8 (result.error().message.c_str()));
    return result.has_value();
}

juce::File writeTone (const juce::File& file)
{
    if (file.existsAsFile())
        return file;
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0));
    juce::AudioBuffer<float> block (2, 4800);
    // Counts in whole blocks: 1,920,000 samples are exactly 400 blocks of 4800, so the tone is
    // neither shorter nor longer than the clip made from it.
    for (int start = 0; start < (int)(exportSeconds * sampleRate); start += block.getNumSamples())
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // The phase comes from the position in the file, not in the block, so the sine runs on
            // without a jump at block edges. A step of 0.05 radians at 48 kHz is about 382 Hz.
            block.setSample (0, i, 0.25f * std::sin ((float)(start + i) * 0.05f));
            block.setSample (1, i, block.getSample (0, i));
        }
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }
    // The writer is destroyed on return, and that completes the WAV header, so the caller gets a
    // file that can be read.
    return file;
}

// Returns only on failure, always with 1; otherwise the loop goes on until the process is killed.
// Project and export service live outside the loop, so all rounds work on the same open edit.
int run (const juce::String& mode, const juce::File& folder)
{
    nq::engine::EngineContext context ("Tolvane");
    ProjectService project (context);
    if (!openOrCreate (project, folder))
        return 1;

    nq::services::ExportService exports (project);
    nq::services::ExportOptions options;
    if (mode == "export")
    {
        // Guarantees that the list of audio tracks below has a first element to use.
        project.getEdit()->ensureNumberOfAudioTracks (1);
        auto* track = nq::te::getAudioTracks (*project.getEdit()).getFirst();
        // A project saved by an earlier run already holds the clip. Inserting it again on each
        // start would stack copies of the tone.
        if (track->getClips().isEmpty())
            track->insertWaveClip ("tone", writeTone (editFileIn (folder).getSiblingFile ("Audio/tone.wav")),
                                   nq::te::ClipPosition { { 0.0, exportSeconds }, 0.0 }, false);
        // Saved before the first export, so a later run finds the clip and check has a project
        // file to open.
        if (auto saved = project.saveProject(); !saved)
            return 1;
        options.file = exportFileIn (folder);
        options.sampleRate = sampleRate;
        // A tail would make the file longer than the clip, and check accepts exactly 1,920,000
        // samples.
        options.renderTail = false;
    }

    for (int round = 1;; ++round)
    {
        nq::core::Result<void> result;
        if (mode == "export")
        {
            auto exported = exports.exportMixdown (options, {});
            // The export's result has another value type, so only success or the error is carried
            // over; the failure path below then serves all three modes.
            result = exported ? nq::core::Result<void>() : std::unexpected (exported.error());
        }
        else
        {
            // The edit has to differ before each write, so that every save or autosave carries new
            // content.
            change (*project.getEdit(), round);
            result = mode == "save" ? project.saveProject() : project.writeAutosave();
        }
        if (!result)
        {
            say ("failed: " + juce::String::fromUTF8 (result.error().message.c_str()));
            return 1;
        }
        say (round == 1 ? juce::String ("ready") : "round " + juce::String (round));
    }
}

// Counts files in all subfolders whose names mark them as partial: those that nq::core recognises
// as its own temporary names, and those with "_temp" in the name.
int countLeftovers (const juce::File& folder)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        if (nq::core::isLeftoverTemporaryName (name.toStdString()) || name.contains ("_temp"))
            ++count;
    }
    return count;
}

// Judges in a fixed order: first the files as the kill left them, then the partial files, then the
// reopening and a second count. Opening the project earlier could change the very things that are
// judged.
int check (const juce::String& mode, const juce::File& folder)
{
    nq::engine::EngineContext context ("Tolvane");
    const auto editFile = editFileIn (folder);
    bool complete = true;
    juce::String found;

    if (mode == "export")
    {
        const auto file = exportFileIn (folder);
        // A missing export is no failure, since a kill may come before the first one is finished;
        // complete then stays true.
        if (file.existsAsFile())
        {
            std::unique_ptr<juce::AudioFormatReader> reader (
                context.getEngine().getAudioFileFormatManager().createReaderFor (file));
            // A file without a readable header gives no reader, and one cut short gives a
            // different length; both count as broken.
            complete = reader != nullptr && reader->lengthInSamples == (juce::int64) (exportSeconds * sampleRate);
            found = complete ? "export whole" : "export BROKEN";
        }
        else
            found = "no export yet";
    }
    else
    {
        // Each mode judges the file it writes: the project itself for save, the autosave belonging
        // to it otherwise.
        const auto judged = mode == "save" ? editFile : ProjectService::autosaveFileFor (editFile);
        if (judged.existsAsFile())
        {
            auto readable = ProjectService::checkProjectFile (judged);
            complete = readable.has_value();
            found = juce::String (mode == "save" ? "project" : "autosave") + (complete ? " whole" : " BROKEN");
        }
        else
            found = mode == "save" ? "project MISSING" : "no autosave yet";
        // Only save demands that its file exists. A missing autosave passes, because a kill can
        // come before the first one.
        complete = complete && !(mode == "save" && !judged.existsAsFile());
        // Every backup on disk must be complete too, listed or not.
        int broken = 0;
        for (const auto& backup :
             editFile.getSiblingFile ("Backups").findChildFiles (juce::File::findFiles, false, "*.tracktionedit"))
            if (!ProjectService::checkProjectFile (backup))
                ++broken;
        found << ", broken backups " << broken;
        complete = complete && broken == 0;
    }

    // Has to be counted before the project opens, as the line printed below compares it with the
    // count afterwards.
    const int before = countLeftovers (folder);
    ProjectService project (context);
    const bool opened = project.openProject (editFile).has_value();
    if (mode == "export") // the next export clears its folder first
        nq::core::removeLeftoverTemporaries (
            exportFileIn (folder).getParentDirectory().getFullPathName().toStdString());
    const int after = countLeftovers (folder);
    say (found + ", partial files left " + juce::String (before) + ", after reopening " + juce::String (after) +
         (opened ? "" : ", project does NOT open"));
    // The count before reopening is only reported. Two partial files before and none after pass;
    // one that is still there after reopening fails.
    return complete && opened && after == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Has to outlive the engine context and the project, which run and check create and destroy
    // inside this scope.
    juce::ScopedJuceInitialiser_GUI juce;
    nq::core::treatFileSizeLimitAsWriteError();
    if (argc == 3)
        return run (argv[1], juce::File (juce::String::fromUTF8 (argv[2])));
    if (argc == 4 && juce::String (argv[1]) == "check")
        return check (argv[2], juce::File (juce::String::fromUTF8 (argv[3])));
    std::cerr << "usage: nq_kill_loop_driver save|autosave|export <folder>\n"
                 "       nq_kill_loop_driver check save|autosave|export <folder>\n";
    // Differs from the 1 of a failed run or check, so a script can tell a wrong call from a bad
    // result.
    return 2;
}
