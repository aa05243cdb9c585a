// Renders of the whole processor (default state and factory presets, several notes and velocities) compared
// with stored files on every kernel build. A faster engine must keep each render within -45 dB of its file
// (difference power over reference power). After a change that is meant to alter the sound, rewrite the files
// with NQ_RECORD_WAVE_SOUNDS=1 and commit them.
#include "nq/wave/WaveProcessor.h"
#include "nq/test/RenderDifference.h"
#include "nq/wave/engine/UnisonKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Sample positions count from the start of the render, not of a block.
struct NoteEvent
{
    int sample, note, velocity; // velocity 0: note off
};

// One stored render: the file name, the starting state and the notes to play.
struct SoundCase
{
    const char* file;
    const char* preset; // empty: the default state
    std::vector<NoteEvent> events;
};

// The events must lie within the 12032 rendered samples, because play() drops later ones without
// notice. The order here does not affect the renders, as each case gets its own processor.
const std::vector<SoundCase>& soundCases()
{
    static const std::vector<SoundCase> cases {
        { "sound-default.f32",
          "",
          { { 0, 48, 40 }, { 0, 60, 100 }, { 2400, 67, 127 }, { 7000, 72, 70 }, { 9000, 48, 0 } } },
        { "sound-power-brass.f32", "Power Brass", { { 0, 52, 110 }, { 3000, 59, 60 }, { 8000, 52, 0 } } },
        { "sound-hyper-stack.f32", "Hyper Stack", { { 0, 45, 90 }, { 4000, 52, 127 }, { 9000, 52, 0 } } },
        { "sound-filter-sings.f32", "Filter Sings", { { 0, 57, 100 }, { 5000, 64, 50 } } },
    };
    return cases;
}

constexpr double rate = 48000.0;
constexpr int block = 256;
// 47 blocks of 256 are 12032 samples. A stored file therefore holds 24064 floats, and changing the
// rate or any length here makes the existing files unusable.
constexpr int blocks = 47; // a quarter second

/** Interleaved left and right samples of the case, played through a fresh processor in blocks of 256. */
std::vector<float> play (const SoundCase& c)
{
    nq::wave::WaveProcessor p;
    if (*c.preset != 0)
    {
        // Presets are looked up by name, so reordering the factory list does not change which
        // sound is tested. The flag stays false if the name is missing or loading yields no value.
        // Loading comes before preparing, so the processor is prepared with the preset's settings.
        const auto& list = p.getPresetManager().getPresets();
        bool loaded = false;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == juce::String (c.preset))
                loaded = p.getPresetManager().load (static_cast<int> (i)).has_value();
        EXPECT_TRUE (loaded) << c.preset;
    }
    p.setPlayConfigDetails (0, 2, rate, block);
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        // Each event goes to the block that contains its sample, at the offset within it: 9000 /
        // 256 is block 35, and 9000 % 256 is offset 40.
        for (const auto& e : c.events)
            if (e.sample / block == b)
                midi.addEvent (e.velocity > 0
                                   ? juce::MidiMessage::noteOn (1, e.note, static_cast<juce::uint8> (e.velocity))
                                   : juce::MidiMessage::noteOff (1, e.note),
                               e.sample % block);
        p.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

std::filesystem::path fileOf (const SoundCase& c) { return std::filesystem::path (NQ_WAVE_REFERENCE_DIR) / c.file; }

// The files are bare floats without a header, so the sample count comes from the file size. A
// missing file gives an empty vector and fails the size comparison.
std::vector<float> stored (const std::filesystem::path& path)
{
    std::vector<float> samples (
        std::filesystem::is_regular_file (path) ? std::filesystem::file_size (path) / sizeof (float) : 0);
    std::ifstream in (path, std::ios::binary);
    in.read (reinterpret_cast<char*> (samples.data()), static_cast<std::streamsize> (samples.size() * sizeof (float)));
    return samples;
}

TEST (SoundReferences, EveryKernelBuildPlaysTheStoredSounds)
{
    using nq::wave::engine::KernelPath;
    const auto original = nq::wave::engine::activeKernelPath();
    // Only the exact value "1" records. The files are written with the kernel path active at the
    // start, and the test then goes on to compare, so a recording run also checks the other build
    // against the new files.
    if (const char* record = std::getenv ("NQ_RECORD_WAVE_SOUNDS"); record != nullptr && std::string (record) == "1")
        for (const auto& c : soundCases())
        {
            const auto samples = play (c);
            std::ofstream file (fileOf (c), std::ios::binary | std::ios::trunc);
            file.write (reinterpret_cast<const char*> (samples.data()),
                        static_cast<std::streamsize> (samples.size() * sizeof (float)));
            ASSERT_TRUE (file.good()) << c.file;
        }

    for (auto path : { KernelPath::baseline, KernelPath::avx2 })
    {
        // A build that this machine cannot run is skipped rather than failed.
        if (!nq::wave::engine::forceKernelPath (path))
            continue;
        for (const auto& c : soundCases())
        {
            const auto expected = stored (fileOf (c));
            const auto actual = play (c);
            ASSERT_EQ (actual.size(), expected.size()) << c.file;
            double peak = 0.0;
            bool finite = true;
            // Finiteness needs its own flag, because std::max keeps the old peak when it is handed
            // a NaN.
            for (float x : actual)
            {
                finite = finite && std::isfinite (x);
                peak = std::max (peak, static_cast<double> (std::abs (x)));
            }
            EXPECT_TRUE (finite) << c.file;
            // Guards against a silent render matching a silent file.
            EXPECT_GT (peak, 0.01) << c.file;
            const double db = nq::test::renderDifferenceDb (actual, expected);
            EXPECT_LE (db, -45.0) << c.file << (path == KernelPath::avx2 ? " (avx2)" : " (baseline)");
            std::printf ("%s %s: %.1f dB\n", c.file, path == KernelPath::avx2 ? "avx2" : "baseline", db);
        }
    }
    // Later tests in the same process should run on the path that was active before.
    nq::wave::engine::forceKernelPath (original);
}
} // namespace
