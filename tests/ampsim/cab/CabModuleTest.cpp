/*
 * Puts cabinet modules into a test host and checks the requests they form from parameters, the
 * audio they play and the renders they count. Parameters are mostly written straight into the
 * host's raw values; a test then reads currentRequest, or plays a signal through run and compares
 * output. Offline tests switch the module to non-realtime before prepare and can play at once.
 * Real-time tests wait with waitUntilRendered, or hold the renderer with a gate to hear what plays
 * meanwhile. Exact comparisons between two plays rely on play resetting the module first.
 */
#include "ModuleTestHost.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <numeric>

using nq::ampsim::CabModule;
using namespace nq::ampsim::test;

namespace
{
// Two cabinets share one host, so both see the same amp parameters while keeping their own under
// "cab." and "cab2.". The index passed to cab() matches the one its module was constructed with.
struct CabHost
{
    ModuleTestHost host { makeModules (std::make_unique<CabModule> (0), std::make_unique<CabModule> (1)) };
    CabModule& cab (size_t index = 0) { return host.module<CabModule> (index); }
};

/** An impulse, then a little noise, through both channels of the cabinet. */
std::pair<std::vector<float>, std::vector<float>> play (CabModule& cab, size_t length = 512)
{
    // The right input stays silent, so whatever comes out on the right was made by the module from
    // the left signal. The length must be at least 1 because the impulse is written to sample 0.
    std::vector<float> left (length, 0.0f), right (length, 0.0f);
    left[0] = 1.0f;
    // A sine of 0.37 radians per sample, about 2.8 kHz at 48 kHz. It is the same on each call,
    // which lets two plays be compared sample by sample.
    for (size_t i = 1; i < length; ++i)
        left[i] = 0.1f * std::sin (0.37f * (float)i);
    // Without the reset, tails of the previous play would leak into this one and the exact
    // comparisons would fail.
    cab.reset();
    // run works in place: both vectors hold the output afterwards.
    run (cab, left, &right);
    return { left, right };
}

// Sums the squares in double, which the 0.0 start value and the cast ensure. An empty vector gives
// 0.
double energy (const std::vector<float>& v)
{
    return std::accumulate (v.begin(), v.end(), 0.0, [] (double a, float b) { return a + (double)b * b; });
}

// The offline flag has to be set before prepare, so that prepare already runs in that mode and the
// first block needs no waiting.
void prepareOffline (CabModule& cab, double rate = 48000.0, int block = 512)
{
    cab.setNonRealtime (true);
    cab.prepare (rate, block);
}

/** Holds a cabinet's renders at their start until released; releases on destruction. */
struct HeldRender
{
    explicit HeldRender (CabModule& heldCab) : cab (heldCab)
    {
        // The gate captures its own shared pointer to the event, not this object, so a render
        // still waiting keeps the event alive after the HeldRender is gone. The wait has no
        // timeout: without a signal that render would stay blocked.
        cab.setRenderGateForTesting ([shared = release] (int) { shared->wait (-1); });
    }
    ~HeldRender() { letGo(); }
    void letGo()
    {
        // The signal comes first and frees a render that is already waiting; clearing the gate
        // then concerns later ones. A second call, from the destructor after an explicit letGo,
        // changes nothing.
        release->signal();
        cab.setRenderGateForTesting ({});
    }
    // A plain reference, so the module must outlive this object. The tests declare the HeldRender
    // after the CabHost, which destroys it first.
    CabModule& cab;
    // Manual reset: once signalled the event stays signalled, so a render that still picks up the
    // old gate passes straight through.
    std::shared_ptr<juce::WaitableEvent> release = std::make_shared<juce::WaitableEvent> (true);
};

/** The largest step between neighbouring samples. */
float largestStep (const std::vector<float>& v, size_t from, size_t to)
{
    float step = 0.0f;
    // Starts at 1 or later because each sample is compared with the one before it. The end is
    // exclusive and must not exceed the vector's size; { 0, 0.5, 0.2 } from 0 to 3 gives 0.5.
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        step = std::max (step, std::abs (v[i] - v[i - 1]));
    return step;
}
} // namespace

