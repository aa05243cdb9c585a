/*
 * Checks the pedal builder from its catalogue of components to the compiled PedalModel. A test
 * fills a BuilderDocument, mostly through chainOf or buildTemplate, and hands its document to
 * validate, which lists findings, or to compile, which gives a model or an error. Nodes are
 * numbered in the order they are added, n1 first, so the tests name them by literal ids. The last
 * test skips the document and compares the engine's memory count with sizes worked out by hand.
 * Boards and models are local to their test, so the order of the tests does not matter.
 */
#include "BuilderTestSupport.h"

#include "nq/ampsim/custompedal/PedalEngine.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/dsp/reverb/FdnReverb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pedalcircuittest
{
using namespace nq::ampsim;
using test::BuilderDocument;

TEST (PedalCircuitCatalog, PaletteOrderColoursAndSummaries)
{
    const auto& catalog = pedal::catalog();
    EXPECT_EQ (catalog.getCategories().joinIntoString ("|"),
               "Input and output|Distortion|Filters|Dynamics|Modulation|Delay and reverb");
    juce::StringArray inOut, ids;
    for (const auto& type : catalog.getTypes())
    {
        ids.add (type.id);
        if (type.category == "Input and output")
            inOut.add (type.name);
        // A maximum of -1 sets no limit for the type itself; the total number of blocks is limited
        // separately.
        EXPECT_EQ (type.maxCount, (type.id == "input" || type.id == "blend" || type.id == "output") ? 1 : -1)
            << type.id;
    }
    EXPECT_EQ (ids.joinIntoString (" "), "input opamp diodes transistor tone filter envelope-filter compressor gate "
                                         "modulated-delay tremolo phaser delay reverb blend output");
    EXPECT_EQ (inOut.joinIntoString ("|"), "Input buffer|Wet/dry blend|Output level");
    // A null port is the wanted result: nothing can be wired into the input buffer or out of the
    // output level, which makes them the two ends of a chain.
    EXPECT_EQ (catalog.find ("input")->findPort ("in"), nullptr);
    EXPECT_EQ (catalog.find ("output")->findPort ("out"), nullptr);
    EXPECT_EQ (catalog.find ("diodes")->findParameter ("seriesOhms")->unit, juce::String::charToString (0x03a9));
    EXPECT_EQ (catalog.find ("phaser")->findParameter ("stages")->choices.joinIntoString (","), "4,6,8");

    // A negative index still gives a colour, the same one that a plain input-output board compiles
    // to.
    EXPECT_EQ (pedal::enclosureColour (-3).getARGB(), 0xff2f6fdfu);
    EXPECT_EQ (pedal::enclosureColour (12).getARGB(), 0xffe67e22u);
    EXPECT_EQ (pedal::enclosureColour (4).getARGB(), 0xff202124u);

    BuilderDocument board (false);
    const auto input = board.document.addNode ("input", {});
    const auto delay = board.document.addNode ("delay", {});
    // The board has its one input already, so addNode refuses and says so with an empty id.
    EXPECT_TRUE (board.document.addNode ("input", {}).isEmpty());
    EXPECT_EQ (pedal::describeNode (board.document, input), "");
    EXPECT_EQ (pedal::describeNode (board.document, delay), "Time 380 ms\nRepeats 0.40\nMix 0.35");
    // An id that is not on the board gives the same empty text as a node with nothing to tell.
    EXPECT_EQ (pedal::describeNode (board.document, "n42"), "");
}

TEST (PedalCircuitTemplates, TenNamedChainsThatCompile)
{
    const auto names = pedal::templateNames();
    ASSERT_EQ (names.size(), 10);
    EXPECT_EQ (names[0], "Green overdrive");
    EXPECT_EQ (names[9], "NQ Tight Boost");
    const char* chains[] = {
        "input opamp tone output",      "input opamp diodes tone output", "input transistor transistor tone output",
        "input compressor output",      "input modulated-delay output",   "input delay output",
        "input envelope-filter output", "input tremolo output",           "input delay reverb output",
        "input opamp filter output"
    };
    for (int i = 0; i < 10; ++i)
    {
        BuilderDocument board (false);
        // Leftovers that buildTemplate has to clear away, along with the old name.
        board.document.addNode ("reverb", {});
        board.document.setName ("Old");
        pedal::buildTemplate (board.document, i);
        EXPECT_EQ (board.document.getName(), names[i]);
        juce::StringArray types;
        for (const auto& node : nq::plugins::graph::traceChain (board.document, "input", "output").nodes)
            types.add (node.type);
        EXPECT_EQ (types.joinIntoString (" "), chains[i]) << i;
        // The trace sees just the path from input to output, so equal counts prove that no stray
        // node, such as the reverb, is left beside it.
        EXPECT_EQ ((int)board.document.getNodes().size(), types.size()) << i;
        EXPECT_EQ (board.document.getNodes()[0].id, "n1");
        // The nodes stand in one column, 120 apart: the last of a four-node chain is at y = 30 +
        // 120 x 3 = 390.
        EXPECT_EQ (board.document.getNodes().back().position,
                   juce::Point<float> (60.0f, 30.0f + 120.0f * (float)(types.size() - 1)));
        EXPECT_FALSE (board.undo.canUndo()) << i;
        EXPECT_TRUE (pedal::validate (board.document).empty()) << i;
        EXPECT_TRUE (pedal::compile (board.document).has_value()) << i;
        if (i >= 3 && i <= 8)
        {
            EXPECT_EQ (board.document.getParameter ("n1", "highPassHz"), 20.0) << i;
        }
    }

    // An index past either end builds the chain of the last template but leaves the name empty.
    BuilderDocument nine (false), beyond (false), negative (false);
    pedal::buildTemplate (nine.document, 9);
    pedal::buildTemplate (beyond.document, 42);
    pedal::buildTemplate (negative.document, -1);
    EXPECT_EQ (beyond.document.getName(), "");
    EXPECT_EQ (negative.document.getName(), "");
    EXPECT_EQ (beyond.document.getParameter ("n2", "railVolts"), 9.0);
    for (auto* other : { &beyond, &negative })
    {
        ASSERT_EQ (other->document.getNodes().size(), nine.document.getNodes().size());
        for (size_t k = 0; k < nine.document.getNodes().size(); ++k)
            EXPECT_EQ (other->document.getNodes()[k].type, nine.document.getNodes()[k].type);
    }

    BuilderDocument green (false);
    pedal::buildTemplate (green.document, 0);
    const auto model = pedal::compile (green.document);
    ASSERT_TRUE (model.has_value());
    juce::StringArray labels;
    for (const auto& knob : model->knobs)
        labels.add (knob.label);
    EXPECT_EQ (labels.joinIntoString (","), "Drive,Tone,Level");
    EXPECT_EQ (model->colour, 0xff2f9a4au);
    EXPECT_EQ (model->name, "Green overdrive");
    EXPECT_EQ (model->faceTemplate, "pedal-template/standard");
    // Blocks follow the path, so index 1 is the op-amp behind the input.
    EXPECT_EQ (model->blocks[1].parameters.at ("gainDb"), 30.0);
    EXPECT_EQ (model->blocks[1].parameters.size(), 5u);
}

// The whole list is compared, so the order and number of findings count. A finding about the pedal
// as a whole has an empty node id and starts with ": ".
TEST (PedalCircuitValidate, FindingsInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void (BuilderDocument&)> build;
        juce::StringArray expected; // "node id: message"
    };
    const auto edge = [] (const char* from, const char* to) {
        return nq::plugins::graph::Edge { from, "out", to, "in" };
    };
    const Case cases[] = {
        { "empty",
          [] (BuilderDocument&) {},
          { ": The pedal needs exactly one input buffer.", ": The pedal needs exactly one output level." } },
        { "chain ends",
          [] (BuilderDocument& b)
          {
              b.chainOf ({ "input", "opamp" });
              b.document.addNode ("output", {});
          },
          { "n2: The chain ends here: connect it on to the output level.", "n3: Not connected to the signal path." } },
        { "branch",
          [&] (BuilderDocument& b)
          {
              // The chain takes n1 to n3, so the gate becomes n4. With n1 feeding both n2 and n4
              // the path splits; the gate leads nowhere and is reported as well, although it has
              // an edge.
              b.chainOf ({ "input", "tone", "output" });
              b.document.addNode ("gate", {});
              b.document.connect (edge ("n1", "n4"));
          },
          { ": A pedal runs as one chain; for parallel paths use the wet/dry blend.",
            "n4: Not connected to the signal path." } },
        { "unknown type",
          [] (BuilderDocument& b)
          {
              b.chainOf ({ "input", "output" });
              // The node goes in through the JSON, so loadJson must accept a type that the
              // catalogue lacks. A var shares its array, so adding through getArray changes parsed
              // itself.
              auto parsed = juce::JSON::parse (b.document.toJson());
              auto* node = new juce::DynamicObject();
              node->setProperty ("id", "n9");
              node->setProperty ("type", "time-machine");
              parsed["nodes"].getArray()->add (juce::var (node));
              // A failed ASSERT leaves just this lambda; the comparison in the loop below still
              // runs.
              ASSERT_TRUE (b.document.loadJson (juce::JSON::toString (parsed)).has_value());
          },
          { "n9: Unknown component (made with a newer version?).", "n9: Not connected to the signal path." } },
        { "circle from a file",
          [] (BuilderDocument& b)
          {
              // The added edge leads from n3 back to n2, so a walk along the path never reaches an
              // end and has to notice the repeat. No output was added either, hence the first
              // finding.
              b.chainOf ({ "input", "tone", "gate" });
              auto parsed = juce::JSON::parse (b.document.toJson());
              auto* back = new juce::DynamicObject();
              for (auto [key, value] : { std::pair { "from", "n3" }, std::pair { "fromPort", "out" },
                                         std::pair { "to", "n2" }, std::pair { "toPort", "in" } })
                  back->setProperty (key, value);
              parsed["edges"].getArray()->add (juce::var (back));
              ASSERT_TRUE (b.document.loadJson (juce::JSON::toString (parsed)).has_value());
          },
          { ": The pedal needs exactly one output level.",
            ": The signal path runs in a circle. Feedback is part of the delay and modulation components." } },
    };
    for (const auto& c : cases)
    {
        BuilderDocument board (false);
        c.build (board);
        EXPECT_EQ (test::issueLines (pedal::validate (board.document)), c.expected) << c.what;
    }

    BuilderDocument unknown (false);
    // Index 3 is the "unknown type" case, so the order of the table matters here. Of its two
    // findings, compile passes on the first, without the node id.
    cases[3].build (unknown);
    const auto failed = pedal::compile (unknown.document);
    ASSERT_FALSE (failed.has_value());
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (failed.error().message, "Unknown component (made with a newer version?).");
}

