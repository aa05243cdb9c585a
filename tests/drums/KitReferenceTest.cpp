#include "BodyFixtures.h"
#include "SampleFixtures.h"

#include "nq/drums/engine/DrumKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

namespace
{
using namespace nq::drums;
using namespace nq::drums::test;

// Short seeded renders of the kit kept beside this file, on the baseline loops; each render stays
// within -45 dB of its file (difference power over kept power). They change only on purpose: run
// the test program with NQ_DRUMS_WRITE_REFERENCES=1 to write them anew, and say so in the commit.
const std::filesystem::path folder = NQ_DRUMS_REFERENCES;
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int frames = 75 * block; // 0.4 s

KitSettings referenceSettings (bool strips)
{
    KitSettings settings;
    for (auto& piece : settings.pieces)
        piece.head = -1;
    settings.references = settings.pieces;
    for (std::size_t c = 0; c < static_cast<std::size_t> (closeChannelCount); ++c)
        settings.mics.closeDistances[c] = settings.referenceMicDistances[c] = 0.05;
    if (strips)
        for (auto& strip : settings.effects)
        {
            strip.gate = strip.eq = strip.comp = strip.trans = strip.sat = true;
            strip.bands[1].gain = 4.0f;
        }
    return settings;
}

/** Kick, snare at two positions, hi-hat, crash, a tom and the cowbell, interleaved left and right. */
std::vector<float> render (bool strips)
{
    DrumKit kit;
    kit.setKernelPath (nq::dsp::modal::KernelPath::baseline);
    kit.prepare (rate, block);
    const auto settings = referenceSettings (strips);
    kit.setSettings (settings);
    kit.updateRoom (RoomShape(), settings.mics);
    std::vector<float> left (block), right (block);
    // The room responses reach the audio thread with a block after they were built and fade in
    // over 50 ms; start once they are in and their fade is over, from a reset, so the partitions
    // of the convolution line up alike however many blocks went before.
    auto& room = kit.getRoomStage();
    for (int wait = 0; wait < 200000 && (room.currentResponseSize() <= 1 || room.currentRoomResponseSize() <= 1);
         ++wait)
    {
        kit.render (left.data(), right.data(), block);
        std::this_thread::yield();
    }
    EXPECT_GT (room.currentRoomResponseSize(), 1);
    for (int k = 0; k < 20; ++k)
        kit.render (left.data(), right.data(), block);
    kit.reset();

    const std::pair<int, std::vector<std::pair<int, float>>> hits[] {
        { 0, { { 36, 1.0f }, { 42, 0.6f }, { 49, 0.8f } } },
        { 12, { { 42, 0.5f } } },
        { 24, { { 38, 0.9f }, { 42, 0.6f } } },
        { 36, { { 39, 0.7f }, { 46, 0.6f } } },
        { 48, { { 48, 0.8f }, { 56, 0.7f } } },
        { 60, { { 36, 0.7f }, { 33, 0.5f } } },
    };
    std::vector<float> out;
    out.reserve (2 * frames);
    for (int b = 0; b < frames / block; ++b)
    {
        for (const auto& [at, notes] : hits)
            if (at == b)
                for (const auto& [note, velocity] : notes)
                    kit.noteOn (note, velocity);
        kit.render (left.data(), right.data(), block);
        for (int i = 0; i < block; ++i)
        {
            out.push_back (left[static_cast<std::size_t> (i)]);
            out.push_back (right[static_cast<std::size_t> (i)]);
        }
    }
    return out;
}

/** The snare with a measured fixture body, struck at its base position and at a coloured one. */
std::vector<float> renderBody()
{
    ScratchFolder root;
    root.get().getChildFile ("bodies").createDirectory();
    std::vector<double> frequencies;
    for (int m = 0; m < 40; ++m)
        frequencies.push_back (190.0 * std::pow (1.09, m));
    std::vector<juce::var> hits;
    for (double power : { 0.2, 0.6, 1.0 })
    {
        const double a = std::sqrt (power);
        hits.push_back (hitOf (power, excitation (40, 0.04 * a, a, 0.02 * a, 0.01 * a, 0.02, 0.3),
                               excitation (40, 0.02 * a, 0.4 * a), excitation (40, 0.03 * a, 0.6 * a), a));
    }
    root.get()
        .getChildFile ("bodies/body_snare.json")
        .replaceWithText (
            textOf (bodyOf (modesOf (frequencies, 7.0, 30.0), { zoneOf ({ 38, 39 }, hits) }, "Reference body")));
    ScopedEnvironment content ("KETTAVO_CONTENT", root.get().getFullPathName().toStdString());
    DrumKit kit;
    EXPECT_TRUE (kit.hasBodyFor (Piece::snare));
    kit.setKernelPath (nq::dsp::modal::KernelPath::baseline);
    kit.prepare (rate, block);
    kit.setSettings (referenceSettings (false));
    std::vector<float> left (block), right (block), out;
    for (int b = 0; b < frames / block; ++b)
    {
        if (b == 0 || b == 30)
            kit.noteOn (b == 0 ? 38 : 39, 0.85f);
        kit.render (left.data(), right.data(), block);
        for (int i = 0; i < block; ++i)
        {
            out.push_back (left[static_cast<std::size_t> (i)]);
            out.push_back (right[static_cast<std::size_t> (i)]);
        }
    }
    return out;
}
} // namespace

TEST (KitReference, SeededRendersMatchTheKeptFiles)
{
    const bool write = std::getenv ("NQ_DRUMS_WRITE_REFERENCES") != nullptr;
    const std::pair<const char*, std::function<std::vector<float>()>> cases[] {
        { "kit.f32", [] { return render (false); } },
        { "strips.f32", [] { return render (true); } },
        { "body.f32", [] { return renderBody(); } },
    };
    for (const auto& [name, make] : cases)
    {
        SCOPED_TRACE (name);
        const auto rendered = make();
        ASSERT_EQ (rendered.size(), static_cast<std::size_t> (2 * frames));
        const auto file = folder / name;
        if (write)
        {
            std::filesystem::create_directories (folder);
            std::ofstream (file, std::ios::binary)
                .write (reinterpret_cast<const char*> (rendered.data()),
                        static_cast<std::streamsize> (rendered.size() * sizeof (float)));
        }
        std::ifstream in (file, std::ios::binary);
        ASSERT_TRUE (in.good()) << file;
        std::vector<float> kept (rendered.size());
        in.read (reinterpret_cast<char*> (kept.data()), static_cast<std::streamsize> (kept.size() * sizeof (float)));
        ASSERT_EQ (in.gcount(), static_cast<std::streamsize> (kept.size() * sizeof (float)));
        float peak = 0.0f;
        for (float x : rendered)
            peak = std::max (peak, std::abs (x));
        ASSERT_GT (peak, 1e-3f);
        ASSERT_TRUE (std::isfinite (peak));
        // The loops may compute differently for speed, never so that one hears it.
        double keptPower = 0.0, differencePower = 0.0;
        for (std::size_t i = 0; i < rendered.size(); ++i)
        {
            keptPower += static_cast<double> (kept[i]) * kept[i];
            differencePower +=
                (static_cast<double> (rendered[i]) - kept[i]) * (static_cast<double> (rendered[i]) - kept[i]);
        }
        const double differenceDb = 10.0 * std::log10 (std::max (differencePower, 1e-30) / keptPower);
        std::printf ("%s: difference %.1f dB\n", name, differenceDb);
        EXPECT_LT (differenceDb, -45.0);
    }
}
