/*
 * Checks what mixers and pans write, sample by sample, against gains worked out separately. One
 * fixture puts the modules in a host and prepares them; a test then writes plain parameter values
 * into the host's raw store and calls mix or pan on its own buffers. Gains are state carried
 * between blocks: the first block after prepare or reset starts at its target, while a later
 * change is spread over the next block. Tests therefore use a fresh fixture or an unplayed module
 * where they want no ramp, and the ramp tests depend on the order of their calls.
 */
#include "../cab/ModuleTestHost.h"

#include "nq/ampsim/mixing/MixModule.h"
#include "nq/ampsim/mixing/PanModule.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// Tolerance for sums with gains near one. Results that must be exact, such as silence, are
// compared with EXPECT_EQ instead.
constexpr float rounding = 1.0e-6f;

/** A host with three mixers and four pans, as the pool has them. */
struct Routing
{
    // The order matters: the accessors below find a module by its slot, so the mixers must stay in
    // slots 0 to 2 and the pans in 3 to 6.
    ModuleTestHost host { makeModules (std::make_unique<MixModule> (0), std::make_unique<MixModule> (1),
                                       std::make_unique<MixModule> (2), std::make_unique<PanModule> (0),
                                       std::make_unique<PanModule> (1), std::make_unique<PanModule> (2),
                                       std::make_unique<PanModule> (3)) };

    MixModule& mixer (size_t i = 0) { return host.module<MixModule> (i); }
    // Skips the three mixers: panner (1) is slot 4, whose parameter ids start with "pan2".
    PanModule& panner (size_t i = 0) { return host.module<PanModule> (3 + i); }

    Routing()
    {
        // 512 is less than the 1000 and 1500 samples that later tests pass at once, so those also
        // cover blocks longer than the prepared size.
        for (size_t i = 0; i < 3; ++i)
            mixer (i).prepare (48000.0, 512);
        for (size_t i = 0; i < 4; ++i)
            panner (i).prepare (48000.0, 512);
    }
};

// A slow sine with a period of about 628 samples. It starts at 0.3 rad, so v[0] is 0.296 times the
// scale and even the first sample shows a wrong gain.
std::vector<float> ramp (size_t length, float scale = 1.0f)
{
    std::vector<float> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = scale * std::sin (0.01f * (float)i + 0.3f);
    return v;
}
} // namespace

TEST (MixAndPan, IdentitiesAndParameters)
{
    Routing routing;
    struct Row
    {
        size_t module;
        const char* id;
        const char* name;
    };
    // The number is the slot in the host, so 6 is the fourth pan.
    const Row rows[] { { 0, "mix", "Mixer" }, { 1, "mix2", "Mixer B" }, { 2, "mix3", "Mixer C" },
                       { 3, "pan", "Pan" },   { 4, "pan2", "Pan B" },   { 6, "pan4", "Pan D" } };
    for (const auto& row : rows)
    {
        const auto& info = routing.host.module<Module> (row.module).getInfo();
        EXPECT_EQ (info.id, row.id);
        EXPECT_EQ (info.name, row.name);
        EXPECT_EQ (info.type, ModuleInfo::Type::routing);
        EXPECT_TRUE (info.stereo);
        EXPECT_FALSE (info.hasBypass());
        EXPECT_EQ (bypassParameter (info), nullptr);
    }

    // A parameter's name is the module's name followed by its own, here "Mixer B" and "B Pan". The
    // limit of 100 characters is wide enough to cut nothing.
    EXPECT_EQ (routing.host.parameter ("mix2.bPan")->getName (100), "Mixer B B Pan");
    EXPECT_EQ (routing.host.parameter ("mix.aLevel")->getName (100), "Mixer A Level");
    EXPECT_EQ (routing.host.parameter ("mix3.aMute")->getName (100), "Mixer C A Mute");
    EXPECT_EQ (routing.host.parameter ("pan3.pan")->getName (100), "Pan C Position");
    EXPECT_EQ (routing.host.parameter ("pan4.level")->getLabel(), "dB");
    EXPECT_FLOAT_EQ (routing.host.parameter ("pan.level")->getNormalisableRange().start, -60.0f);
    EXPECT_FLOAT_EQ (routing.host.parameter ("pan.level")->getNormalisableRange().end, 12.0f);

    const auto panel = routing.mixer().describe();
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ (panel.sections.size(), 2u);
    EXPECT_EQ (panel.sections[1].title, "Input B");
    ASSERT_EQ (panel.sections[1].controls.size(), 3u);
    EXPECT_EQ (panel.sections[1].controls[1].parameterId, "mix.bPan");
    EXPECT_EQ (panel.sections[1].controls[0].tooltip,
               "Level of this path. Two equal signals in the centre add up to +3 dB");
    EXPECT_EQ (routing.panner().describe().sections.at (0).controls.at (0).parameterId, "pan.pan");
}

