#include "nq/te/render/Renderer.h"

#include "nq/te/render/RenderExtent.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/core/FloatWavHeader.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/core/MessageThreadCall.h"
#include "nq/te/playback/PlaybackPlanBuilder.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/dsp/analysis/LoudnessMeter.h"
#include "nq/files/FileWrite.h"

namespace nq::te
{
namespace
{
constexpr double stepMilliseconds = 50.0;
constexpr double tailSilenceSeconds = 0.5, maxTailSeconds = 10.0;
const float tailFloor = juce::Decibels::decibelsToGain (-90.0f);
// below this the integrated loudness is not measured (the gate's absolute floor)
constexpr float quietestMeasurableLufs = -70.0f;
constexpr float truePeakMargin = 0.02f;

PlanOptions optionsFor (const Renderer::Parameters& p)
{
    PlanOptions o;
    o.sampleRate = p.sampleRateForAudio;
    o.blockSize = p.blockSizeForAudio;
    o.usePlugins = p.usePlugins;
    o.useMasterPlugins = p.useMasterPlugins && p.freezeTrack.isInvalid();
    o.freezeTrack = p.freezeTrack;
    o.freezeChainLength = p.freezeChainLength;
    o.renderOffline = true;
    if (!p.tracksToDo.isZero())
    {
        auto all = getAllTracks (*p.edit);
        auto selected = std::make_shared<juce::Array<const Track*>>();
        for (int i = 0; i < all.size(); ++i)
            if (p.tracksToDo[i])
                selected->add (all[i]);
        o.trackFilter = [selected] (const AudioTrack& t) { return selected->contains (&t); };
    }
    if (!p.allowedClips.isEmpty())
    {
        auto allowed = std::make_shared<juce::Array<Clip*>> (p.allowedClips);
        o.clipFilter = [allowed] (const Clip& c) { return allowed->contains (const_cast<Clip*> (&c)); };
    }
    return o;
}
} // namespace

/** What the first pass of a normalising render learns about the mix. */
struct Renderer::RenderTask::Measure
{
    dsp::analysis::LoudnessMeter loudness;
    float samplePeak = 0.0f;

    void add (const juce::AudioBuffer<float>& b, int numSamples)
    {
        samplePeak = juce::jmax (samplePeak, b.getMagnitude (0, numSamples));
        loudness.process ({ b.getReadPointer (0), (size_t)numSamples }, { b.getReadPointer (1), (size_t)numSamples });
    }

