// Prints how long destructive processing and normalising take on 10 minutes of stereo audio,
// and pitch analysis and rendering on 3 minutes of a mono melody, as times and real-time factors.

#include "nq/engine/EngineContext.h"
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>

namespace
{
// Shared by the WAV writer and the melody, so a sample index divided by it is the time in the
// file; 600 s make 28,800,000 frames.
constexpr double rate = 48000.0;
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

// The factor is audio length over time taken, so above 1 is faster than real time: 600 s handled
// in 12 s print as 50.0x.
void report (const char* what, double audioSeconds, double took)
{
    std::printf ("%s: %.3f s, %.1fx Echtzeit\n", what, took, audioSeconds / took);
}

// Holds the whole file in memory as floats before writing, about 230 MB for the 10 stereo minutes.
// False means no writer could be made or the write failed.
bool writeWav (const juce::File& file, double seconds, int channels, const std::function<float (int)>& sampleAt)
{
    const int length = (int)(seconds * rate);
    juce::AudioBuffer<float> buffer (channels, length);
    // sampleAt runs once per channel within a frame, so a random source gives left and right
    // different values, while one that depends on the index alone gives them equal ones.
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, sampleAt (i));
    juce::WavAudioFormat wav;
    // The writer owns the stream and goes at the return, which completes the WAV header and closes
    // the file before the caller imports it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned)channels, 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, length);
}

/** A melody of half-second notes, one voice with a few harmonics. */
float melodySample (int i)
{
    const double t = i / rate;
    // Steps of 5 modulo 12 visit twelve different pitches from 55 to 66 before repeating after 6
    // s: 55, 60, 65, 58 and so on.
    const int note = 55 + ((int)(t * 2.0) * 5) % 12;
    const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const double inNote = std::fmod (t, 0.5);
    // The last 50 ms of each half second are silent, so neighbouring notes are separated.
    if (inNote > 0.45)
        return 0.0f;
    // Harmonics at 1, 1/2 and 1/3 sum to less than 1.84, so after the factor 0.3 the signal stays
    // below 0.56 and cannot clip.
    double sum = 0.0;
    for (int k = 1; k <= 3; ++k)
        sum += std::sin (2.0 * juce::MathConstants<double>::pi * hz * k * inNote) / k;
    return (float)(0.3 * sum);
}

// A failed step among the timed ones only changes its label to FEHLER and the run goes on; failed
// preparation ends the run. Each step is timed once, without a median.
void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-audio-edit-bench", "");
    folder.createDirectory();
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }
    nq::services::ClipService clips (project);
    nq::services::AudioEditService audioEdits (project);
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto& track = *nq::te::getAudioTracks (edit).getFirst();

    const double stereoSeconds = 600.0, monoSeconds = 180.0;
    const auto stereoFile = project.getProjectFolder().getChildFile ("Audio/Stereo.wav");
    const auto monoFile = project.getProjectFolder().getChildFile ("Audio/Melody.wav");
    // The fixed seed gives the same noise on each run, so figures can be compared.
    juce::Random random (1);
    if (!writeWav (stereoFile, stereoSeconds, 2, [&] (int) { return random.nextFloat() - 0.5f; }) ||
        !writeWav (monoFile, monoSeconds, 1, melodySample))
    {
        std::printf ("Testdateien konnten nicht geschrieben werden\n");
        return;
    }
    const auto stereo = clips.importAudioFile (track, stereoFile, 0.0);
    // Starts 10 s after the stereo clip ends, so the two do not overlap on their shared track.
    const auto mono = clips.importAudioFile (track, monoFile, stereoSeconds + 10.0);
    if (!stereo || !mono)
    {
        std::printf ("Import fehlgeschlagen\n");
        return;
    }

    auto start = Clock::now();
    const bool normalized = clips.normalizeClips ({ *stereo }, 0.0f).has_value();
    report (normalized ? "normalizeClips, 10 min Stereo" : "normalizeClips FEHLER", stereoSeconds,
            secondsSince (start));

    start = Clock::now();
    // Works on the clip as normalizeClips left it, so the order of these two steps is part of what
    // is measured.
    const bool processed =
        clips.processAudio ({ *stereo }, nq::services::ClipService::AudioProcess::fadeIn, std::nullopt, 0.0f)
            .has_value();
    report (processed ? "processAudio (Einblenden), 10 min Stereo" : "processAudio FEHLER", stereoSeconds,
            secondsSince (start));

    start = Clock::now();
    const auto analysis = audioEdits.analysePitch (*mono);
    report (analysis ? "analysePitch, 3 min Mono" : "analysePitch FEHLER", monoSeconds, secondsSince (start));
    if (analysis)
    {
        std::printf ("  %zu Noten\n", (*analysis)->notes.size());
        std::vector<nq::dsp::pitch::NoteEdit> edits ((*analysis)->notes.size());
        for (size_t i = 0; i < edits.size(); ++i)
        {
            // Cycles through -1, 0 and +1 semitones. The cast comes before the subtraction because
            // i is unsigned and 0 - 1 would wrap. Notes with shift 0 still get the straightening.
            edits[i].shiftSemitones = (float)(i % 3) - 1.0f;
            edits[i].straighten = 0.5f;
        }
        start = Clock::now();
        const bool applied = audioEdits.applyPitchEdits (*mono, edits).has_value();
        report (applied ? "applyPitchEdits, 3 min Mono" : "applyPitchEdits FEHLER", monoSeconds, secondsSince (start));
    }

    // Closed before its folder is deleted, so the project is not left open on files that are gone.
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
