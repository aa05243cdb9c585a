// Values outside the catalogue's ranges can only come from a file or a host's state; the compilers
// read them clamped, so such a circuit plays bounded and finite.
#include "../amp/AmpTestHost.h"
#include "BuilderTestSupport.h"

#include "nq/ampsim/builders/BuilderFiles.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/ampsim/custompedal/PedalEngine.h"
#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

namespace buildermendstest
{
using namespace nq::ampsim;
using test::BuilderDocument;

/** The document's JSON with one stored value replaced, written to a file and read back. */
void storeOutOfRange (BuilderDocument& board, const juce::File& file, const juce::String& nodeId,
                      std::vector<std::pair<const char*, double>> values)
{
    // The arrays and objects in a juce::var are shared by reference, so setting a property through
    // a node changes the parsed tree itself. An id that matches no node leaves the JSON as it was.
    auto parsed = juce::JSON::parse (board.document.toJson());
    for (auto& node : *parsed["nodes"].getArray())
        if (node["id"].toString() == nodeId)
            for (const auto& [parameter, value] : values)
                node["parameters"].getDynamicObject()->setProperty (parameter, value);
    // A failed ASSERT here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (parsed), false, false, "\r\n"));
    ASSERT_TRUE (builders::openBuilderFile (board.document, file).has_value());
}

// The three out-of-range values must survive in the document and be limited only in the compiled
// model, for example a stored delay feedback of 5 that compiles to 0.95.
TEST (BuilderMends, FeedbackBeyondTheRangeFromAFilePlaysBounded)
{
    nq::test::ScratchFolder folder;
    const struct
    {
        const char* type;
        // Feedback has to be the last entry, because the test takes the stored value to compare
        // from the back of this list.
        std::vector<std::pair<const char*, double>> stored;
        double played;
    } cases[] = {
        { "delay", { { "kind", 0 }, { "timeMs", 20 }, { "mix", 1 }, { "feedback", 5 } }, 0.95 },
        { "modulated-delay", { { "kind", 1 }, { "feedback", 1.5 } }, 0.9 },
        { "phaser", { { "feedback", 3 } }, 0.9 },
    };
    for (const auto& c : cases)
    {
        juce::ScopedNoDenormals noDenormals;
        BuilderDocument board (false);
        const auto ids = board.chainOf ({ "input", c.type, "output" });
        storeOutOfRange (board, folder / (juce::String (c.type) + ".nqpedal"), ids[1], c.stored);
        ASSERT_EQ (board.document.getParameter (ids[1], "feedback"), c.stored.back().second); // kept as stored
        const auto model = pedal::compile (board.document);
        ASSERT_TRUE (model.has_value());
        EXPECT_EQ (model->blocks[1].parameters.at ("feedback"), c.played) << c.type;

        PedalEngine engine;
        engine.prepare (96000.0, 1024, *model);
        std::mt19937 random (11);
        std::uniform_real_distribution<float> full (-1.0f, 1.0f);
        std::vector<float> x (1024);
        float peak = 0.0f;
        // This is 937 blocks, just under ten seconds. A loop gain above one grows with each pass,
        // and a 20 ms delay makes about 500 passes in that time, so a missed limit would show.
        for (int b = 0; b < 96000 * 10 / 1024; ++b)
        {
            for (auto& v : x)
                v = full (random);
            engine.process (x);
            // A sample that is not finite sets the peak to infinity, and later finite samples
            // cannot lower it again, so the check after the loop fails.
            for (const auto v : x)
                peak = std::isfinite (v) ? std::max (peak, std::abs (v)) : INFINITY;
        }
        EXPECT_LT (peak, 200.0f) << c.type;
    }
}

TEST (BuilderMends, ANegativePlateResistorAndTubeSetNumberCompileAndPlayFinite)
{
    nq::test::ScratchFolder folder;
    const auto model = AmpModel::loadBundled().front();
    BuilderDocument amp;
    circuit::buildFromModel (amp.document, model, 0);
    const auto triode = circuit::nodeForSection (amp.document, "ch0.s0");
    const auto power = circuit::nodeForSection (amp.document, "pa");
    amp.document.setParameter (power, "matching", 3);
    const auto file = folder / "broken.nqamp";
    storeOutOfRange (amp, file, triode, { { "plateResistorOhms", -1.0 } });
    // The second call starts from the document that already holds the first bad value, so both are
    // present when the circuit is compiled.
    storeOutOfRange (amp, file, power, { { "toleranceSeed", -5.0 } });
    const auto compiled = circuit::compile (amp.document);
    ASSERT_TRUE (compiled.has_value()) << compiled.error().message;
    EXPECT_EQ (compiled->channels[0].stages[0].design.plateResistorOhms, 10000.0);
    // The circuit was compiled with -5. Compiling the document again with 1 must give equal tubes,
    // which shows that -5 was read as 1.
    amp.document.setParameter (power, "toleranceSeed", 1.0);
    EXPECT_EQ (compiled->powerAmp.powerStage.tubes, circuit::compileDraft (amp.document).powerAmp.powerStage.tubes);

    juce::ScopedNoDenormals noDenormals;
    test::AmpTestHost host;
    auto& module = host.amp();
    // The custom model is handed over and selected through the raw parameter before prepare runs.
    module.setCustomModel (*compiled);
    host.raw ("amp.model") = (float)module.getCustomModelIndex();
    module.prepare (48000.0, 256);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> full (-1.0f, 1.0f);
    std::vector<float> x (256);
    bool finite = true;
    float peak = 0.0f;
    for (int b = 0; b < 48000 / 256; ++b)
    {
        for (auto& v : x)
            v = full (random);
        test::processBlock (module, x);
        for (const auto v : x)
        {
            // Finiteness needs its own flag, because std::max (peak, NaN) returns peak and would
            // hide the bad sample.
            finite = finite && std::isfinite (v);
            peak = std::max (peak, std::abs (v));
        }
    }
    EXPECT_TRUE (finite);
    // Silence would pass the finite check too, so some output is required.
    EXPECT_GT (peak, 0.0f);
}
} // namespace buildermendstest
