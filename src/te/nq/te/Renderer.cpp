/*
 * Renders a time range of an edit to an audio file as a thread-pool job. createRenderTask checks
 * the request, the task's constructor has the playback plan built on the message thread, and the
 * first runJob opens a temporary file through prepare. Each runJob call works for about 50 ms and
 * asks to be run again, with its position, quiet count and writer kept in members. finish closes
 * the file and moves it to the destination; fail deletes it and keeps the message. Both set
 * finished, which ends the job.
 */
#include "Renderer.h"

#include "AudioTrack.h"
#include "Edit.h"
#include "PlaybackPlanBuilder.h"
#include "PluginCache.h"
#include "TrackUtilities.h"

#include <future>

namespace nq::te
{
namespace
{
constexpr double stepMilliseconds = 50.0;
constexpr double tailSilenceSeconds = 0.5, maxTailSeconds = 10.0;
const float tailFloor = juce::Decibels::decibelsToGain (-90.0f);

/** Runs fn on the message thread and waits for it; false when it could not be posted. */
bool callOnMessageThread (std::function<void()> fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // On the message thread itself, waiting for a posted call would never end, so fn runs
    // directly. It also does when no message manager exists to post to.
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        fn();
        return true;
    }
    // Shared by caller and callback: the promise must outlive set_value even if the waiting thread
    // wakes and returns first.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!juce::MessageManager::callAsync ([fn = std::move (fn), done]
                                          {
                                               fn();
                                               done->set_value(); }))
        return false;
    future.wait();
    return true;
}

PlanOptions optionsFor (const Renderer::Parameters& p)
{
    PlanOptions o;
    o.sampleRate = p.sampleRateForAudio;
    o.blockSize = p.blockSizeForAudio;
    o.usePlugins = p.usePlugins;
    o.useMasterPlugins = p.useMasterPlugins;
    // Bit i stands for entry i of getAllTracks, so bits 0 and 2 select the first and third tracks.
    // With no bit set there is no filter. The selection sits behind a shared pointer because the
    // filter outlives this function.
    if (!p.tracksToDo.isZero())
    {
        auto all = getAllTracks (*p.edit);
        auto selected = std::make_shared<juce::Array<const Track*>>();
        for (int i = 0; i < all.size(); ++i)
            if (p.tracksToDo[i])
                selected->add (all[i]);
        o.trackFilter = [selected] (const AudioTrack& t)
        { return selected->contains (&t); };
    }
    if (!p.allowedClips.isEmpty())
    {
        auto allowed = std::make_shared<juce::Array<Clip*>> (p.allowedClips);
        o.clipFilter = [allowed] (const Clip& c)
        { return allowed->contains (const_cast<Clip*> (&c)); };
    }
    return o;
}
} // namespace

Renderer::RenderTask::RenderTask (const juce::String& jobName, const Parameters& p, std::atomic<float>* progressToUpdate)
    : ThreadPoolJobWithProgress (jobName), params (p), externalProgress (progressToUpdate)
{
    auto options = optionsFor (params);
    // The constructor blocks until the plan is built, which is what lets the lambda capture the
    // local options by reference. A failure only leaves a message here; prepare reports it when
    // the job runs.
    if (!callOnMessageThread ([this, &options]
                              {
                                   auto& edit = *params.edit;
                                   plan = buildPlaybackPlan (edit, edit.getPluginCache(), edit.getClipAudioCache(), options); }))
        errorMessage = "The render could not be prepared.";
}

Renderer::RenderTask::~RenderTask()
{
    // Destroying the writer closes the file, so this comes before the deletion.
    writer.reset();
    if (tempFile != juce::File())
        tempFile.deleteFile();
    if (plan != nullptr)
    {
        // the plan holds the edit's plug-ins: let them go where they were made
        auto* p = plan.release();
        if (!callOnMessageThread ([p]
                                  { delete p; }))
            delete p;
    }
}