TEST (CabModule, IdentityParametersAndDefaults)
{
    CabHost h;
    EXPECT_EQ (h.cab (0).getInfo().id, "cab");
    EXPECT_EQ (h.cab (1).getInfo().id, "cab2");
    EXPECT_EQ (h.cab (1).getInfo().name, "Cab B");
    EXPECT_EQ (h.cab (1).getInfo().type, nq::ampsim::ModuleInfo::Type::cab);
    EXPECT_FALSE (h.cab (0).getInfo().stereo);

    struct Row
    {
        const char* id;
        float value;
    };
    for (const auto& row :
         { Row { "cab2.model", 0 }, Row { "cab2.speaker", 0 }, Row { "cab2.mic1Type", 0 }, Row { "cab2.mic2Type", 2 },
           Row { "cab2.mic1Axis", 0.2f }, Row { "cab2.mic2Axis", -0.6f }, Row { "cab2.mic1Distance", 3 },
           Row { "cab2.mic2Distance", 20 }, Row { "cab2.mic2Angle", 0 }, Row { "cab2.mix", 30 },
           Row { "cab2.width", 50 }, Row { "cab2.phase", 0 }, Row { "cab2.lowCut", 60 }, Row { "cab2.highCut", 12000 },
           Row { "cab2.room", 0 }, Row { "cab2.roomMix", 25 }, Row { "cab2.roomDistance", 2 } })
    {
        SCOPED_TRACE (row.id);
        ASSERT_NE (h.host.parameter (row.id), nullptr);
        EXPECT_NEAR (h.host.raw (row.id).load(), row.value, 1e-6);
    }
    auto* speaker = dynamic_cast<juce::AudioParameterChoice*> (h.host.parameter ("cab.speaker"));
    ASSERT_NE (speaker, nullptr);
    EXPECT_EQ (speaker->choices[0], "As built");
    // "As built" takes entry 0, so choice n stands for speaker n - 1 and the list is one longer
    // than the speakers.
    EXPECT_EQ (speaker->choices.size(), (int)h.cab().getSpeakers().size() + 1);
    EXPECT_EQ (h.host.parameter ("cab.mic1Distance")->getLabel(), "cm");
    EXPECT_EQ (h.host.parameter ("cab.roomDistance")->getLabel(), "m");
    EXPECT_EQ (h.host.parameter ("cab.mic2Distance")->getName (64), "Mic 2 distance");
}

TEST (CabModule, SpeakerChoiceAndLoadFollowTheParametersAtOnce)
{
    CabHost h;
    auto& cab = h.cab();
    const auto& cabs = cab.getModels();
    const auto& speakers = cab.getSpeakers();
    for (size_t c = 0; c < cabs.size(); ++c)
    {
        // The speaker choice is still 0 here, so each request must resolve to the cabinet's
        // default speaker. Nothing has been prepared or rendered: request and load come from the
        // parameters alone.
        h.host.raw ("cab.model") = (float)c;
        const auto request = cab.currentRequest();
        EXPECT_EQ (request.cab, (int)c);
        EXPECT_EQ (speakers[(size_t)request.speaker].id, cabs[c].defaultSpeaker) << cabs[c].id;
        EXPECT_EQ (cab.getSpeakerLoad().reOhms, speakers[(size_t)request.speaker].reOhms);
    }
    h.host.raw ("cab.speaker") = 3.0f; // the third speaker of the list, whatever the cabinet
    EXPECT_EQ (cab.currentRequest().speaker, 2);
    EXPECT_EQ (cab.getSpeakerLoad().reOhms, speakers[2].reOhms);
    // An index past the end is limited to the last cabinet instead of reaching outside the list.
    h.host.raw ("cab.model") = 99.0f;
    EXPECT_EQ (cab.currentRequest().cab, (int)cabs.size() - 1);
}

TEST (CabModule, BothCabinetsFollowTheFirstAmpsQuality)
{
    CabHost h;
    // Realtime quality is limited to 0 to 2: 5 becomes 2 and -1 becomes 0.
    for (auto [quality, expected] : { std::pair { 0.0f, 0 }, { 2.0f, 2 }, { 5.0f, 2 }, { -1.0f, 0 } })
    {
        h.host.raw ("amp.quality") = quality;
        EXPECT_EQ (h.cab (0).currentRequest().quality, expected);
        EXPECT_EQ (h.cab (1).currentRequest().quality, expected);
    }
    // The parameter was left at -1, which gives 0 in real time, so the 3 comes from the offline
    // flag alone.
    h.cab (1).setNonRealtime (true);
    EXPECT_EQ (h.cab (1).currentRequest().quality, 3);

    // The request carries a rounded impedance: 0.537 is reported as 0.55.
    h.cab().setSourceImpedance ([] { return 0.537; });
    EXPECT_FLOAT_EQ (h.cab().currentRequest().sourceImpedance, 0.55f);
}

TEST (CabModule, OneChannelBlocksPassAndTheInputPlaysDryUntilRendered)
{
    CabHost h;
    auto& cab = h.cab();
    prepareOffline (cab);
    std::vector<float> mono (64, 0.5f);
    run (cab, mono);
    EXPECT_EQ (mono, std::vector<float> (64, 0.5f));

    // Offline the first block is already convolved.
    const auto [left, right] = play (cab);
    EXPECT_GT (energy (left), 1e-3);
    EXPECT_GT (energy (right), 1e-3);

    // A module that was never sent a request plays its input dry.
    CabModule lone (0);
    lone.prepare (48000.0, 512);
    const auto [l, r] = play (lone);
    EXPECT_GT (energy (l), 1e-3);
    EXPECT_GT (energy (r), 1e-3);

    // Realtime: rendered on the thread, then audible.
    cab.setNonRealtime (false);
    cab.prepare (44100.0, 256);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    EXPECT_GT (energy (play (cab, 256).first), 1e-3);
}