    float gainFor (const Parameters& p) const
    {
        if (p.normalisePeak)
            return samplePeak > 0.0f ? juce::Decibels::decibelsToGain (p.normaliseLevel, -1000.0f) / samplePeak : 1.0f;
        auto integrated = loudness.getIntegratedLufs();
        if (!(integrated > quietestMeasurableLufs))
            return 1.0f; // silence, or too quiet to measure: leave it as it is
        auto toTarget = p.normaliseLevel - integrated;
        // a hair below the ceiling: other meters interpolate a little differently, and the
        // written format rounds each sample
        auto toCeiling = p.truePeakCeilingDb - truePeakMargin - loudness.getTruePeakDb();
        return juce::Decibels::decibelsToGain (juce::jmin (toTarget, toCeiling), -1000.0f);
    }
};

Renderer::RenderTask::RenderTask (const juce::String& jobName, const Parameters& p,
                                  std::atomic<float>* progressToUpdate)
    : ThreadPoolJobWithProgress (jobName), params (p), externalProgress (progressToUpdate)
{
    auto options = optionsFor (params);
    // skipped, never half done, when the thread is stopped before the message thread gets to it
    if (callOnMessageThread (
            [this, &options]
            {
                auto& edit = *params.edit;
                plan = buildPlaybackPlan (edit, edit.getPluginCache(), edit.getClipAudioCache(), options);
                streams = std::make_unique<ClipReadAhead::Client> (edit.engine.getClipReadAhead(), options.sampleRate);
                streams->setRegions (collectStreamRegions (*plan));
            },
            IfAbandoned::skip, stopWhenThisThreadExits()) != CallOutcome::ran)
        errorMessage = "The render could not be prepared.";
}

Renderer::RenderTask::~RenderTask()
{
    // the writer writes into the streams, the reader reads the measured file: both go first
    writer.reset();
    measured.reset();
    output.reset(); // an uncommitted stream removes its file
    measuring.reset();
    streams.reset();
    if (plan != nullptr)
    {
        auto* p = plan.release();
        auto* edit = params.edit;
        // the plan holds the edit's plug-ins: let them go where they were made, with the
        // converted sources only it played, also after this thread has stopped waiting
        const auto outcome = callOnMessageThread (
            [p, edit]
            {
                for (auto* plugin : p->heldPlugins)
                    plugin->setRenderingOffline (false);
                delete p;
                edit->getClipAudioCache().purgeUnused();
            },
            IfAbandoned::runLater, stopWhenThisThreadExits());
        if (outcome == CallOutcome::notPosted)
            delete p;
    }
}

void Renderer::RenderTask::fail (const juce::String& message)
{
    errorMessage = message;
    writer.reset();
    measured.reset();
    output.reset();
    measuring.reset();
    finished = true;
}

void Renderer::RenderTask::failWriting()
{
    // The file the user asked for, and why: a full disk or the file-size limit, not a temporary's name.
    const auto message = "Could not write the file: " + params.destFile.getFullPathName();
    for (const auto* stream : { measuring.get(), output.get() })
        if (stream != nullptr && !stream->result())
        {
            fail (files::withReason (message, stream->result().error()));
            return;
        }
    fail (message);
}

void Renderer::RenderTask::setProgress (float value)
{
    progress.store (value);
    if (externalProgress != nullptr)
        externalProgress->store (value);
}

bool Renderer::RenderTask::openWriter (files::AtomicFileStream& file, juce::AudioFormat& format, int bitDepth)
{
    if (!file.result())
    {
        failWriting();
        return false;
    }
    auto stream = file.lend();
    auto options = format.getQualityOptions();
    writer.reset (format.createWriterFor (stream.get(), params.sampleRateForAudio, 2, bitDepth, {},
                                          juce::jlimit (0, juce::jmax (0, options.size() - 1), params.quality)));
    if (writer == nullptr)
    {
        fail ("The format cannot write " + juce::String (bitDepth) + " bit at " +
              juce::String (params.sampleRateForAudio) + " Hz.");
        return false;
    }
    stream.release(); // the writer owns it now
    return true;
}

bool Renderer::RenderTask::prepare()
{
    started = true;
    if (plan == nullptr)
    {
        fail (errorMessage.isNotEmpty() ? errorMessage : juce::String ("The render could not be prepared."));
        return false;
    }
    auto rate = params.sampleRateForAudio;
    position = (juce::int64)std::llround (params.time.getStart() * rate);
    endSample = (juce::int64)std::llround (params.time.getEnd() * rate);
    tailLimit = endSample + (params.renderTail ? (juce::int64) (maxTailSeconds * rate) : 0);
    block.setSize (2, plan->maxBlockSize);

    params.destFile.getParentDirectory().createDirectory();
    // Refused before the first block, not when the disk is full: the tail counts in full, and a
    // normalised render writes a 32-bit measuring file beside its result.
    const auto frames = std::max<juce::int64> (0, tailLimit - position);
    const bool compressed = params.audioFormat != nullptr && params.audioFormat->isCompressed();
    auto bytes = frames * 2 * std::max (1, params.bitDepth / 8) / (compressed ? 2 : 1);
    if (normalising())
        bytes += frames * 2 * 4;
    if (auto space = checkRenderFitsOnDisk (bytes, params.destFile.getParentDirectory().getBytesFreeOnVolume(),
                                            params.destFile.getParentDirectory());
        !space)
    {
        fail (juce::String::fromUTF8 (space.error().message.c_str()));
        return false;
    }
    // Hidden, beside the destination, so that the move into place stays on one file system; named so
    // that a render cut short by a kill is recognised and removed later.
    output = std::make_unique<files::AtomicFileStream> (params.destFile);
    if (!normalising())
        return openWriter (*output, *params.audioFormat, params.bitDepth);

    measure = std::make_unique<Measure>();
    measure->loudness.prepare (rate);
    // never committed: read back for the second pass, removed with its stream
    measuring = std::make_unique<files::AtomicFileStream> (
        params.destFile.getSiblingFile (params.destFile.getFileNameWithoutExtension() + "-measuring.wav"));
    juce::WavAudioFormat wav;
    return openWriter (*measuring, wav, 32);
}

bool Renderer::RenderTask::writeBlock (int numSamples)
{
    if (params.ditheringEnabled && params.bitDepth < 32 && writer.get() != nullptr &&
        !(measure != nullptr && measured == nullptr))
    {
        // TPDF: the sum of two uniform values of one step each
        auto step = 1.0f / (float)(1 << (params.bitDepth - 1));
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* d = block.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                d[i] += (random.nextFloat() - random.nextFloat()) * step;
        }
    }
    return writer->writeFromAudioSampleBuffer (block, 0, numSamples);
}

bool Renderer::RenderTask::finish()
{
    finished = true;
    // Finishes the file: the header's last write fails on a full disk too, and the stream keeps
    // that where not every format's own flush reports it.
    writer.reset();
    measured.reset();
    measuring.reset();
    output->flush();
    if (!output->result())
    {
        failWriting();
        return false;
    }
    const auto written = output->getTemporaryFile();
    if (written.getSize() <= 0)
    {
        fail ("The encoder wrote no data.");
        return false;
    }
    if (!completeFloatWavHeader (written))
    {
        fail ("Could not write the file: " + params.destFile.getFullPathName());
        return false;
    }
    if (!output->commit())
    {
        failWriting();
        return false;
    }
    output.reset();
    return true;
}

