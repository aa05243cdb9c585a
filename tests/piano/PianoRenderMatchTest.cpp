#include "PianoTestSupport.h"
#include "nq/test/RenderDifference.h"

#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/PianoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace nq::piano;

namespace
{
// Renders of the engine and the processor kept beside this file, so that a faster way of computing the same
// models can be shown to sound the same: each render must stay within -45 dB of its kept file (difference
// power over reference power). They change only on purpose: run with NQ_PIANO_RECORD_RENDERS=1 and say so in
// the commit. Stored as 16-bit samples scaled to their peak; that rounding lies near -90 dB.
const std::filesystem::path folder = std::filesystem::path (NQ_PIANO_REFERENCES) / "renders";
constexpr std::size_t frames = 24000;
constexpr double rate = 48000.0;

using Stereo = std::vector<float>; // interleaved left, right

/** The engine's board, zones and direct sound mixed to stereo as the stand-alone mix does. */
void appendSection (const PianoEngine& engine, const PianoEngine::Section& s, std::size_t n, Stereo& out)
{
    const float z = engine.zoneDirectGain();
    for (std::size_t i = 0; i < n; ++i)
    {
        const float zones = z * (s.zones[0][i] + s.zones[1][i] + s.zones[2][i] + s.zones[3][i]);
        out.push_back (s.boardLeft[i] + zones + s.directLeft[i]);
        out.push_back (s.boardRight[i] + zones + s.directRight[i]);
    }
}

/** Sixteen keys over the keyboard held under the pedal, the sympathetic strings and the board ringing. */
Stereo heldUnderPedal (ModelKind model)
{
    auto engine = test::preparedEngine (rate, model);
    engine->setSustainPedal (1.0f);
    for (int k = 0; k < 16; ++k)
        engine->noteOn (33 + (k * 61) / 16, 0.7f);
    Stereo out;
    while (out.size() < 2 * frames)
        appendSection (*engine, engine->renderSection (256), 256, out);
    out.resize (2 * frames);
    return out;
}

/** Single notes at several velocities without the pedal, one released part-way so that its damper lands. */
Stereo notesAndRelease (ModelKind model)
{
    auto engine = test::preparedEngine (rate, model);
    engine->noteOn (28, 0.3f);
    engine->noteOn (60, 0.95f);
    Stereo out;
    for (int section = 0; out.size() < 2 * frames; ++section)
    {
        if (section == 10)
            engine->noteOn (88, 0.55f);
        if (section == 40)
            engine->noteOff (60, 0.5f);
        if (section == 60)
            engine->setSustainPedal (0.6f);
        appendSection (*engine, engine->renderSection (200), 200, out);
    }
    out.resize (2 * frames);
    return out;
}

/** The whole processor after a factory preset (or its default state), a chord under the pedal. */
Stereo processorChord (int preset)
{
    PianoProcessor processor;
    if (preset >= 0)
        processor.getPresetManager().load (preset);
    processor.setRateAndBufferSizeDetails (rate, 256);
    processor.prepareToPlay (rate, 256);
    // Offline, so the responses are in place before each block and the render does not depend on timing.
    processor.setNonRealtime (true);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    for (const int note : { 36, 48, 55, 64, 67, 76, 84 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.75f), 3);
    Stereo out;
    while (out.size() < 2 * frames)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        for (int i = 0; i < 256; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    out.resize (2 * frames);
    return out;
}

void write (const std::filesystem::path& file, const Stereo& render)
{
    float peak = 0.0f;
    for (const float x : render)
        peak = std::max (peak, std::abs (x));
    const float scale = peak > 0.0f ? peak / 32767.0f : 1.0f;
    std::vector<std::int16_t> samples (render.size());
    for (std::size_t i = 0; i < render.size(); ++i)
        samples[i] = (std::int16_t)std::lround (render[i] / scale);
    std::filesystem::create_directories (file.parent_path());
    std::ofstream out (file, std::ios::binary);
    out.write (reinterpret_cast<const char*> (&scale), sizeof scale);
    out.write (reinterpret_cast<const char*> (samples.data()),
               (std::streamsize) (samples.size() * sizeof (std::int16_t)));
}

Stereo read (const std::filesystem::path& file, std::size_t count)
{
    std::ifstream in (file, std::ios::binary);
    float scale = 0.0f;
    in.read (reinterpret_cast<char*> (&scale), sizeof scale);
    std::vector<std::int16_t> samples (count);
    in.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (count * sizeof (std::int16_t)));
    if (!in || !std::isfinite (scale))
        return {};
    Stereo render (count);
    for (std::size_t i = 0; i < count; ++i)
        render[i] = scale * (float)samples[i];
    return render;
}

struct Case
{
    const char* file;
    std::function<Stereo()> render;
};

const Case cases[] {
    { "smallgrand-held.s16", [] { return heldUnderPedal (ModelKind::SmallGrand); } },
    { "upright-held.s16", [] { return heldUnderPedal (ModelKind::Upright); } },
    { "concertgrand-held.s16", [] { return heldUnderPedal (ModelKind::ConcertGrand); } },
    { "smallgrand-notes.s16", [] { return notesAndRelease (ModelKind::SmallGrand); } },
    { "upright-notes.s16", [] { return notesAndRelease (ModelKind::Upright); } },
    { "concertgrand-notes.s16", [] { return notesAndRelease (ModelKind::ConcertGrand); } },
    { "processor-default.s16", [] { return processorChord (-1); } },
    { "processor-distance.s16", [] { return processorChord (6); } },
};
} // namespace

TEST (PianoRenderMatch, EveryKernelPathStaysWithinTheKeptRenders)
{
    const bool record = std::getenv ("NQ_PIANO_RECORD_RENDERS") != nullptr;
    const auto detected = detectedKernelPath();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = folder / c.file;
        if (record)
        {
            useKernelPath (detected);
            write (file, c.render());
        }
        const auto kept = read (file, 2 * frames);
        ASSERT_EQ (kept.size(), 2 * frames) << file;
        for (const auto path : { KernelPath::baseline, detected })
        {
            useKernelPath (path);
            const auto rendered = c.render();
            ASSERT_EQ (rendered.size(), kept.size());
            ASSERT_TRUE (test::allFinite (rendered));
            ASSERT_GT (test::peakOf (rendered), 1e-3f);
            const double db = nq::test::renderDifferenceDb (rendered, kept);
            std::printf ("%s %s: %.1f dB\n", c.file, path == KernelPath::avx2 ? "avx2" : "baseline", db);
            EXPECT_LT (db, -45.0);
        }
    }
    useKernelPath (detected);
}