TEST (CabModule, MixWidthPhaseAndRoom)
{
    CabHost h;
    auto& cab = h.cab();
    // Mix 0 leaves microphone 1 alone and width 100 puts it fully on the left, so the right
    // channel must be exactly zero, not merely quiet.
    h.host.raw ("cab.mix") = 0.0f;
    h.host.raw ("cab.width") = 100.0f;
    prepareOffline (cab);
    const auto mic1Only = play (cab);
    EXPECT_GT (energy (mic1Only.first), 1e-3);
    EXPECT_EQ (energy (mic1Only.second), 0.0);

    // At mix 100 microphone 2 plays alone, so switching the phase must negate each sample exactly.
    // With microphone 1 mixed in, the output would not simply change sign.
    h.host.raw ("cab.mix") = 100.0f;
    h.host.raw ("cab.width") = 0.0f;
    const auto plain = play (cab);
    h.host.raw ("cab.phase") = 1.0f;
    const auto inverted = play (cab);
    ASSERT_GT (energy (plain.first), 1e-3);
    for (size_t i = 0; i < plain.first.size(); ++i)
    {
        ASSERT_EQ (inverted.first[i], -plain.first[i]);
        ASSERT_EQ (inverted.second[i], -plain.second[i]);
    }

    // Room 0 leaves the room engines idle; a room at level 0 is skipped as well.
    h.host.raw ("cab.phase") = 0.0f;
    h.host.raw ("cab.mix") = 30.0f;
    EXPECT_FALSE (cab.isRoomLoaded());
    const auto dry = play (cab);
    h.host.raw ("cab.room") = 2.0f;
    h.host.raw ("cab.roomMix") = 0.0f;
    // Preparing again loads the newly chosen room. Its level is 0, so the output must still equal
    // the dry play bit for bit.
    cab.prepare (48000.0, 512);
    EXPECT_TRUE (cab.isRoomLoaded());
    EXPECT_EQ (play (cab), dry);
    h.host.raw ("cab.roomMix") = 50.0f;
    EXPECT_NE (play (cab), dry);
}

