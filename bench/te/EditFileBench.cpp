// Builds an edit of 200 tracks and 10,000 clips, saves it and loads it again, and
// prints the times, the file size and the memory the loaded edit takes.

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/EngineBehaviour.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"

#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// Times each stage of an edit's life in one run: main fills an empty edit, saves it, destroys it,
// reads the file back and saves the result again. The stages depend on their order, since the load
// needs the file from the first save and the memory baseline needs the first edit gone. Clock
// readings are turned into milliseconds straight after each stage, and the figures are printed
// together at the end, once both save and load have succeeded.
constexpr int numTracks = 200;
constexpr int clipsPerTrack = 50;
constexpr int notesPerMidiClip = 8;

// Keeps the engine from opening audio devices by itself, which the benchmark does not need.
struct NoDevices : nq::te::EngineBehaviour
{
    bool autoInitialiseDeviceManager() override { return false; }
};

/** Resident memory of this process in kB, from /proc. */
long residentKB (const char* field = "VmRSS:")
{
    // Each line starts with a label such as "VmRSS:", so the field must include its colon. Lines
    // that do not match are skipped up to their newline, and an absent field gives 0.
    std::ifstream status ("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
    {
        if (key == field)
        {
            status >> value;
            return value;
        }
        status.ignore (1 << 16, '\n');
    }
    return 0;
}

/** Heap bytes in use (allocated blocks, also those served by mmap). */
double heapMB()
{
    auto info = mallinfo2();
    return (double)(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void fill (nq::te::Edit& edit, const juce::File& audioFile)
{
    using namespace nq::te;
    edit.ensureNumberOfAudioTracks (numTracks);
    // n runs on across the tracks. As clipsPerTrack is even, each track starts with a wave clip
    // and gets 25 of each kind.
    int n = 0;
    for (auto* track : getAudioTracks (edit))
        for (int c = 0; c < clipsPerTrack; ++c, ++n)
        {
            // Clips start every 4 s and last 3.5 s, so they never overlap: the last, c = 49, spans
            // 196 to 199.5 s.
            ClipPosition pos { { c * 4.0, c * 4.0 + 3.5 }, 0.0 };
            if (n % 2 == 0)
            {
                auto* wave = track->insertWaveClip ("Audio " + juce::String (n), audioFile, pos, false);
                wave->setFadeIn (0.1);
                wave->setGainDB (-2.0f);
            }
            else
            {
                auto* midi = track->insertMIDIClip ("MIDI " + juce::String (n), pos.time, nullptr);
                for (int i = 0; i < notesPerMidiClip; ++i)
                    midi->getSequence().addNote (60 + i, i * 0.5, 0.5, 100, 0, nullptr);
            }
        }
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    using namespace nq::te;

    Engine engine ("NqTeEditBench", nullptr, std::make_unique<NoDevices>());
    auto folder = juce::File::createTempFile ("nq_te_bench");
    folder.createDirectory();
    auto file = folder.getChildFile ("Gross.tracktionedit");

    auto t0 = std::chrono::steady_clock::now();
    auto edit = createEmptyEdit (engine, file);
    fill (*edit, folder.getChildFile ("Audio/take.wav"));
    auto buildMs = msSince (t0);

    // Counted from the edit itself, and before the reset below destroys it.
    int clips = 0;
    for (auto* t : getAudioTracks (*edit))
        clips += t->getClips().size();

    t0 = std::chrono::steady_clock::now();
    auto saved = EditFileOperations (*edit).save (false, true, false);
    auto saveMs = msSince (t0);
    edit.reset();

    // Read after the first edit is freed, so the heap difference counts the loaded edit alone.
    auto before = residentKB();
    auto heapBefore = heapMB();
    t0 = std::chrono::steady_clock::now();
    auto loaded = readEditFile (engine, file);
    auto loadMs = msSince (t0);
    auto after = residentKB();
    auto heapAfter = heapMB();

    if (!saved || !loaded)
    {
        // When both steps failed, the load's message is the one printed.
        std::printf ("Fehler: %s\n", loaded ? "Speichern fehlgeschlagen" : loaded.error().message.c_str());
        folder.deleteRecursively();
        return 1;
    }

    t0 = std::chrono::steady_clock::now();
    EditFileOperations (**loaded).save (false, true, false);
    auto resaveMs = msSince (t0);

    std::printf ("Edit: %d Spuren, %d Clips (halb Audio, halb MIDI mit je %d Noten)\n",
                 getAudioTracks (**loaded).size(), clips, notesPerMidiClip);
    std::printf ("Aufbauen: %.1f ms\n", buildMs);
    std::printf ("Speichern: %.1f ms (Datei %.2f MB)\n", saveMs, (double)file.getSize() / (1024.0 * 1024.0));
    std::printf ("Laden: %.1f ms\n", loadMs);
    std::printf ("Erneut speichern: %.1f ms\n", resaveMs);
    // The peak covers the whole process, the first edit's building included.
    std::printf ("Speicher des geladenen Edits: %.1f MB Heap (RSS vorher %.1f MB, nachher %.1f MB, Spitze %.1f MB)\n",
                 heapAfter - heapBefore, (double)before / 1024.0, (double)after / 1024.0,
                 (double)residentKB ("VmHWM:") / 1024.0);

    // The edit goes before its folder is deleted and while the engine still exists.
    loaded->reset();
    folder.deleteRecursively();
    return 0;
}
