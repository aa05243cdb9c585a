/*
 * Counts heap activity while modules run as the audio thread would run them. ModuleTestHost owns
 * the modules and their parameters, which are set through raw values before prepare. An
 * AllocationCounter is then opened after all setup, so that whatever it sees comes from the
 * processing calls.
 */
#include "ModuleTestHost.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/effects/CompressorModule.h"
#include "nq/ampsim/effects/ModulationModule.h"
#include "nq/ampsim/effects/PhaserModule.h"
#include "nq/ampsim/effects/WahModule.h"
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

TEST (ModuleAllocations, ProcessBypassAndResetAllocateNothing)
{
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0), std::make_unique<CompressorModule> (0),
                                      std::make_unique<WahModule> (0), std::make_unique<ModulationModule> (0),
                                      std::make_unique<PhaserModule> (0)));
    host.raw ("cab.room") = 1.0f;
    host.raw ("wah.auto") = 1.0f;
    host.module<CabModule>().setNonRealtime (true);
    // The bound must match the number of modules given to the host, since the index goes straight
    // into its list.
    for (size_t i = 0; i < 5; ++i)
        host.module<Module> (i).prepare (48000.0, 256);

    std::vector<float> left (256), right (256);
    for (size_t i = 0; i < 5; ++i)
    {
        auto& module = host.module<Module> (i);
        SCOPED_TRACE (module.getInfo().id);
        // The first block may install what prepare handed over; count from the second.
        run (module, left, &right);
        nq::test::AllocationCounter counter;
        for (int pass = 0; pass < 4; ++pass)
        {
            // Processing is in place, so the input is rewritten for each pass: a 17-sample ramp up
            // to about 0.28, shifted by one sample per pass.
            for (size_t s = 0; s < left.size(); ++s)
                left[s] = 0.3f * (float)((s + (size_t)pass) % 17) / 17.0f;
            run (module, left, &right);
            float* channels[] = { left.data(), right.data() };
            module.processBypassed (juce::dsp::AudioBlock<float> (channels, 2, left.size()));
            // Resetting last makes the next pass process from a cleared state, so that path is
            // counted too.
            module.reset();
        }
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST (ModuleAllocations, HandingARenderedResponseToTheEnginesAllocatesNothing)
{
    ModuleTestHost host (makeModules (std::make_unique<CabModule> (0)));
    auto& cab = host.module<CabModule>();
    host.raw ("cab.room") = 1.0f;
    cab.prepare (48000.0, 256);
    // The renderer posts its responses; the audio thread takes them over in its next block.
    while (!cab.isReady())
        std::this_thread::yield();

    std::vector<float> left (256, 0.25f), right (256);
    // Opened before the first block, unlike in the test above, because the takeover in that block
    // is what is measured.
    nq::test::AllocationCounter counter;
    run (cab, left, &right);
    EXPECT_EQ (counter.allocations(), 0u);
    // Releases are checked separately: freeing a replaced response on the audio thread would fail
    // here even with no new allocation.
    EXPECT_EQ (counter.releases(), 0u);
}