TEST (MixAndPan, MixerSumsByThePanLaw)
{
    struct Row
    {
        const char* what;
        bool twoInputs;
        bool stereo;
        float pan;
        float leftFromLeft, leftFromRight, rightFromLeft, rightFromRight; // per input
    };
    // Centre gain of one mono input: 0.7071, or -3 dB. Two equal inputs give 2 * 0.7071 = 1.414,
    // or +3 dB, while a centred stereo input keeps gain 1 on each side.
    const float h = std::sqrt (0.5f);
    const Row rows[] {
        { "two centred mono inputs add up to +3 dB", true, false, 0.0f, 2.0f * h, 0.0f, 2.0f * h, 0.0f },
        { "one centred mono input gives -3 dB", false, false, 0.0f, h, 0.0f, h, 0.0f },
        { "a centred stereo input passes unchanged", false, true, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },
        { "stereo panned right puts both sides on the right", false, true, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { "mono hard left stays on the left", false, false, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A fresh fixture for each row, so the only block starts at this row's pan. A reused mixer
        // would ramp over from the previous row's gains and miss the expected values.
        Routing routing;
        routing.host.raw ("mix.aPan") = row.pan;
        routing.host.raw ("mix.bPan") = row.pan;
        // The right side differs in sign and size, so swapped channels can't pass.
        const auto left = ramp (300), right = ramp (300, -0.5f);
        // The 9 stays visible if a sample is skipped, and shifts the result if the mixer adds to
        // the output instead of overwriting it.
        std::vector<float> outLeft (300, 9.0f), outRight (300, 9.0f);
        // A null right pointer marks a mono source; a default Source is an input with nothing
        // connected.
        const MixModule::Source source { left.data(), row.stereo ? right.data() : nullptr };
        routing.mixer().mix (source, row.twoInputs ? source : MixModule::Source {}, outLeft.data(), outRight.data(),
                             300);
        for (size_t i = 0; i < 300; ++i)
        {
            const float r = row.stereo ? right[i] : 0.0f;
            ASSERT_NEAR (outLeft[i], row.leftFromLeft * left[i] + row.leftFromRight * r, rounding) << i;
            ASSERT_NEAR (outRight[i], row.rightFromLeft * left[i] + row.rightFromRight * r, rounding) << i;
        }
    }
}

TEST (MixAndPan, PanNodePlacesMonoAndStereoPaths)
{
    Routing routing;
    auto& pan = routing.panner();

    // Hard left: whatever the right buffer held never leaks through, not even NaN.
    routing.host.raw ("pan.pan") = -1.0f;
    auto left = ramp (256);
    // pan works in place, so the expected values need their own copy.
    const auto input = left;
    // NaN times a zero gain is still NaN, so the exact zeros below can't come from scaling this
    // buffer: a mono path has to overwrite it without using its contents.
    std::vector<float> right (256, std::numeric_limits<float>::quiet_NaN());
    pan.pan (left.data(), right.data(), false, 256);
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_NEAR (left[i], input[i], rounding);
        ASSERT_EQ (right[i], 0.0f);
    }

    // A stereo path at the centre passes unchanged; at +1 the left side moves over to the right.
    auto& centred = routing.panner (1);
    auto l = ramp (256), r = ramp (256, -0.7f);
    const auto inL = l, inR = r;
    centred.pan (l.data(), r.data(), true, 256);
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_NEAR (l[i], inL[i], rounding);
        ASSERT_NEAR (r[i], inR[i], rounding);
    }
    // A pan that has not played yet, so +1 holds from the first sample with no ramp from the
    // centre.
    auto& right1 = routing.panner (2);
    routing.host.raw ("pan3.pan") = 1.0f;
    l = inL;
    r = inR;
    right1.pan (l.data(), r.data(), true, 256);
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_NEAR (l[i], 0.0f, rounding);
        // Both sides add at full gain: sample 0 is 0.296 - 0.207 = 0.089.
        ASSERT_NEAR (r[i], inL[i] + inR[i], rounding);
    }
}