TEST (CabModule, HighCutIsLimitedBelowNyquistAndLowCutIsNot)
{
    CabHost h;
    auto& cab = h.cab();
    h.host.raw ("cab.highCut") = 20000.0f;
    prepareOffline (cab, 44100.0);
    // One play comes first, so that the cut in use is read after audio has been processed.
    play (cab);
    // 19845 is 0.45 times 44100, below the Nyquist frequency of 22050, and replaces the 20000 that
    // was asked for.
    EXPECT_DOUBLE_EQ (cab.getHighCutInUse(), 19845.0);
    for (const auto& v : play (cab).first)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (CabModule, OnlyWhatChangedIsRenderedAgain)
{
    CabHost h;
    auto& cab = h.cab();
    // With a room chosen, the first render also counts one for the room, which gives the later
    // comparisons a starting point.
    h.host.raw ("cab.room") = 1.0f;
    cab.prepare (48000.0, 256);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    const auto start = cab.getRenderCounts();
    EXPECT_EQ (start.mic1, 1);
    EXPECT_EQ (start.room, 1);

    // Writing the raw value is enough before the wait; no explicit update call is needed.
    h.host.raw ("cab.mic2Distance") = 7.0f;
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    auto counts = cab.getRenderCounts();
    EXPECT_EQ (counts.mic1, start.mic1);
    EXPECT_EQ (counts.mic2, start.mic2 + 1);
    EXPECT_EQ (counts.room, start.room);

    h.host.raw ("cab.roomDistance") = 4.0f;
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    EXPECT_EQ (cab.getRenderCounts().room, start.room + 1);
    EXPECT_EQ (cab.getRenderCounts().mic2, start.mic2 + 1);

    // A new rate renders everything again, with no parameter changed.
    cab.prepare (44100.0, 256);
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    counts = cab.getRenderCounts();
    // Microphone 1 had no change before the new rate, so it is one above the start. Microphone 2
    // and the room each had one earlier change, so they are two above it.
    EXPECT_EQ (counts.mic1, start.mic1 + 1);
    EXPECT_EQ (counts.mic2, start.mic2 + 2);
    EXPECT_EQ (counts.room, start.room + 2);

    // Requests that arrive while a render is under way are folded into one further render of the newest.
    const int before = cab.getRenderCounts().renders;
    {
        // While the test holds this lock no render can complete, so the three distances pile up.
        // The scope must end before waitUntilRendered, which needs the renderer to finish.
        const juce::ScopedLock busy (cab.getRenderLockForTesting());
        for (float distance : { 10.0f, 11.0f, 12.0f })
        {
            h.host.raw ("cab.mic1Distance") = distance;
            cab.updateOnMessageThread();
        }
        EXPECT_EQ (cab.getRenderStatus(), "Calculating cabinet and microphones...");
    }
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    EXPECT_EQ (cab.getRenderStatus(), "Cabinet calculated");
    // Two renders if the renderer had already taken an earlier distance when the lock stopped it,
    // one if it saw just the newest.
    EXPECT_LE (cab.getRenderCounts().renders - before, 2);
    EXPECT_GE (cab.getRenderCounts().renders - before, 1);
    const int settled = cab.getRenderCounts().renders;
    cab.updateOnMessageThread(); // nothing changed: nothing is sent
    ASSERT_TRUE (cab.waitUntilRendered (20000));
    EXPECT_EQ (cab.getRenderCounts().renders, settled);
}

// The renderer held: only what prepare renders itself can play.
TEST (CabModule, ARealTimePrepareRendersTheCloseMicrophonesForTheFirstBlock)
{
    CabHost h;
    auto& cab = h.cab();
    // The gate is set before prepare, so the background renderer cannot supply the response that
    // is heard below.
    HeldRender held (cab);
    cab.prepare (48000.0, 256);
    EXPECT_TRUE (cab.isReady());
    EXPECT_EQ (cab.getRenderCounts().mic1, 1);

    // An impulse in: dry, nothing follows it; through the cabinet, its response does.
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    left[0] = 1.0f;
    run (cab, left, &right);
    // The first 16 samples are left out because a dry impulse would put all its energy into sample
    // 0.
    EXPECT_GT (energy ({ left.begin() + 16, left.end() }), 1.0e-6) << "the first block played dry";
}

TEST (CabModule, PlaysWhatItHadWhileBuildingThenFadesIntoTheNewResponseWithoutAJump)
{
    CabHost h;
    auto& cab = h.cab (0);
    auto& reference = h.cab (1); // keeps the responses both had at first
    // Both modules are prepared before the gates go in, with the same rate, block size and default
    // settings, so they start with equal responses.
    cab.prepare (48000.0, 256);
    reference.prepare (48000.0, 256);
    HeldRender held (cab), heldReference (reference);
    // Another cabinet for the first: its render is held, so it keeps playing the one it had.
    auto* model = h.host.parameter (cab.idOf ("model"));
    ASSERT_NE (model, nullptr);
    // This call takes a normalised value, so 1.0 selects the last cabinet of the choice, not index
    // 1.
    model->setValueNotifyingHost (1.0f);
    cab.updateOnMessageThread();

    // A steady 100 Hz tone through both.
    std::vector<float> out, kept;
    double phase = 0.0;
    // The phase lives outside the lambda, which keeps the tone continuous from block to block. One
    // period is 480 samples, longer than a block of 256, so restarting it would add jumps of its
    // own.
    const auto block = [&]
    {
        std::vector<float> left (256), right (256), otherLeft, otherRight (256);
        for (auto& x : left)
        {
            x = 0.5f * (float)std::sin (phase);
            phase += 2.0 * std::numbers::pi * 100.0 / 48000.0;
        }
        // Copied before run overwrites left, so both cabinets get the same input.
        otherLeft = left;
        run (cab, left, &right);
        run (reference, otherLeft, &otherRight);
        out.insert (out.end(), left.begin(), left.end());
        kept.insert (kept.end(), otherLeft.begin(), otherLeft.end());
    };
    for (int b = 0; b < 40; ++b)
        block();
    const auto heldLength = out.size();
    EXPECT_GT (*std::max_element (out.begin(), out.end()), 0.1f) << "a cabinet still being built plays what it had";
    EXPECT_EQ (out, kept);

    held.letGo();
    // Blocks have to be played while waiting, because the change-over shows up in the processed
    // audio. Just the newest 256 samples are compared with the reference.
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            block();
            float difference = 0.0f;
            for (size_t i = out.size() - 256; i < out.size(); ++i)
                difference = std::max (difference, std::abs (out[i] - kept[i]));
            return difference > 1.0e-3f;
        }))
        << "the new response takes over";
    for (int b = 0; b < 40; ++b) // past the change-over
        block();
    // The renderer marks its work done just after the response it published starts playing.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return cab.getRenderStatus() == "Cabinet calculated"; }))
        << cab.getRenderStatus();

    // The change from the old response to the new one is no larger a step than the steady sound on either side.
    const auto steady =
        std::max (largestStep (out, 2048, heldLength), largestStep (out, out.size() - 2048, out.size()));
    EXPECT_LE (largestStep (out, 2048, out.size()), 1.5f * steady);
}
