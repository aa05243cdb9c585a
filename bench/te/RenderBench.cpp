// Renders a 60 s mixdown of 20 tracks (a clip and the fader each) to WAV and to MP3, and
// freezes one track, and prints each speed as times real time.

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/render/LAMEManager.h"
#include "nq/te/render/RenderSpecification.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int numTracks = 20;
// One length serves the source files, the clips, the render range and the speed in report(). They
// have to stay equal, or the printed factor no longer fits the audio rendered.
constexpr double seconds = 60.0, rate = 48000.0;

// Answers no when the engine asks whether to initialise its device manager by itself. The bench
// renders to files and needs no audio device.
struct NoDevices : nq::te::EngineBehaviour
{
    bool autoInitialiseDeviceManager() override { return false; }
};

juce::File writeSource (const juce::File& folder, int index)
{
    auto file = folder.getChildFile ("source" + juce::String (index) + ".wav");
    juce::WavAudioFormat wav;
    // The writer is destroyed on return, which completes the WAV header and closes the stream
    // before the caller inserts the file as a clip.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    // 4800 samples are 0.1 s, so 600 blocks fill the 60 s exactly. A block size that does not
    // divide the length would make the file longer, because whole blocks are written.
    juce::AudioBuffer<float> block (2, 4800);
    // Seven pitches in turn: index 0 gives 110 Hz, index 6 gives 770 Hz and index 7 is back at 110
    // Hz.
    auto hz = 110.0 * (1 + index % 7);
    for (int start = 0; start < (int)(seconds * rate); start += block.getNumSamples())
    {
        // The phase comes from start + i, the position in the file, so the sine runs on across
        // block borders. At an amplitude of 0.05, twenty tracks add up to at most 1.0 before any
        // gain.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (
                    ch, i, 0.05f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * (start + i) / rate));
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }
    return file;
}

/** Runs a render task to its end; seconds of wall time, or -1 on failure. */
double timeRender (nq::te::Renderer::RenderTask& task)
{
    auto start = std::chrono::steady_clock::now();
    // The job runs on the calling thread, one slice per call, until it stops asking for another.
    // Any other status ends the loop, so success and failure are told apart by the error message
    // below.
    while (task.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
    {
    }
    if (task.getErrorMessage().isNotEmpty())
    {
        std::printf ("  failed: %s\n", task.getErrorMessage().toRawUTF8());
        return -1.0;
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void report (const char* what, double wall)
{
    // A failed render arrives as -1 and prints no speed, as timeRender() has already printed the
    // reason. A wall time of 1.5 s gives 60 / 1.5 = 40x.
    if (wall > 0.0)
        std::printf ("%-28s %8.2f s  %8.1fx real time\n", what, wall, seconds / wall);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto folder = juce::File::createTempFile ("nq_render_bench");
    folder.createDirectory();
    {
        // The enclosing block destroys the edit and then the engine before the folder holding
        // their files is deleted, and while JUCE is still initialised.
        nq::te::Engine engine ("NqRenderBench", nullptr, std::make_unique<NoDevices>());
        auto edit = nq::te::createEmptyEdit (engine, folder.getChildFile ("Bench.tracktionedit"));
        edit->setTempDirectory (folder.getChildFile ("temp"));
        edit->ensureNumberOfAudioTracks (numTracks);
        auto tracks = nq::te::getAudioTracks (*edit);
        // Each track gets its own source file, with one clip from 0 to 60 s that starts at the
        // beginning of the file.
        for (int i = 0; i < numTracks; ++i)
            tracks[i]->insertWaveClip ("clip", writeSource (folder, i), nq::te::ClipPosition { { 0.0, seconds }, 0.0 },
                                       false);

        std::printf ("Render of %d tracks, %.0f s at %.0f Hz, blocks of 512\n", numTracks, seconds, rate);
        for (auto format : { nq::te::RenderFormat::wav, nq::te::RenderFormat::mp3 })
        {
            nq::te::RenderSpecification spec;
            spec.range = { 0.0, seconds };
            spec.format = format;
            spec.sampleRate = rate;
            // No tail is requested, in keeping with report(), which divides the 60 s of the range
            // by the wall time.
            spec.renderTail = false;
            spec.destinationFile = folder.getChildFile (format == nq::te::RenderFormat::wav ? "mix.wav" : "mix.mp3");
            auto job = nq::te::createRenderJob (*edit, spec);
            if (job == nullptr)
            {
                // A null job carries no reason, so the specification is validated here to get a
                // message. If it passes, the text is just "no render job". Either way the loop
                // goes on to the next format.
                const auto valid = nq::te::validateRenderSpecification (*edit, spec);
                std::printf ("%s: %s\n", format == nq::te::RenderFormat::wav ? "WAV" : "MP3",
                             valid ? "no render job" : valid.error().message.c_str());
                continue;
            }
            // The task is built before timeRender() starts its clock, so only running it is
            // measured.
            auto task = nq::te::render_utils::createRenderTask (job->parameters, job->description, nullptr, nullptr);
            report (format == nq::te::RenderFormat::wav ? "mixdown to WAV (24 bit)" : "mixdown to MP3 (320 kbit/s)",
                    timeRender (*task));
        }

        // The freeze comes after the mixdowns, so those render all tracks unfrozen. The clock
        // covers the whole setFrozen() call, and the track's single 60 s clip makes the factor in
        // report() fit.
        auto start = std::chrono::steady_clock::now();
        auto frozen = tracks[0]->setFrozen (true, nq::te::FreezeType::individualFreeze);
        auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (frozen.wasOk())
            report ("freeze of one track", wall);
        else
            std::printf ("freeze failed: %s\n", frozen.getErrorMessage().toRawUTF8());
    }
    folder.deleteRecursively();
    return 0;
}