TEST (MixAndPan, LevelChangesRampOverOneBlockAndNotAfterPrepare)
{
    Routing routing;
    auto& pan = routing.panner();
    // Hard left gives a mono path gain 1 on the left, so a left buffer of ones shows the level
    // alone.
    routing.host.raw ("pan.pan") = -1.0f;
    routing.host.raw ("pan.level") = -6.0f;
    const float start = std::pow (10.0f, -6.0f / 20.0f);

    // The first block after prepare starts at the target.
    std::vector<float> left (100, 1.0f), right (100);
    pan.pan (left.data(), right.data(), false, 100);
    EXPECT_NEAR (left.front(), start, rounding);
    EXPECT_NEAR (left.back(), start, rounding);

    // -60 dB is silence, reached linearly over the next block.
    routing.host.raw ("pan.level") = -60.0f;
    // The previous call scaled the buffer in place, so the ones have to be put back.
    std::fill (left.begin(), left.end(), 1.0f);
    pan.pan (left.data(), right.data(), false, 100);
    // The ramp counts from k + 1: sample 0 already takes a step, 0.501 * 0.99 = 0.496, and sample
    // 99 lands on the target.
    for (int k = 0; k < 100; ++k)
        ASSERT_NEAR (left[(size_t)k], start * (1.0f - (float)(k + 1) / 100.0f), rounding) << k;
    EXPECT_EQ (left.back(), 0.0f);

    // reset re-arms: the next block jumps to the new target.
    routing.host.raw ("pan.level") = 0.0f;
    pan.reset();
    std::fill (left.begin(), left.end(), 1.0f);
    pan.pan (left.data(), right.data(), false, 100);
    // Without the reset, a ramp up from silence would give 1/100 here.
    EXPECT_NEAR (left.front(), 1.0f, rounding);

    // The mixer's inputs ramp the same way.
    auto& mixer = routing.mixer();
    routing.host.raw ("mix.aPan") = -1.0f;
    const std::vector<float> ones (50, 1.0f);
    std::vector<float> outL (50), outR (50);
    mixer.mix ({ ones.data(), nullptr }, {}, outL.data(), outR.data(), 50);
    EXPECT_NEAR (outL.front(), 1.0f, rounding);
    routing.host.raw ("mix.aLevel") = -60.0f;
    mixer.mix ({ ones.data(), nullptr }, {}, outL.data(), outR.data(), 50);
    // Sample 24 is step 25 of 50, so 1 - 25/50 = 0.5.
    EXPECT_NEAR (outL[24], 0.5f, rounding);
    EXPECT_EQ (outL.back(), 0.0f);
}

TEST (MixAndPan, MutedInputIsSilentEvenAtFullLevel)
{
    Routing routing;
    routing.host.raw ("mix.aLevel") = 12.0f;
    // Mute has to win over +12 dB, a gain of about 4. The outputs start at 1, so the silence must
    // really be written.
    routing.host.raw ("mix.aMute") = 1.0f;
    const auto in = ramp (200);
    std::vector<float> outL (200, 1.0f), outR (200, 1.0f);
    routing.mixer().mix ({ in.data(), in.data() }, {}, outL.data(), outR.data(), 200);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_TRUE (outL[i] == 0.0f && outR[i] == 0.0f) << i;

    // Both inputs unconnected give silence; an empty block changes nothing at all.
    std::fill (outL.begin(), outL.end(), 1.0f);
    // The second mixer has its mute untouched, so this silence comes from the missing sources.
    routing.mixer (1).mix ({}, {}, outL.data(), outR.data(), 200);
    EXPECT_EQ (outL[7], 0.0f);
    std::fill (outL.begin(), outL.end(), 1.0f);
    routing.mixer (1).mix ({ in.data(), nullptr }, {}, outL.data(), outR.data(), 0);
    EXPECT_EQ (outL[0], 1.0f);
}

