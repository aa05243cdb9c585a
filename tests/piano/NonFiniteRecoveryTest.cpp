/*
 * Feeds NaN or infinity into each stage that keeps state between sections, and checks that it
 * returns to finite, audible output without being reset. One helper per stage warms it up with
 * ordinary input, spoils it, then records two stretches of output: one straight afterwards and one
 * where it is asked to sound again. A single table test runs the helpers with their different bad
 * values and applies the same three checks to each recording.
 */
#include "HeldJobs.h"
#include "PianoTestSupport.h"

#include "nq/piano/board/BoardFile.h"
#include "nq/piano/body/InstrumentBody.h"
#include "nq/piano/engine/OutputStage.h"
#include "nq/piano/body/Soundboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

/** What a stage gave from the section after the one that carried the bad value: first fed its ordinary
    input again, then asked to sound once more. */
struct Recovery
{
    std::vector<float> afterwards;
    std::vector<float> soundingAgain;
};

/** n samples of a 220 Hz sine at the given level, from sample offset on. */
std::vector<float> sine (std::size_t n, float level, std::size_t offset = 0)
{
    std::vector<float> x (n);
    // Time counts from the offset, so sections made with a growing offset form one unbroken sine;
    // a jump at each border would be a disturbance of its own.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = level * (float)std::sin (2.0 * std::numbers::pi * 220.0 * (double)(offset + i) / rate);
    return x;
}

// Writes all of the left channel, then all of the right. The recordings are only tested for
// finiteness and peak, so the order has no effect.
void append (std::vector<float>& to, const juce::AudioBuffer<float>& b, int n)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            to.push_back (b.getSample (c, i));
}

/** The engine's mix of a few sections. */
void renderEngine (PianoEngine& engine, std::vector<float>& to, int sections)
{
    // A section is 256 samples, so 20 sections are 5120.
    const auto mono = test::renderMono (engine, (std::size_t)sections * 256);
    to.insert (to.end(), mono.begin(), mono.end());
}

// The bad value enters through spoil, and mend takes back a setting that would otherwise stay bad.
// When the bad value is a single strike there is nothing to take back, and mend may do nothing.
Recovery engineStrikeWith (const std::function<void (PianoEngine&)>& spoil,
                           const std::function<void (PianoEngine&)>& mend)
{
    auto engine = test::preparedEngine();
    // A healthy note is already ringing when the bad value arrives, so the test also covers damage
    // to sound in progress.
    engine->noteOn (48, 0.7f);
    test::renderMono (*engine, 2048);
    spoil (*engine);
    // These two are struck while the bad setting is in force, and all of the first recording is
    // made before it is mended. The engine must therefore stay finite with the bad value still
    // set.
    engine->noteOn (60, 0.8f);
    engine->noteOn (64, 0.8f);
    Recovery r;
    renderEngine (*engine, r.afterwards, 20);
    // Mended before the next strike, so that key 67 must sound normally.
    mend (*engine);
    engine->noteOn (67, 0.8f);
    renderEngine (*engine, r.soundingAgain, 20);
    return r;
}

