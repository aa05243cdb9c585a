#pragma once

#include "nq/te/playback/ClipReadAhead.h"
#include "nq/te/core/ThreadPoolJobWithProgress.h"
#include "nq/te/model/EditItemID.h"
#include "nq/te/core/TimeRange.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace nq::files
{
class AtomicFileStream;
}

namespace nq::te
{
class Edit;
class Clip;
class PlaybackPlan;

/** Renders part of an edit into an audio file, offline and faster than real time. */
class Renderer
{
public:
    struct Parameters
    {
        Parameters() = default;
        explicit Parameters (Edit& e) : edit (&e) {}

        Edit* edit = nullptr;
        juce::File destFile;
        juce::AudioFormat* audioFormat = nullptr;
        /** 16, 24 or 32 (32 writes floating point where the format can). */
        int bitDepth = 24;
        double sampleRateForAudio = 44100.0;
        int blockSizeForAudio = 512;
        TimeRange time;
        /** Tracks heard, by their index among all tracks (getAllTracks); none set = all. */
        juce::BigInteger tracksToDo;
        /** When not empty, only these clips play. */
        juce::Array<Clip*> allowedClips;
        /** Off: every track's plug-in list is bypassed, fader included. */
        bool usePlugins = true;
        bool useMasterPlugins = true;
        /** TPDF dither below 32 bit. */
        bool ditheringEnabled = false;
        int quality = 0;
        /** Renders past the range's end until 0.5 s stay below -90 dBFS, 10 s at most. */
        bool renderTail = false;
        /** Peak: the loudest sample goes to normaliseLevel dBFS. Loudness: the integrated
            loudness (BS.1770) goes to normaliseLevel LUFS, unless that would put the true
            peak above truePeakCeilingDb; then the peak sits at the ceiling. Both render the
            mix once to measure it, then write it with the gain. */
        bool normalisePeak = false, normaliseLoudness = false;
        float normaliseLevel = 0.0f;
        float truePeakCeilingDb = -1.0f;
        /** Freeze: renders only this track (with what plays into it) as it sounds at the
            freeze point, which comes after this many entries of its plug-in list. */
        EditItemID freezeTrack;
        int freezeChainLength = 0;
    };

    /** The job that renders: each runJob step renders about 50 ms of work; a stop
        request ends it between two steps. The file is written beside the destination
        under a temporary name and moved into place only when the render succeeded, so
        a failed or stopped render leaves an older file as it was. */
    class RenderTask : public ThreadPoolJobWithProgress
    {
    public:
        /** Builds the render graph on the message thread (posting to it and waiting
            when called from another thread). */
        RenderTask (const juce::String& jobName, const Parameters&, std::atomic<float>* progressToUpdate);
        ~RenderTask() override;

        JobStatus runJob() override;
        float getCurrentTaskProgress() override { return progress.load(); }

        /** Empty after a successful render. */
        const juce::String& getErrorMessage() const noexcept { return errorMessage; }
        /** True once the file is in place. */
        bool hasSucceeded() const noexcept { return finished && errorMessage.isEmpty(); }

    private:
        Parameters params;
        std::atomic<float>* externalProgress = nullptr;
        std::atomic<float> progress { 0.0f };
        juce::String errorMessage;

        std::unique_ptr<PlaybackPlan> plan;
        /** Loads the streamed clips each block reads before it runs. */
        std::unique_ptr<ClipReadAhead::Client> streams;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        /** The result and, when normalising, the measured first pass: each written beside the
            destination under a hidden name and moved into place only when complete. */
        std::unique_ptr<files::AtomicFileStream> output, measuring;
        juce::AudioBuffer<float> block;
        juce::int64 position = 0, endSample = 0, tailLimit = 0, quietSamples = 0;
        bool started = false, finished = false;
        juce::Random random { 0x5eed };

        // normalising: the first pass renders to `measuring` and measures, the second copies with the gain
        struct Measure;
        std::unique_ptr<Measure> measure;
        std::unique_ptr<juce::AudioFormatReader> measured;
        juce::int64 copyPosition = 0;
        float normaliseGain = 1.0f;

        bool normalising() const noexcept { return params.normalisePeak || params.normaliseLoudness; }
        bool prepare();
        bool openWriter (files::AtomicFileStream&, juce::AudioFormat&, int bitDepth);
        void failWriting();
        bool writeBlock (int numSamples);
        JobStatus renderStep();
        JobStatus copyStep();
        bool startCopy();
        void setProgress (float);
        void fail (const juce::String& message);
        bool finish();
    };
};

namespace render_utils
{
/** A render task for the parameters, or null when they cannot make one
    (no edit, no format, no destination, an empty range). */
std::unique_ptr<Renderer::RenderTask> createRenderTask (const Renderer::Parameters&, const juce::String& description,
                                                        std::atomic<float>* progressToUpdate,
                                                        void* incomingDataReceiver);
} // namespace render_utils
} // namespace nq::te