TEST (MixAndPan, LongBlockIsOneSeamlessRampAndOutputsMayAliasInputA)
{
    // Two mixers take the same two blocks: the second writes over input A's own buffers.
    Routing routing;
    for (const char* id : { "mix", "mix2" })
    {
        const juce::String m (id);
        routing.host.raw (m + ".aPan") = 0.4f;
        routing.host.raw (m + ".bPan") = -0.8f;
        routing.host.raw (m + ".bLevel") = 3.0f;
    }
    const auto aLeft = ramp (1000), aRight = ramp (1000, 0.6f), b = ramp (1000, -0.9f);
    std::vector<float> outL (1000), outR (1000);
    auto aliasL = aLeft, aliasR = aRight;
    for (int block = 0; block < 2; ++block)
    {
        routing.mixer (0).mix ({ aLeft.data(), aRight.data() }, { b.data(), nullptr }, outL.data(), outR.data(), 1000);
        // The previous block left its output in these buffers, so the input is restored before
        // each call.
        aliasL = aLeft;
        aliasR = aRight;
        routing.mixer (1).mix ({ aliasL.data(), aliasR.data() }, { b.data(), nullptr }, aliasL.data(), aliasR.data(),
                               1000);
        // Exact equality: equal gains and input must give the same floats, whether or not the
        // output overwrites input A during the call.
        EXPECT_EQ (aliasL, outL);
        EXPECT_EQ (aliasR, outR);
        for (const char* id : { "mix", "mix2" })
            routing.host.raw (juce::String (id) + ".aLevel") = -12.0f; // the second block ramps
    }

    // Sample by sample, the second block is one ramp over all 1000 samples, across the 256 pieces.
    const auto a0 = PanGains::make (1.0f, 0.4f, true), a1 = PanGains::make (std::pow (10.0f, -0.6f), 0.4f, true);
    // B's settings were made before the first block, so its gains are constant in the second. A
    // mono source needs just the two gains from its left side.
    const auto bGains = PanGains::make (std::pow (10.0f, 0.15f), -0.8f, false);
    for (int k = 0; k < 1000; ++k)
    {
        // Pieces of 256 put joints at samples 256, 512 and 768; a ramp restarted at a joint would
        // leave this line.
        const float t = (float)(k + 1) / 1000.0f;
        const float ll = a0.leftToLeft + t * (a1.leftToLeft - a0.leftToLeft);
        const float rl = a0.rightToLeft + t * (a1.rightToLeft - a0.rightToLeft);
        const float lr = a0.leftToRight + t * (a1.leftToRight - a0.leftToRight);
        const float rr = a0.rightToRight + t * (a1.rightToRight - a0.rightToRight);
        const size_t i = (size_t)k;
        ASSERT_NEAR (outL[i], ll * aLeft[i] + rl * aRight[i] + bGains.leftToLeft * b[i], 1.0e-5f) << k;
        ASSERT_NEAR (outR[i], lr * aLeft[i] + rr * aRight[i] + bGains.leftToRight * b[i], 1.0e-5f) << k;
    }
}

TEST (MixAndPan, MixingAndPanningAllocateNothing)
{
    Routing routing;
    auto l = ramp (1500), r = ramp (1500, 0.5f);
    // Created after the buffers, so their allocations stay out of the count.
    nq::test::AllocationCounter counter;
    for (int pass = 0; pass < 3; ++pass)
    {
        routing.mixer().mix ({ l.data(), r.data() }, { r.data(), nullptr }, l.data(), r.data(), 1500);
        // Stereo on passes 0 and 2, mono on pass 1, so both paths run while counting.
        routing.panner().pan (l.data(), r.data(), pass % 2 == 0, 1500);
        routing.mixer().reset();
    }
    EXPECT_EQ (counter.count(), 0u);
}