Recovery soundboardForcedWith (float bad)
{
    // Static, so the boards are fetched once and shared by the runs with NaN and with infinity.
    static const std::array<BoardData, 3> boards { boardData (ModelKind::SmallGrand), boardData (ModelKind::Upright),
                                                   boardData (ModelKind::ConcertGrand) };
    Soundboard board;
    board.prepare (rate, boards);
    board.select (ModelKind::SmallGrand);
    board.setPerspective (0.3f, 0.5f);
    Soundboard::PortBuffers forces {}, motion {};
    Soundboard::Listening listening {};
    // Every port is listened to, because the motion of the ports is recorded along with the two
    // output channels. A bad value that stayed in the motion alone would otherwise go unseen.
    listening.fill (true);
    std::array<float, 256> left {}, right {};
    const auto run = [&] (std::vector<float>* to, float force)
    {
        // Cleared before each section, so what is recorded comes from this section alone.
        left.fill (0.0f);
        right.fill (0.0f);
        forces = {};
        // The force is a single sample at the start of one port; the rest of the section is the
        // board ringing on.
        forces[3][0] = force;
        board.process (Soundboard::Bank::keys, forces, 256, left, right, &motion, listening, nullptr);
        if (to != nullptr)
        {
            to->insert (to->end(), left.begin(), left.end());
            to->insert (to->end(), right.begin(), right.end());
            for (const auto& port : motion)
                to->insert (to->end(), port.begin(), port.end());
        }
    };
    // An ordinary push first, so the board is moving when the bad force hits it.
    run (nullptr, 1.0f);
    run (nullptr, bad);
    Recovery r;
    // No force at all for 20 sections: whatever comes out now is the board's own state, which must
    // hold nothing bad.
    for (int i = 0; i < 20; ++i)
        run (&r.afterwards, 0.0f);
    // A fresh push of the ordinary size, then ten sections for the board to answer it.
    run (&r.soundingAgain, 1.0f);
    for (int i = 0; i < 10; ++i)
        run (&r.soundingAgain, 0.0f);
    return r;
}

Recovery bodyGivenSectionWith (float bad)
{
    auto jobs = std::make_unique<test::HeldJobs>();
    // Ownership of the jobs moves into the body on the next line, so a plain pointer is kept to
    // run them by hand after prepare.
    auto* held = jobs.get();
    InstrumentBody built (std::move (jobs));
    built.prepare (rate, 256, ModelKind::SmallGrand, 0.5, 0.5);
    held->runAll();
    const auto& board = boardData (ModelKind::SmallGrand);
    Perspective p { 0.8f, 0.6f, 0.7f, 0.5f, 0.6f }; // lid half open: its filters run too
    juce::AudioBuffer<float> out (2, 256);
    std::size_t offset = 0;
    const auto run = [&] (std::vector<float>* to, float level, float spoiled)
    {
        const auto x = sine (256, level, offset);
        offset += 256;
        auto first = x;
        // Only sample 17 differs. It goes into the left direct signal and all the zones, while the
        // board signals and the right direct signal keep the clean sine.
        first[17] = spoiled;
        PianoEngine::Section s;
        s.boardLeft = s.boardRight = x;
        s.directLeft = first;
        s.directRight = x;
        for (auto& zone : s.zones)
            zone = first;
        out.clear();
        built.process (out, 0, 256, s, board, p);
        if (to != nullptr)
            append (*to, out, 256);
    };
    // Here the replaced sample is an ordinary 0.1, so the filters settle on finite input before
    // the bad section.
    for (int i = 0; i < 8; ++i)
        run (nullptr, 0.1f, 0.1f);
    run (nullptr, 0.1f, bad);
    Recovery r;
    // Sample 17 is now zero, a harmless dip. 40 sections at 48 kHz are 10240 samples, about 0.21
    // s.
    for (int i = 0; i < 40; ++i)
        run (&r.afterwards, 0.1f, 0.0f);
    for (int i = 0; i < 4; ++i)
        run (&r.soundingAgain, 0.1f, 0.0f);
    return r;
}

Recovery outputStageWith (std::function<void (juce::AudioBuffer<float>&, OutputStage::Settings&)> spoil)
{
    OutputStage stage;
    stage.prepare (rate);
    OutputStage::Settings settings;
    // Both EQ bands are moved off zero and the compressor is on, so that their state is at work.
    // The 0.5 sine peaks near -6 dB, well above the threshold of -30.
    settings.eqLow = 4.0f;
    settings.eqHigh = -3.0f;
    settings.compOn = true;
    settings.compThreshold = -30.0f;
    juce::AudioBuffer<float> buffer (2, 256);
    std::size_t offset = 0;
    const auto run = [&] (std::vector<float>* to, bool spoiled)
    {
        const auto x = sine (256, 0.5f, offset);
        offset += 256;
        for (int c = 0; c < 2; ++c)
            std::copy (x.begin(), x.end(), buffer.getWritePointer (c));
        // A fresh copy for each section, so a spoiled setting lasts for that one section and the
        // next gets the good values again.
        auto s = settings;
        // The callback is given both the samples and the settings, so one helper serves bad audio
        // and bad parameters alike.
        if (spoiled)
            spoil (buffer, s);
        stage.process (buffer, 256, s);
        if (to != nullptr)
            append (*to, buffer, 256);
    };
    for (int i = 0; i < 8; ++i)
        run (nullptr, false);
    run (nullptr, true);
    Recovery r;
    for (int i = 0; i < 20; ++i)
        run (&r.afterwards, false);
    run (&r.soundingAgain, false);
    return r;
}
} // namespace