TEST (PedalCircuitCompile, KnobsFollowThePathAndTheirPositionsReproduceTheValues)
{
    BuilderDocument direct (false);
    direct.chainOf ({ "input", "output" });
    const auto plain = pedal::compile (direct.document);
    ASSERT_TRUE (plain.has_value());
    ASSERT_EQ (plain->blocks.size(), 2u);
    ASSERT_EQ (plain->knobs.size(), 1u);
    EXPECT_EQ (plain->knobs[0].label, "Level");
    // The knob holds the index of its block in model->blocks: the input is 0, the output 1.
    EXPECT_EQ (plain->knobs[0].block, 1);
    EXPECT_EQ (plain->colour, 0xff2f6fdfu);

    BuilderDocument delays (false);
    delays.chainOf ({ "input", "delay", "delay", "delay", "output" });
    delays.document.setParameter ("n3", "timeMs", 100.0);
    const auto model = pedal::compile (delays.document);
    ASSERT_TRUE (model.has_value());
    // Three delays with three knobs each and the level would make ten. The model stops at six, so
    // the third delay and the output get none.
    ASSERT_EQ (model->knobs.size(), 6u);
    juce::StringArray knobs;
    for (const auto& knob : model->knobs)
        knobs.add (knob.label + "@" + juce::String (knob.block));
    EXPECT_EQ (knobs.joinIntoString (" "), "Time@1 Repeats@1 Mix@1 Time@2 Repeats@2 Mix@2");
    // Time runs logarithmically from 20 to 1500 ms, a ratio of 75. The default of 380 ms is 19
    // times the minimum, so the knob stands at ln 19 / ln 75, about 0.68.
    EXPECT_NEAR (model->knobs[0].defaultPosition, std::log (19.0) / std::log (75.0), 1e-12);
    // Knob 3 is the time of the second delay, node n3. Its 100 ms became a position, and knobValue
    // must turn that back into 100 ms.
    EXPECT_NEAR (PedalModel::knobValue (model->knobs[3], model->knobs[3].defaultPosition), 100.0, 1e-9);

    BuilderDocument drive (false);
    drive.chainOf ({ "input", "opamp", "output" });
    const auto driven = pedal::compile (drive.document);
    ASSERT_TRUE (driven.has_value());
    EXPECT_NEAR (driven->knobs[0].defaultPosition, 1.0 / 3.0, 1e-12);
}
} // namespace pedalcircuittest