void Renderer::RenderTask::fail (const juce::String& message)
{
    errorMessage = message;
    writer.reset();
    tempFile.deleteFile();
    tempFile = juce::File();
    finished = true;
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
    // A range from 1 s to 3 s at 48000 Hz gives position 48000 and endSample 144000; with a tail,
    // tailLimit is 480000 samples later, at 624000.
    position = (juce::int64)std::llround (params.time.getStart() * rate);
    endSample = (juce::int64)std::llround (params.time.getEnd() * rate);
    tailLimit = endSample + (params.renderTail ? (juce::int64) (maxTailSeconds * rate) : 0);
    block.setSize (2, plan->maxBlockSize);

    params.destFile.getParentDirectory().createDirectory();
    // hidden, beside the destination, so that the move into place stays on one file system
    tempFile = params.destFile.getSiblingFile ("." + params.destFile.getFileNameWithoutExtension() + "-rendering" + params.destFile.getFileExtension())
                   .getNonexistentSibling (false);
    auto stream = std::make_unique<juce::FileOutputStream> (tempFile);
    if (!stream->openedOk())
    {
        fail ("Could not write the file: " + tempFile.getFullPathName());
        return false;
    }
    auto options = params.audioFormat->getQualityOptions();
    // The quality is an index into the format's options, clamped to the last one; a format without
    // options gets 0.
    writer.reset (params.audioFormat->createWriterFor (stream.get(), rate, 2, params.bitDepth, {},
                                                       juce::jlimit (0, juce::jmax (0, options.size() - 1), params.quality)));
    if (writer == nullptr)
    {
        fail ("The format cannot write " + juce::String (params.bitDepth) + " bit at " + juce::String (rate) + " Hz.");
        return false;
    }
    // createWriterFor takes over the stream only when it succeeds, so until this point the
    // unique_ptr still has to delete it on failure.
    stream.release(); // the writer owns it now
    return true;
}

bool Renderer::RenderTask::writeBlock (int numSamples)
{
    if (params.ditheringEnabled && params.bitDepth < 32)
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
    // The move must wait until the writer is destroyed, since that completes and closes the file.
    writer.reset(); // finishes the file (not every format's flush reports success)
    if (!tempFile.moveFileTo (params.destFile))
    {
        fail ("Could not write the file: " + params.destFile.getFullPathName());
        return false;
    }
    tempFile = juce::File();
    return true;
}

juce::ThreadPoolJob::JobStatus Renderer::RenderTask::runJob()
{
    if (finished)
        return jobHasFinished;
    if (!started && !prepare())
        return jobHasFinished;

    auto startTime = juce::Time::getMillisecondCounterHiRes();
    // At least 1, because the progress below divides by it.
    auto rangeLength = (double)juce::jmax<juce::int64> (1, endSample - (juce::int64)std::llround (params.time.getStart() * params.sampleRateForAudio));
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
        // Blocks are cut at endSample, so range and tail never share one: with 1000 samples left
        // and blocks of 512, the next two are 512 and 488.
        auto n = (int)juce::jmin<juce::int64> (plan->maxBlockSize, limit - position);
        if (n <= 0 || (!inRange && quietSamples >= tailSamples))
        {
            finish();
            progress.store (1.0f);
            if (externalProgress != nullptr)
                externalProgress->store (1.0f);
            return jobHasFinished;
        }

        block.clear();
        plan->process (block, 0, n, position, true, position != 0);
        // One block at or above the floor starts the count again. At 48000 Hz the tail ends after
        // 24000 quiet samples in a row, which takes 47 blocks of 512, or at tailLimit if that
        // comes first.
        if (!inRange)
            quietSamples = block.getMagnitude (0, n) < tailFloor ? quietSamples + n : 0;
        if (!writeBlock (n))
        {
            fail ("Could not write the file: " + tempFile.getFullPathName());
            return jobHasFinished;
        }
        position += n;
    }

    // With 24000 of 96000 samples left this gives 0.75. It stays at 0.99 through the tail, so 1.0
    // appears only once the job ends.
    auto done = (float)juce::jlimit (0.0, 0.99, 1.0 - (double)juce::jmax<juce::int64> (0, endSample - position) / rangeLength);
    progress.store (done);
    if (externalProgress != nullptr)
        externalProgress->store (done);
    return jobNeedsRunningAgain;
}

std::unique_ptr<Renderer::RenderTask> render_utils::createRenderTask (const Renderer::Parameters& params,
                                                                      const juce::String& description,
                                                                      std::atomic<float>* progressToUpdate, void*)
{
    // Writing the rate test as a negated comparison also turns away NaN, for which every
    // comparison is false.
    if (params.edit == nullptr || params.audioFormat == nullptr || params.destFile == juce::File() || params.time.isEmpty() || !(params.sampleRateForAudio > 0.0) || params.blockSizeForAudio <= 0)
        return {};
    return std::make_unique<Renderer::RenderTask> (description, params, progressToUpdate);
}
} // namespace nq::te