TEST (NonFiniteRecovery, EveryRecursiveStageRecoversByItself)
{
    // Each row pairs a description with a run that builds its own stage, so no damage carries over
    // from one case to the next.
    const struct
    {
        const char* stage;
        std::function<Recovery()> run;
    } cases[] {
        { "keys struck with felt hardness that is not a number",
          []
          {
              return engineStrikeWith (
                  [] (PianoEngine& e)
                  {
                      // Voicing is read, changed in one field and written back, so the other
                      // fields keep their values.
                      auto v = e.getVoicing();
                      v.hardness = notANumber;
                      e.setVoicing (v);
                  },
                  [] (PianoEngine& e)
                  {
                      auto v = e.getVoicing();
                      v.hardness = 1.0;
                      e.setVoicing (v);
                  });
          } },
        { "keys struck with infinitely hard felt",
          []
          {
              return engineStrikeWith (
                  [] (PianoEngine& e)
                  {
                      auto v = e.getVoicing();
                      v.hardness = infinite;
                      e.setVoicing (v);
                  },
                  [] (PianoEngine& e)
                  {
                      auto v = e.getVoicing();
                      v.hardness = 1.0;
                      e.setVoicing (v);
                  });
          } },
        { "keys struck through a velocity curve that is not a number",
          []
          {
              return engineStrikeWith ([] (PianoEngine& e) { e.setVelocityCurve (notANumber); },
                                       [] (PianoEngine& e) { e.setVelocityCurve (1.0); });
          } },
        { "keys struck at a velocity that is not a number",
          [] { return engineStrikeWith ([] (PianoEngine& e) { e.noteOn (72, notANumber); }, [] (PianoEngine&) {}); } },
        { "the soundboard pushed with a force that is not a number", [] { return soundboardForcedWith (notANumber); } },
        { "the soundboard pushed with an infinite force", [] { return soundboardForcedWith (infinite); } },
        { "the instrument body given a section that is not a number",
          [] { return bodyGivenSectionWith (notANumber); } },
        { "the instrument body given an infinite section", [] { return bodyGivenSectionWith (-infinite); } },
        { "the output stage given a sample that is not a number",
          []
          {
              // Only the left channel gets the bad sample; the right one is fed cleanly.
              return outputStageWith ([] (juce::AudioBuffer<float>& b, OutputStage::Settings&)
                                      { b.setSample (0, 100, notANumber); });
          } },
        { "the output stage given a volume that is not a number",
          [] {
              return outputStageWith ([] (juce::AudioBuffer<float>&, OutputStage::Settings& s)
                                      { s.volume = notANumber; });
          } },
        { "the output stage given a compressor threshold that is not a number",
          []
          {
              return outputStageWith ([] (juce::AudioBuffer<float>&, OutputStage::Settings& s)
                                      { s.compThreshold = notANumber; });
          } },
    };
    for (const auto& c : cases)
    {
        // Names the stage in any failure below, since all the cases share the same three checks.
        SCOPED_TRACE (c.stage);
        const auto r = c.run();
        EXPECT_TRUE (test::allFinite (r.afterwards));
        EXPECT_TRUE (test::allFinite (r.soundingAgain));
        // Silence is finite too, so a stage that muted itself for good would pass the checks
        // above. This one demands that it sounds again.
        EXPECT_GT (test::peakOf (r.soundingAgain), 1e-6f);
    }
}
