/*
 * Times baking track by track on a throwaway copy of a project and prints one table row per track.
 * The arguments are checked first, then the project's folder is copied and the copy opened; a
 * failure in any of these steps prints a line and gives false. The loop then bakes one track after
 * another, and the length of the rendered file is what the baking time is compared with.
 */
#include "nq/app/BakeBenchmark.h"

#include "nq/app/HeadlessOutput.h"

#include "nq/core/FolderCopy.h"
#include "nq/services/mixing/BakeService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/TrackFreeze.h"

namespace nq::app
{
namespace
{
double renderedSeconds (const juce::File& freezeFile)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; passing true has the stream deleted too when it
    // cannot be read as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (freezeFile.createInputStream().release(), true));
    // 441000 samples at 44100 Hz give 10.0 s. An unreadable file gives 0, for which the caller
    // prints a ratio of 0.00 instead of dividing by it.
    return reader != nullptr && reader->sampleRate > 0.0 ? (double)reader->lengthInSamples / reader->sampleRate : 0.0;
}
} // namespace

bool runBakeBenchmark (services::ProjectService& project, services::BakeService& bakes,
                       const juce::StringArray& arguments)
{
    const int index = arguments.indexOf ("--bench-bake");
    if (index < 0 || index + 1 >= arguments.size())
    {
        printLine ("Aufruf: --bench-bake <Projekt.tracktionedit> [Spurname]");
        return false;
    }

    const auto projectFile = fileFromArgument (arguments[index + 1]);
    const auto filter = index + 2 < arguments.size() ? arguments[index + 2].unquoted() : juce::String();
    // Picks a name not yet taken, so the copy never mixes with the remains of an earlier run.
    const auto copyFolder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-bench-bake", {}, false);

    if (!projectFile.existsAsFile())
    {
        printLine ("Projekt nicht kopiert: " + projectFile.getFullPathName());
        return false;
    }
    // The whole parent folder is copied, not just the project file, so files beside it are there
    // for the copy too.
    if (auto copied = core::copyFolderWithoutLinks (projectFile.getParentDirectory().getFullPathName().toStdString(),
                                                    copyFolder.getFullPathName().toStdString());
        !copied)
    {
        juce::Logger::writeToLog (juce::String::fromUTF8 (copied.error().message.c_str()));
        printLine ("Projekt nicht kopiert: " + projectFile.getFullPathName());
        return false;
    }

    if (auto opened = project.openProject (copyFolder.getChildFile (projectFile.getFileName())); !opened)
    {
        printLine (juce::String::fromUTF8 ("Projekt nicht geöffnet: ") +
                   juce::String::fromUTF8 (opened.error().message.c_str()));
        copyFolder.deleteRecursively();
        return false;
    }

    printLine ("Projekt: " + projectFile.getFullPathName() + " (Kopie in " + copyFolder.getFullPathName() + ")");
    printLine (juce::String::fromUTF8 ("Spur | Länge (s) | Bake (s) | Bake/Länge"));

    for (auto* track : te::getAudioTracks (*project.getEdit()))
    {
        // Part of a name is enough and case does not matter: "bass" also picks "Sub Bass". Without
        // a filter no track is left out here.
        if (filter.isNotEmpty() && !track->getName().containsIgnoreCase (filter))
            continue;
        if (!bakes.getBakeState (*track).canBake)
            continue;

        const double started = juce::Time::getMillisecondCounterHiRes();
        const auto baked = bakes.bakeInserts (*track, -1);
        const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        // the bake renders the whole edit and its tail, not the track's own extent (a group has
        // none): the ratio is taken on what was rendered
        const double length = baked ? renderedSeconds (te::getFreezeFileForTrack (*track)) : track->getLength();

        auto line = track->getName() + " | " + juce::String (length, 1) + " | ";
        // 5 s of baking for 200 s of rendered audio prints 0.03. A failed bake shows the track's
        // own length and the error, and the loop goes on; the result stays true.
        if (baked)
            line << juce::String (seconds, 1) << " | " << juce::String (length > 0.0 ? seconds / length : 0.0, 2);
        else
            line << "nicht gebacken: " << juce::String::fromUTF8 (baked.error().message.c_str());
        printLine (line);
    }

    // Closed before the folder goes, because the open project lives in it.
    project.closeProject();
    copyFolder.deleteRecursively();
    return true;
}
} // namespace nq::app