namespace pedalcircuittest
{
TEST (PedalCircuitValidate, APedalBeyondItsBlocksOrItsMemoryIsRefusedWithAClearMessage)
{
    const auto chain = [] (const char* type, int count)
    {
        juce::StringArray types { "input" };
        for (int i = 0; i < count; ++i)
            types.add (type);
        types.add ("output");
        return types;
    };
    const juce::String memory =
        ": The pedal needs more memory than one pedal may take (64 MB). Use fewer delay lines and reverbs.";
    const struct
    {
        const char* what;
        juce::StringArray types;
        bool foreignWriter; // a document whose catalogue has no total, as another program may write one
        juce::String finding; // empty: the pedal compiles
    } cases[] = {
        { "30 op-amps", chain ("opamp", 30), false, "" },
        { "15 delay lines", chain ("delay", 15), false, "" },
        // 4 MB each at the highest rate a pedal runs at
        { "16 delay lines", chain ("delay", 16), false, memory },
        { "31 op-amps", chain ("opamp", 31), true, ": The pedal holds more than 32 blocks." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BuilderDocument board (false, c.foreignWriter);
        // Makes sure that the board refused no node, since a shorter chain could slip under the
        // limit being tested.
        ASSERT_EQ (board.chainOf (c.types).size(), c.types.size());
        const auto compiled = pedal::compile (board.document);
        if (c.finding.isEmpty())
        {
            ASSERT_TRUE (compiled.has_value()) << compiled.error().message;
            EXPECT_EQ (compiled->blocks.size(), (size_t)c.types.size());
            // Measured at the highest rate and the largest block, where the buffers are longest.
            EXPECT_LE (
                PedalEngine::bytesHeldBy (*compiled, PedalModel::highestEngineRate, PedalModel::largestEngineBlock),
                PedalModel::maxBytes);
            continue;
        }
        EXPECT_EQ (test::issueLines (pedal::validate (board.document)), juce::StringArray { c.finding });
        ASSERT_FALSE (compiled.has_value());
        EXPECT_EQ (compiled.error().code, nq::core::ErrorCode::invalidRequest);
        // The error message is the finding without its empty id and the two characters ": ".
        EXPECT_EQ (juce::String (compiled.error().message), c.finding.substring (2));
    }

    // The board itself stops at the total, and a file beyond it is refused before a node is built.
    BuilderDocument board (false);
    board.chainOf (chain ("opamp", 30));
    EXPECT_TRUE (board.document.addNode ("opamp", {}).isEmpty());
    const auto kept = board.document.toJson();
    BuilderDocument foreign (false, true);
    foreign.chainOf (chain ("opamp", 2500));
    const auto loaded = board.document.loadJson (foreign.document.toJson());
    ASSERT_FALSE (loaded.has_value());
    EXPECT_EQ (loaded.error().code, nq::core::ErrorCode::unsupportedContent);
    EXPECT_EQ (loaded.error().message, "The file holds more nodes than allowed");
    // A refused load must leave the board untouched; comparing the saved text covers everything
    // that is stored.
    EXPECT_EQ (board.document.toJson(), kept);
}

TEST (PedalEngineMemory, WhatIsCountedBeforeIsWhatPrepareHolds)
{
    // The count is what the lines and buffers come to: one delay line at 96 kHz is 1.6 s, rounded up
    // to a power of two (262,144 samples); the reverb is its predelay, diffusers and eight lines.
    PedalModel model;
    // The parameters stay empty: the count has to include the full line even though no time is
    // set.
    for (const char* type : { "input", "delay", "reverb", "modulated-delay", "compressor", "output" })
        model.blocks.push_back ({ type, {} });
    const auto bytes = PedalEngine::bytesHeldBy (model, 96000.0, 512);
    // 1.6 s at 96 kHz is 153,600 samples, too many for 131,072, so the next power of two is taken.
    // The 50 ms are 4,800 samples and go up to 8,192.
    const std::size_t lines = 262144 + 8192; // the delay and the modulated delay (50 ms)
    const std::size_t reverb = nq::dsp::reverb::FdnReverb::samplesHeldAt (96000.0) + 2 * 512;
    const std::size_t scratch = 512 + 512; // the engine's dry copy and the compressor's
    EXPECT_GE (bytes, sizeof (float) * (lines + reverb + scratch));
    // The margin of 6 KB is 1 KB for each of the six blocks. Counting a buffer of 2,048 samples
    // twice would add 8 KB and fail.
    EXPECT_LE (bytes, sizeof (float) * (lines + reverb + scratch) + 6 * 1024);
}
} // namespace pedalcircuittest
