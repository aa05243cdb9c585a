#include <nq/ampsim/AmpSimProcessor.h>
#include <nq/drums/DrumsProcessor.h>
#include <nq/piano/PianoProcessor.h>
#include <nq/test/AllocationCounter.h>
#include <nq/test/RealTimeHarness.h>
#include <nq/wave/WaveProcessor.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{
/** Every product processor as a host runs it; each engine that comes adds its processor here. */
struct RealTimeCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    bool notes;
};

const RealTimeCase cases[] = {
    { "BraskoWithMetronome",
      []
      {
          auto brasko = std::make_unique<nq::ampsim::AmpSimProcessor>();
          brasko->getMetronome().enabled = true;
          return std::unique_ptr<juce::AudioProcessor> (std::move (brasko));
      },
      false },
    { "Ondrel", []
      { return std::make_unique<nq::wave::WaveProcessor>(); },
      true },
    { "Kettavo", []
      { return std::make_unique<nq::drums::DrumsProcessor>(); },
      true },
    { "Sostavo", []
      { return std::make_unique<nq::piano::PianoProcessor>(); },
      true },
};

class RealTimeProducts : public testing::TestWithParam<RealTimeCase>
{
};

TEST_P (RealTimeProducts, ProcessingAllocatesAndFreesNothing)
{
    const auto& product = GetParam();
    auto processor = product.make();
    for (double rate : { 44100.0, 96000.0 })
        for (int block : { 64, 512 })
            EXPECT_EQ (nq::test::heapTrafficWhileProcessing (*processor, { rate, block, 200, product.notes }), 0u)
                << rate << " Hz, " << block << " samples";
}

INSTANTIATE_TEST_SUITE_P (EveryProduct, RealTimeProducts, testing::ValuesIn (cases),
                          [] (const auto& test)
                          { return std::string (test.param.name); });

TEST (RealTimeHarness, SeesMallocAndFreeOnTheAudioThreadOnly)
{
    // Guards the table above against a counter that never counts: JUCE's buffers call malloc directly.
    const auto traffic = nq::test::heapTrafficOf (
        [] (int)
        {
            juce::HeapBlock<float> block (64);
            // Keeps the compiler from removing the allocation as unused.
            asm volatile(""
                         :
                         : "g"(block.get())
                         : "memory");
        },
        3);
    EXPECT_EQ (traffic, 6u);

    std::size_t otherThread = 0;
    {
        nq::test::AllocationCounter counter;
        std::thread (
            []
            {
                for (int i = 0; i < 20; ++i)
                {
                    juce::HeapBlock<float> block (64);
                    asm volatile(""
                                 :
                                 : "g"(block.get())
                                 : "memory");
                }
            })
            .join();
        otherThread = counter.count();
    }
    EXPECT_LT (otherThread, 10u); // starting the thread, at most; never the forty of the thread's own work
}
} // namespace
