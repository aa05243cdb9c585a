#include "nq/ampsim/amp/AmpEngineBuilder.h"
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/power/PowerStageBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace nq::ampsim;

namespace
{
/** Passes every call on to the backend it wraps and notes its order: 'd' for the supply drop, 'p' for
    a power-stage sample. */
class CallOrderBackend final : public PowerStageBackend
{
public:
    explicit CallOrderBackend (std::unique_ptr<PowerStageBackend> wrapped) : inner (std::move (wrapped))
    {
        calls.reserve (1 << 16);
    }

    bool prepare (double sampleRate, const PowerStageSpec& spec) override { return inner->prepare (sampleRate, spec); }
    void reset() override { inner->reset(); }
    void setPresence (float position) override { inner->setPresence (position); }
    void setResonance (float position) override { inner->setResonance (position); }
    float processSample (float x) override
    {
        calls.push_back ('p');
        return inner->processSample (x);
    }
    float preampSupplyDrop() override
    {
        calls.push_back ('d');
        return inner->preampSupplyDrop();
    }
    float driveFor (float level) const override { return inner->driveFor (level); }
    float getSagAmount() const override { return inner->getSagAmount(); }
    std::unique_ptr<PowerStageBackend> clone() const override { return inner->clone(); }

    std::unique_ptr<PowerStageBackend> inner;
    std::string calls;
};
} // namespace

// A backend that filters the drop as it is read (the classic one does) needs it read once per sample,
// each read before that sample's power stage, whatever the block: shorter than the amp's stages too.
TEST (AmpEngineSupply, TheDropIsReadOncePerSampleAlternatingWithThePowerStage)
{
    const auto models = AmpModel::loadBundled();
    for (const int backendIndex : { 0, 1 })
        for (const int hostBlock : { 1, 3, 256 })
        {
            AmpEngineRequest request;
            request.modelIndex = 17; // german-fire, the lead channel: five stages, four times oversampled
            request.channelIndex = 1;
            request.backendIndex = backendIndex;
            request.maximumBlockSize = 256;
            AmpEngineBuilder builder;
            auto engine = builder.build (models.at (17), request);
            ASSERT_NE (engine, nullptr);
            auto recorder = std::make_unique<CallOrderBackend> (engine->replaceBackend (nullptr));
            auto* recording = recorder.get();
            engine->replaceBackend (std::move (recorder));

            std::vector<float> block ((std::size_t)hostBlock);
            int played = 0;
            for (int b = 0; b < 5; ++b)
            {
                for (auto& s : block)
                    s = 0.3f * std::sin (0.05f * (float)played++);
                engine->render (block, 0.6f, 0.5f, false, false);
            }
            std::string expected;
            for (int i = 0; i < 5 * hostBlock * 4; ++i)
                expected += "dp";
            EXPECT_EQ (recording->calls, expected) << "backend " << backendIndex << ", blocks of " << hostBlock;
        }
}
