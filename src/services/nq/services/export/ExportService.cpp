/*
 * Turns the export options into render specifications and runs them one after the other on the
 * calling thread. Mixdown and stems share the path: check target, project folder, format and
 * range, fill a specification, validate it, plan a job and pass it to the render method. That
 * method runs the job in steps, so a stop request takes effect between two of them, and does its
 * work on transports and muted tracks through calls on the message thread. Errors come back as
 * results with a text for the user.
 */
#include "nq/services/export/ExportService.h"

#include "nq/core/AtomicWrite.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/render/RenderExtent.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/render/LAMEManager.h"
#include "nq/te/core/MessageThreadCall.h"
#include "nq/te/render/RenderTrackMuter.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/render/RenderStatus.h"

namespace nq::services
{
namespace
{
// WAV and any value outside the enum share the return after the switch, so an unknown format would
// quietly become WAV here; findFormat rejects such values first.
te::RenderFormat engineFormatFor (ExportFormat format)
{
    switch (format)
    {
        case ExportFormat::flac: return te::RenderFormat::flac;
        case ExportFormat::aiff: return te::RenderFormat::aiff;
        case ExportFormat::oggVorbis: return te::RenderFormat::ogg;
        case ExportFormat::mp3: return te::RenderFormat::mp3;
        case ExportFormat::wav: break;
    }
    return te::RenderFormat::wav;
}

// The bounds repeat the enum's first and last number. A new format needs the upper one raised, or
// it is reported as unavailable.
bool isKnown (ExportFormat f) { return (int)f >= 0 && (int)f <= 4; }

// Fills in what mixdown and stems have in common. The caller still has to set the destination or
// the tracks, and stems switch the master plug-ins off again.
te::RenderSpecification specificationFor (te::Edit& edit, const ExportOptions& options, te::TimeRange range)
{
    te::RenderSpecification spec;
    spec.range = range;
    spec.format = engineFormatFor (options.format);
    // With a rate of 0 the result depends on the audio device: the same options give a 48000 Hz
    // file on a device running at 48000 Hz.
    spec.sampleRate = options.sampleRate > 0 ? options.sampleRate : edit.engine.getDeviceManager().getSampleRate();
    spec.bitDepth = options.bitDepth;
    spec.quality = options.quality >= 0 ? options.quality : ExportService::getDefaultQuality (options.format);
    // At 24 bit the user's choice counts; at 32 bit, which is float, dither is off whatever was
    // chosen.
    spec.dither = options.dither && options.bitDepth <= 31;
    spec.renderTail = options.renderTail;
    // The modes exclude each other; 0 or an unknown number sets neither flag, and the level is
    // passed on regardless.
    spec.normalisePeak = options.normaliseMode == 1;
    spec.normaliseLoudness = options.normaliseMode == 2;
    spec.normaliseLevel = options.normaliseLevel;
    spec.numChannels = 2;
    spec.usePlugins = true;
    spec.useMasterPlugins = true;
    return spec;
}
} // namespace

// Null also when no project is open, since the formats are looked up through the edit's engine.
// isFormatAvailable therefore answers false for every format until a project is open.
juce::AudioFormat* ExportService::findFormat (ExportFormat format) const
{
    auto* edit = project.getEdit();
    if (edit == nullptr || !isKnown (format))
        return nullptr;
    return te::getRenderFormat (edit->engine, engineFormatFor (format));
}

// These are positions in the format's list of quality options, not bit rates. The lossless formats
// offer no choice and get 0.
int ExportService::getDefaultQuality (ExportFormat format)
{
    return format == ExportFormat::oggVorbis ? 6 : format == ExportFormat::mp3 ? 23 : 0;
}

juce::String ExportService::extensionFor (ExportFormat format)
{
    switch (format)
    {
        case ExportFormat::flac: return ".flac";
        case ExportFormat::aiff: return ".aiff";
        case ExportFormat::oggVorbis: return ".ogg";
        case ExportFormat::mp3: return ".mp3";
        case ExportFormat::wav: break;
    }
    return ".wav";
}

bool ExportService::isLossless (ExportFormat format)
{
    return format != ExportFormat::oggVorbis && format != ExportFormat::mp3;
}

std::vector<QualityChoice> ExportService::getQualityChoices (ExportFormat format) const
{
    std::vector<QualityChoice> choices;
    if (isLossless (format))
        return choices;
    auto* audioFormat = findFormat (format);
    if (audioFormat == nullptr)
        return choices;
    // The stored index is the position in the format's own list, which is what
    // ExportOptions::quality expects. Only the label is reworded and translated, for example "128
    // kbps" to "128 kbit/s", so filtering or sorting must keep the original index.
    auto options = audioFormat->getQualityOptions();
    for (int i = 0; i < options.size(); ++i)
    {
        auto label = options[i].replace ("Kb/s", "kbit/s").replace ("kbps", "kbit/s");
        label = label.replace ("VBR quality", TRANS ("VBR quality"))
                    .replace ("(best)", TRANS ("(best)"))
                    .replace ("(smallest)", TRANS ("(smallest)"));
        choices.push_back ({ label, i });
    }
    return choices;
}

core::Result<te::TimeRange> ExportService::rangeFor (te::Edit& edit, ExportRange range) const
{
    if (range == ExportRange::loopRange)
    {
        auto loop = edit.getTransport().getLoopRange();
        // An empty loop is refused here rather than rendered as a file without content.
        if (loop.getLength() <= 0.0)
            return serviceError (core::ErrorCode::invalidRequest, "No loop range is set.");
        return loop;
    }
    // what the song holds: a clip stretched far past its source adds only silence
    auto length = te::getAudibleLength (edit);
    // The negated comparison would also refuse a length that is not a number, which "length <=
    // 0.0" would let through.
    if (!(length > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "The project contains no clips yet.");
    return te::TimeRange (0.0, length);
}

// The first failing check gives the error, so a missing target is reported before an unavailable
// format or an empty range. The text for the missing target is passed in because a mixdown needs a
// file and stems need a folder.
core::Result<te::TimeRange> ExportService::checkedRange (te::Edit& edit, const ExportOptions& options,
                                                         const char* noTargetText) const
{
    if (options.file == juce::File())
        return serviceError (core::ErrorCode::invalidRequest, noTargetText);
    // Its clips' audio went with a folder moved away: the render would leave them out silently.
    if (auto folder = project.checkProjectFolder(); !folder)
        return std::unexpected (folder.error());
    if (!isFormatAvailable (options.format))
        return serviceError (core::ErrorCode::unsupportedContent,
                             "MP3 needs the LAME library (package libmp3lame0), which is not installed.");
    return rangeFor (edit, options.range);
}

// Blocks until the file is complete, the render fails or the calling thread is asked to stop. The
// order matters: transports stop before the render begins, side-chain sources are muted before the
// task is created, and the task is destroyed before they are unmuted.
core::Result<juce::File> ExportService::render (te::PlannedRenderJob job, const Progress& progress)
{
    auto report = [&progress] (float value)
    {
        if (progress)
            progress (value);
    };
    auto target = job.getDestinationFile();
    // the old file stays until the new one is complete: the renderer writes beside it
    target.getParentDirectory().createDirectory();
    // what an export killed before left there goes first: hidden renders of up to gigabytes
    core::removeLeftoverTemporaries (target.getParentDirectory().getFullPathName().toStdString());

    // Every wait on the message thread ends when this thread is asked to stop: a progress
    // window's cancel waits for the thread on the message thread.
    const auto stopped = te::stopWhenThisThreadExits();
    auto& edit = job.getEdit();
    te::callOnMessageThread ([&edit] { te::TransportControl::stopAllTransports (edit.engine, false, true); },
                             te::IfAbandoned::skip, stopped);
    // Lives until this function returns, so the edit counts as rendering during the whole job, on
    // the error paths too.
    te::ScopedRenderStatus rendering (edit, true);

    // Made by a call that is skipped when abandoned, released by one that runs even then,
    // after the making: the side-chain sources are unmuted either way.
    std::unique_ptr<te::ScopedTrackMuter> muter;
    auto releaseMuter = [&muter, &stopped]
    {
        if (muter == nullptr)
            return;
        // when it cannot be posted it is leaked rather than released off the message thread
        auto* held = muter.release();
        te::callOnMessageThread ([held] { delete held; }, te::IfAbandoned::runLater, stopped);
    };
    // Capturing locals by reference works here because an abandoned call is skipped: it cannot run
    // later against a stack frame that is gone.
    if (!job.tracksToMute.isEmpty())
        te::callOnMessageThread ([&] { muter = std::make_unique<te::ScopedTrackMuter> (edit, job.tracksToMute); },
                                 te::IfAbandoned::skip, stopped);

    auto task = te::render_utils::createRenderTask (job.parameters, job.description, nullptr, nullptr);
    if (task == nullptr)
    {
        // Each way out after the muting has to call this. Leaving it to the unique_ptr would
        // destroy the muter on the calling thread instead of the message thread.
        releaseMuter();
        return serviceError (core::ErrorCode::failed, "Could not create the render task.");
    }

    // Null when the caller is not a juce::Thread, for instance the message thread; the render then
    // cannot be cancelled and runs to its end.
    auto* thread = juce::Thread::getCurrentThread();
    bool cancelled = false;
    while (true)
    {
        if (thread != nullptr && thread->threadShouldExit())
        {
            cancelled = true;
            break;
        }
        // One call renders one step. Any answer but "needs running again" ends the loop, failure
        // included; which of them it was is read from the task below.
        if (task->runJob() != juce::ThreadPoolJob::jobNeedsRunningAgain)
            break;
        report (task->getCurrentTaskProgress());
    }
    // Both values have to be fetched before the reset below destroys the task.
    auto error = task->getErrorMessage();
    auto succeeded = task->hasSucceeded();
    // the task's destructor removes its unfinished file and hands its plug-ins back
    task.reset();
    releaseMuter();

    // Cancelling comes first, so a task stopped halfway is not reported as a failed export.
    if (cancelled)
        return serviceError (core::ErrorCode::cancelled, "Export cancelled.");
    // Sent before the outcome is judged: a progress of 1 means that the work has ended, not that
    // it succeeded.
    report (1.0f);
    if (error.isNotEmpty())
        return serviceError (core::ErrorCode::fileAccess, "Export failed: {error}", { { "error", error } });
    // The task's own word is not enough; the file must also be found at its final place.
    if (!succeeded || !target.existsAsFile())
        return serviceError (core::ErrorCode::fileAccess, "Export did not produce a file: {path}",
                             { { "path", target.getFullPathName() } });
    return target;
}

core::Result<juce::File> ExportService::exportMixdown (const ExportOptions& options, const Progress& progress)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    auto range = checkedRange (*edit, options, "No target file specified.");
    if (!range)
        return std::unexpected (range.error());

    auto spec = specificationFor (*edit, options, *range);
    // The extension always follows the format: "song.wav" exported as FLAC is written to
    // "song.flac". The returned file can therefore differ from the one in the options.
    spec.destinationFile = options.file.withFileExtension (extensionFor (options.format));
    spec.useMasterPlugins = true;
    // Runs after the destination is set, so that the complete specification is what gets
    // validated.
    if (auto valid = te::validateRenderSpecification (*edit, spec); !valid)
        return serviceError (core::ErrorCode::invalidRequest, "Export not possible: {error}",
                             { { "error", juce::String::fromUTF8 (valid.error().message.c_str()) } });
    auto job = te::createRenderJob (*edit, spec);
    if (job == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the render task.");
    return render (*job, progress);
}

// Plans the stems without rendering or creating a folder, so getExistingStemFiles can use it for a
// question before the export. Both get the same file names, as they share this one path.
core::Result<std::vector<te::RenderSpecification>>
ExportService::stemSpecifications (const ExportOptions& options, const std::vector<juce::String>& trackIds)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (trackIds.empty())
        return serviceError (core::ErrorCode::invalidRequest, "No tracks selected.");
    auto range = checkedRange (*edit, options, "No target folder specified.");
    if (!range)
        return std::unexpected (range.error());

    auto spec = specificationFor (*edit, options, *range);
    // The master effects belong to the sum of all tracks, so each stem is rendered without them.
    spec.useMasterPlugins = false;
    spec.includeTracksFeedingListed = true;
    for (auto& idText : trackIds)
    {
        auto id = te::EditItemID::fromVar (idText);
        // One unknown id fails the whole export instead of leaving out a stem unnoticed.
        if (te::findTrackForID (*edit, id) == nullptr)
            return serviceError (core::ErrorCode::notFound, "Track not found: {id}", { { "id", idText } });
        spec.tracks.add (id);
    }
    return te::createPerTrackSpecifications (*edit, spec, options.file);
}

juce::Array<juce::File> ExportService::getExistingStemFiles (const ExportOptions& options,
                                                             const std::vector<juce::String>& trackIds)
{
    juce::Array<juce::File> existing;
    // An error gives an empty list, the same as "nothing to replace"; exportStems makes the same
    // checks and reports it.
    if (auto stems = stemSpecifications (options, trackIds))
        for (const auto& stem : *stems)
            if (stem.destinationFile.existsAsFile())
                existing.add (stem.destinationFile);
    return existing;
}

// Renders the stems in order and stops at the first error. Stems finished by then stay on disk,
// but the caller gets the error and not their list.
core::Result<std::vector<juce::File>> ExportService::exportStems (const ExportOptions& options,
                                                                  const std::vector<juce::String>& trackIds,
                                                                  const Progress& progress)
{
    auto specifications = stemSpecifications (options, trackIds);
    if (!specifications)
        return std::unexpected (specifications.error());
    // Not null here: stemSpecifications has already failed if no project is open.
    auto* edit = project.getEdit();

    if (auto created = options.file.createDirectory(); created.failed())
        return serviceError (core::ErrorCode::fileAccess, "Could not create the folder: {error}",
                             { { "error", created.getErrorMessage() } });

    auto& stems = *specifications;
    std::vector<juce::File> written;
    auto n = (float)stems.size();
    for (size_t j = 0; j < stems.size(); ++j)
    {
        if (auto valid = te::validateRenderSpecification (*edit, stems[j]); !valid)
            return serviceError (core::ErrorCode::invalidRequest, "Stem not possible: {error}",
                                 { { "error", juce::String::fromUTF8 (valid.error().message.c_str()) } });
        auto job = te::createRenderJob (*edit, stems[j]);
        if (job == nullptr)
            return serviceError (core::ErrorCode::failed, "Could not create the render task.");
        auto file = render (*job,
                            [&progress, j, n] (float p)
                            {
                                // Maps one stem's progress to the whole export. With 4 stems, the
                                // second (j = 1) at half its length gives (0.5 + 1) / 4 = 0.375.
                                if (progress)
                                    progress ((p + (float)j) / n);
                            });
        if (!file)
            return std::unexpected (file.error());
        written.push_back (*file);
    }
    // The last stem has already brought the value to 1; this also covers an empty list of stems,
    // for which the loop never runs.
    if (progress)
        progress (1.0f);
    return written;
}
} // namespace nq::services
