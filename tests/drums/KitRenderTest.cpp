/*
 * Plays the same two-bar groove through ten factory presets and compares the results. Each preset
 * gets a fresh processor, which runs on silence until its room responses have arrived, then
 * receives the notes as MIDI block by block. Peak, loudness and finiteness are gathered on the
 * way, and the left channel is kept whole. The first preset sets the window for level and
 * loudness, and the kept channels are compared in pairs so that no two presets sound nearly alike.
 */
#include "nq/drums/DrumsProcessor.h"

#include "nq/test/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using namespace nq::drums;

constexpr double rate = 48000.0;
constexpr int block = 256;
// Half a second at 48 kHz; it divides evenly by 2 and 4, so eighths and sixteenths fall on whole
// samples.
constexpr int beat = 24000; // 120 beats per minute

struct Hit
{
    int sample, note;
    float velocity;
};

/** Two bars of rock: kick on one and three, snare on two and four, closed hi-hat eighths, a crash
    on the first beat, a ride on the second bar and a tom fill on its last beat. */
std::vector<Hit> groove()
{
    std::vector<Hit> hits { { 0, 49, 0.9f }, { 4 * beat, 51, 0.6f }, { 6 * beat, 51, 0.6f } };
    // Even beats carry the kick and odd ones the snare, each with a hi-hat on the beat and another
    // 12000 samples later.
    for (int b = 0; b < 8; ++b)
    {
        hits.push_back ({ b * beat, b % 2 == 0 ? 36 : 38, b % 2 == 0 ? 0.95f : 0.85f });
        hits.push_back ({ b * beat, 42, 0.6f });
        hits.push_back ({ b * beat + beat / 2, 42, 0.45f });
    }
    const int fill[] { 48, 47, 43, 41 };
    // Sixteenths from sample 168000, 6000 apart. The list is not sorted by time, which is fine
    // because the renderer scans it whole for each block.
    for (int k = 0; k < 4; ++k)
        hits.push_back ({ 7 * beat + k * beat / 4, fill[k], 0.8f });
    return hits;
}

struct Render
{
    std::vector<float> left;
    float peak = 0.0f;
    double loudnessDb = -200.0;
    bool finite = true;
};

Render renderKit (int kit)
{
    DrumsProcessor processor;
    EXPECT_TRUE (processor.getPresetManager().load (kit).has_value());
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    // The room responses reach the audio thread with a block after they were built and fade in
    // over 50 ms; start once they are in and their fade is over.
    auto& room = processor.getKit().getRoomStage();
    // Both responses must have grown past size 1. The cap keeps a response that never arrives from
    // hanging the test; the expectation after the loop reports it.
    for (int wait = 0; wait < 200000 && (room.currentResponseSize() <= 1 || room.currentRoomResponseSize() <= 1);
         ++wait)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        std::this_thread::yield();
    }
    EXPECT_GT (room.currentRoomResponseSize(), 1) << "kit " << kit;
    // 20 blocks are 5120 samples, about 107 ms, which is more than the 50 ms fade.
    for (int k = 0; k < 20; ++k)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    const auto hits = groove();
    // One beat longer than the groove, so the last tom at sample 186000 still has 30000 samples to
    // ring.
    const int length = 9 * beat;
    Render out;
    out.left.reserve (static_cast<std::size_t> (length));
    double energy = 0.0;
    // 216000 / 256 is 843.75, so 844 blocks run and the left channel ends 64 samples past length,
    // equally for each kit.
    for (int start = 0; start < length; start += block)
    {
        midi.clear();
        // The window excludes its end, so a hit falls in exactly one block: sample 12000 belongs
        // to the block starting at 11776, at offset 224.
        for (const auto& hit : hits)
            if (hit.sample >= start && hit.sample < start + block)
                midi.addEvent (juce::MidiMessage::noteOn (10, hit.note, hit.velocity), hit.sample - start);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                const float x = buffer.getSample (c, i);
                // Stays false once a sample was not finite.
                out.finite = out.finite && std::isfinite (x);
                out.peak = std::max (out.peak, std::abs (x));
                energy += static_cast<double> (x) * x;
                if (c == 0)
                    out.left.push_back (x);
            }
    }
    // Mean power over both channels; the tiny addend turns silence into -300 dB instead of minus
    // infinity.
    out.loudnessDb = 10.0 * std::log10 (energy / (2.0 * length) + 1.0e-30);
    return out;
}

