#include "nq/services/DiagnosticsService.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"
#include "nq/engine/EngineContext.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/TrackUtilities.h"

#include <algorithm>
#include <cmath>

namespace nq::services
{
namespace
{
juce::Array<juce::File> newestFiles (const juce::File& folder, int count)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes);
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() > b.getLastModificationTime(); });
    if (files.size() > count)
        files.removeRange (count, files.size() - count);
    return files;
}
} // namespace

DiagnosticsService::DiagnosticsService (engine::EngineContext& context, ProjectService& projectService,
                                        DiagnosticsFolders reportFolders)
    : engineContext (context), project (projectService), folders (std::move (reportFolders))
{
}

juce::String DiagnosticsService::describeSystem (const juce::String& versionText) const
{
    juce::StringArray lines;
    lines.add ("Tolvane " + versionText);
    lines.add ("Erstellt: " + juce::Time::getCurrentTime().toISO8601 (true));
    lines.add (juce::SystemStats::getJUCEVersion());
    lines.add ({});
    lines.add ("Betriebssystem: " + juce::SystemStats::getOperatingSystemName());
    lines.add ("CPU: " + juce::SystemStats::getCpuModel() + ", " + juce::String (juce::SystemStats::getNumCpus()) +
               " Kerne");
    lines.add ("RAM: " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB");
    lines.add ({});

    auto& devices = engineContext.getAudioDeviceManager();
    if (auto* device = devices.getCurrentAudioDevice())
    {
        lines.add (juce::String::fromUTF8 ("Audiogerät: ") + device->getName() + " (" +
                   devices.getCurrentAudioDeviceType() + ")");
        lines.add ("Samplerate: " + juce::String (device->getCurrentSampleRate()) + " Hz, Puffer " +
                   juce::String (device->getCurrentBufferSizeSamples()) + " Samples");
        lines.add ("Latenz: Eingang " + juce::String (device->getInputLatencyInSamples()) + ", Ausgang " +
                   juce::String (device->getOutputLatencyInSamples()) + " Samples");
        lines.add (juce::String::fromUTF8 ("Aktive Kanäle: ") +
                   juce::String (device->getActiveInputChannels().countNumberOfSetBits()) + " ein, " +
                   juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " aus");
        lines.add ("DSP-Last: " + juce::String (juce::roundToInt (devices.getCpuUsage() * 100.0)) + " %");
    }
    else
    {
        lines.add (juce::String::fromUTF8 ("Audiogerät: keins aktiv"));
    }

    lines.add ("Bekannte Plugins: " +
               juce::String (engineContext.getEngine().getPluginManager().knownPluginList.getNumTypes()));
    lines.add ({});

    if (const auto* edit = project.getEdit())
    {
        lines.add ("Projekt: " + project.getEditFile().getFullPathName());
        lines.add ("Spuren: " + juce::String (te::getAllTracks (*edit).size()));
        lines.add (juce::String::fromUTF8 ("Ungespeicherte Änderungen: ") + (project.isModified() ? "ja" : "nein"));
    }
    else
    {
        lines.add (juce::String::fromUTF8 ("Projekt: keins geöffnet"));
    }

    return lines.joinIntoString ("\n") + "\n";
}

core::Result<void> DiagnosticsService::exportReport (const juce::File& target, const juce::String& versionText) const
{
    juce::ZipFile::Builder zip;
    const auto systemText = describeSystem (versionText).toStdString();
    zip.addEntry (new juce::MemoryInputStream (systemText.data(), systemText.size(), true), 9, "System.txt",
                  juce::Time::getCurrentTime());

    const std::pair<const juce::File*, const char*> sources[] { { &folders.logs, "Logs" },
                                                                { &folders.hangs, "Haenger" },
                                                                { &folders.crashes, "Absturz" } };
    for (const auto& [folder, prefix] : sources)
        for (const auto& file : newestFiles (*folder, filesPerFolder))
            zip.addFile (file, 9, juce::String (prefix) + "/" + file.getFileName());

    const auto path = target.getFullPathName();
    files::AtomicFileStream out (target);
    const bool zipped = zip.writeToStream (out, nullptr);
    out.flush();
    if (!out.result())
        return serviceError (core::ErrorCode::fileAccess, "Could not write the diagnostics report: {path}",
                             { { "path", path } }, out.result().error());
    if (!zipped) // the disk took every byte, but a log could not be read: the half report is not kept
        return serviceError (core::ErrorCode::fileAccess, "Could not write the diagnostics report: {path}",
                             { { "path", path } });
    if (auto committed = out.commit(); !committed)
        return serviceError (core::ErrorCode::fileAccess, "Could not save the diagnostics report: {path}",
                             { { "path", path } }, committed.error());
    return {};
}
} // namespace nq::services