bool Renderer::RenderTask::startCopy()
{
    writer.reset(); // completes the measured file
    measuring->flush();
    if (!measuring->result())
    {
        failWriting();
        return false;
    }
    normaliseGain = measure->gainFor (params);
    juce::WavAudioFormat wav;
    const auto measuredFile = measuring->getTemporaryFile();
    measured.reset (wav.createReaderFor (measuredFile.createInputStream().release(), true));
    if (measured == nullptr)
    {
        fail ("Could not read the file: " + measuredFile.getFullPathName());
        return false;
    }
    copyPosition = 0;
    return openWriter (*output, *params.audioFormat, params.bitDepth);
}

juce::ThreadPoolJob::JobStatus Renderer::RenderTask::copyStep()
{
    auto startTime = juce::Time::getMillisecondCounterHiRes();
    auto total = measured->lengthInSamples;
    while (juce::Time::getMillisecondCounterHiRes() - startTime < stepMilliseconds)
    {
        if (shouldExit())
        {
            fail ("The render was stopped.");
            return jobHasFinished;
        }
        auto n = (int)juce::jmin<juce::int64> (block.getNumSamples(), total - copyPosition);
        if (n <= 0)
        {
            if (finish())
                setProgress (1.0f);
            return jobHasFinished;
        }
        measured->read (&block, 0, n, copyPosition, true, true);
        block.applyGain (0, n, normaliseGain);
        if (!writeBlock (n))
        {
            failWriting();
            return jobHasFinished;
        }
        copyPosition += n;
    }
    setProgress (0.5f + 0.49f * (float)copyPosition / (float)juce::jmax<juce::int64> (1, total));
    return jobNeedsRunningAgain;
}

juce::ThreadPoolJob::JobStatus Renderer::RenderTask::renderStep()
{
    auto startTime = juce::Time::getMillisecondCounterHiRes();
    auto rangeLength = (double)juce::jmax<juce::int64> (
        1, endSample - (juce::int64)std::llround (params.time.getStart() * params.sampleRateForAudio));
    auto tailSamples = (juce::int64) (tailSilenceSeconds * params.sampleRateForAudio);

    while (juce::Time::getMillisecondCounterHiRes() - startTime < stepMilliseconds)
    {
        if (shouldExit())
        {
            fail ("The render was stopped.");
            return jobHasFinished;
        }
        auto inRange = position < endSample;
        auto limit = inRange ? endSample : tailLimit;
        auto n = (int)juce::jmin<juce::int64> (plan->maxBlockSize, limit - position);
        if (n <= 0 || (!inRange && quietSamples >= tailSamples))
        {
            if (measure != nullptr)
            {
                // second pass: the rest of the work is the copy with the gain
                if (startCopy())
                {
                    setProgress (0.5f);
                    return jobNeedsRunningAgain;
                }
                return jobHasFinished;
            }
            if (finish())
                setProgress (1.0f);
            return jobHasFinished;
        }

        block.clear();
        streams->prepareBlock (position, n);
        {
            ClipReadAhead::Client::BlockScope streamedBlock (*streams);
            plan->process (block, 0, n, position, true, position != 0);
        }
        if (!inRange)
            quietSamples = block.getMagnitude (0, n) < tailFloor ? quietSamples + n : 0;
        if (measure != nullptr)
            measure->add (block, n);
        if (!writeBlock (n))
        {
            failWriting();
            return jobHasFinished;
        }
        position += n;
    }

    auto done =
        (float)juce::jlimit (0.0, 0.99, 1.0 - (double)juce::jmax<juce::int64> (0, endSample - position) / rangeLength);
    setProgress (measure != nullptr ? done * 0.5f : done);
    return jobNeedsRunningAgain;
}

juce::ThreadPoolJob::JobStatus Renderer::RenderTask::runJob()
{
    if (finished)
        return jobHasFinished;
    if (!started && !prepare())
        return jobHasFinished;
    return measured != nullptr ? copyStep() : renderStep();
}

std::unique_ptr<Renderer::RenderTask> render_utils::createRenderTask (const Renderer::Parameters& params,
                                                                      const juce::String& description,
                                                                      std::atomic<float>* progressToUpdate, void*)
{
    if (params.edit == nullptr || params.audioFormat == nullptr || params.destFile == juce::File() ||
        params.time.isEmpty() || !(params.sampleRateForAudio > 0.0) || params.blockSizeForAudio <= 0)
        return {};
    return std::make_unique<Renderer::RenderTask> (description, params, progressToUpdate);
}
} // namespace nq::te