TEST (KitRender, EveryFactoryKitPlaysTheGrooveNearStudioCleanAndSoundsItsOwn)
{
    // Called before the first processor is built, so each one starts with the temporary home in
    // place.
    nq::test::useTemporaryHome();
    std::vector<Render> kits;
    juce::StringArray names;
    {
        DrumsProcessor processor;
        // Index k must mean the same preset here and in renderKit, or the messages would name the
        // wrong kit.
        for (int k = 0; k < 10; ++k)
            names.add (processor.getPresetManager().getPresets()[static_cast<std::size_t> (k)].name);
    }
    for (int k = 0; k < 10; ++k)
        kits.push_back (renderKit (k));

    const auto& clean = kits[0];
    const double peakDb = 20.0 * std::log10 (clean.peak);
    std::printf ("Studio Clean: peak %.2f dBFS, loudness %.2f dB RMS; window: peak %.1f "
                 "to %.1f dBFS, loudness %.1f to %.1f dB\n",
                 peakDb, clean.loudnessDb, peakDb - 12.0, std::min (peakDb + 12.0, 0.0), clean.loudnessDb - 10.0,
                 clean.loudnessDb + 10.0);
    for (std::size_t k = 0; k < kits.size(); ++k)
    {
        const auto& kit = kits[k];
        const double db = 20.0 * std::log10 (std::max (kit.peak, 1.0e-10f));
        std::printf ("%-13s peak %7.2f dBFS  loudness %7.2f dB\n", names[static_cast<int> (k)].toRawUTF8(), db,
                     kit.loudnessDb);
        EXPECT_TRUE (kit.finite) << names[static_cast<int> (k)];
        EXPECT_GT (db, peakDb - 12.0) << names[static_cast<int> (k)];
        // If the first kit peaked at -6 dBFS, the window would run from -18 to 0, because 6 is
        // capped at full scale. The first kit passes through these checks too, so its own peak
        // must stay below 0.
        EXPECT_LT (db, std::min (peakDb + 12.0, 0.0)) << names[static_cast<int> (k)];
        EXPECT_NEAR (kit.loudnessDb, clean.loudnessDb, 10.0) << names[static_cast<int> (k)];
    }

    // Distance of two renders: the energy of their difference against their own, level-matched.
    const auto distance = [] (const Render& a, const Render& b)
    {
        double aa = 0.0, bb = 0.0, ab = 0.0;
        for (std::size_t i = 0; i < a.left.size(); ++i)
        {
            aa += static_cast<double> (a.left[i]) * a.left[i];
            bb += static_cast<double> (b.left[i]) * b.left[i];
            ab += static_cast<double> (a.left[i]) * b.left[i];
        }
        // This is sqrt (1 - r * r) with r the normalised correlation, so gain drops out: for b =
        // 2a the sums are 1, 4 and 2 and the result is 0. Unrelated signals give 1. The outer
        // maximum keeps rounding from sending a negative number into the root.
        return std::sqrt (std::max (0.0, 1.0 - (ab * ab) / std::max (aa * bb, 1.0e-30)));
    };
    // 1 is the largest distance possible, so any pair can lower it.
    double closest = 1.0;
    for (std::size_t a = 0; a < kits.size(); ++a)
        for (std::size_t b = a + 1; b < kits.size(); ++b)
        {
            const double d = distance (kits[a], kits[b]);
            std::printf ("distance %-13s %-13s %.3f\n", names[static_cast<int> (a)].toRawUTF8(),
                         names[static_cast<int> (b)].toRawUTF8(), d);
            closest = std::min (closest, d);
            // A distance of 0.05 corresponds to a correlation of about 0.9987; the 45 pairs must
            // all stay below that in magnitude.
            EXPECT_GT (d, 0.05) << names[static_cast<int> (a)] << " and " << names[static_cast<int> (b)]
                                << " sound nearly alike";
        }
    std::printf ("closest pair distance %.3f\n", closest);
}
} // namespace
