#pragma once

#include "nq/core/Error.h"

#include "nq/te/render/RenderSpecification.h"
#include "nq/te/core/TimeRange.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>
#include <vector>

namespace nq::services
{
class ProjectService;

/** The file formats of an export; the numbers are also the export dialog's order. */
enum class ExportFormat : int
{
    wav = 0,
    flac = 1,
    aiff = 2,
    oggVorbis = 3,
    mp3 = 4
};

/** What an export covers. */
enum class ExportRange : int
{
    wholeProject = 0,
    loopRange = 1
};

struct ExportOptions
{
    /** Mixdown: the target file (its extension becomes the format's); stems: the target folder. */
    juce::File file;
    ExportFormat format = ExportFormat::wav;
    ExportRange range = ExportRange::wholeProject;
    /** 16, 24 or 32 (32 = float). */
    int bitDepth = 24;
    /** Hz; 0 or less = the device's current rate. */
    double sampleRate = 0;
    /** Only honoured below 32 bit. */
    bool dither = false;
    /** Index into the format's quality choices; negative = the format's default. */
    int quality = -1;
    /** Effects ring out past the range's end until silence, 10 s at most. */
    bool renderTail = true;
    /** 0 off, 1 peak, 2 loudness. */
    int normaliseMode = 0;
    /** dBFS for peak, LUFS for loudness. */
    float normaliseLevel = 0;
};

struct QualityChoice
{
    juce::String label;
    int index = 0;
};

/** Renders the open project into audio files (a mixdown or stems) and writes its MIDI
    content as a standard MIDI file. The export operations block and are meant for a
    worker thread (they may also run on the message thread); a stop request of the
    calling thread ends an export between two render steps and ends its waits on the
    message thread, so that a thread waiting for it there is not kept waiting: what was
    posted then still runs later and gives back what it took (muted side-chain sources). */
class ExportService
{
public:
    using Progress = std::function<void (float)>;

    explicit ExportService (ProjectService& projectToUse) : project (projectToUse) {}

    ExportService (const ExportService&) = delete;
    ExportService& operator= (const ExportService&) = delete;

    juce::AudioFormat* findFormat (ExportFormat) const;
    bool isFormatAvailable (ExportFormat f) const { return findFormat (f) != nullptr; }
    static int getDefaultQuality (ExportFormat);
    static juce::String extensionFor (ExportFormat);
    static bool isLossless (ExportFormat);
    std::vector<QualityChoice> getQualityChoices (ExportFormat) const;
    core::Result<te::TimeRange> rangeFor (te::Edit&, ExportRange) const;

    core::Result<juce::File> exportMixdown (const ExportOptions&, const Progress&);
    /** The files of a stem export with these options that exist already (to ask before replacing them). */
    juce::Array<juce::File> getExistingStemFiles (const ExportOptions&, const std::vector<juce::String>& trackIds);
    core::Result<std::vector<juce::File>> exportStems (const ExportOptions&, const std::vector<juce::String>& trackIds,
                                                       const Progress&);
    /** Message thread. */
    core::Result<juce::File> exportMidi (const juce::File& target);
    /** Any thread (an export's worker): exportMidi run on the message thread and waited for,
        directly when already there. Nothing when it never ran: it could not be posted, or the
        calling thread was asked to stop before the message thread began it (then it never runs). */
    std::optional<core::Result<juce::File>> exportMidiOnMessageThread (const juce::File& target);

    /** Runs a planned job on this thread. The file is written beside its target and moved
        into place only when complete, so an earlier file of that name survives a failed or
        stopped render. */
    core::Result<juce::File> render (te::PlannedRenderJob, const Progress&);

private:
    /** The export's range after the checks both exports share: a target, an available format. */
    core::Result<te::TimeRange> checkedRange (te::Edit&, const ExportOptions&, const char* noTargetText) const;
    /** One render a selected track, each into its file in the options' folder. */
    core::Result<std::vector<te::RenderSpecification>> stemSpecifications (const ExportOptions&,
                                                                           const std::vector<juce::String>& trackIds);

    ProjectService& project;
};
} // namespace nq::services
