// Every built-in pedal record reads, prepares and plays without a failed solve; the reader's errors.
#include "PedalTestSupport.h"

#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/ampsim/pedals/PedalParts.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// Checks the bundled pedal records one by one, then the JSON reader on texts written here. The
// parameterised test loads a record by its id, checks its fields, prepares it at three host rates
// and plays notes through a new engine for each knob setting. The reader test first shows that a
// small record is accepted, then breaks it in one way after another and compares the error code
// and the start of the message.
class PedalRecords : public ::testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P (PedalRecords, ReadsPreparesAtEachRateAndSolvesPluckedNotesAtEveryKnobSetting)
{
    const auto record = bundledCircuitPedal (GetParam());
    ASSERT_TRUE (record.has_value()) << record.error().message;
    EXPECT_EQ (record->id, GetParam());
    EXPECT_FALSE (record->origin);
    EXPECT_EQ (record->face.toStdString(), "pedal-face/" + GetParam());
    EXPECT_EQ (record->partLabels.size(), record->netlist.elements.size());
    // Bundled records number their controls in knob order, though the reader accepts any control
    // from 0 to 64.
    for (std::size_t i = 0; i < record->knobs.size(); ++i)
        EXPECT_EQ (record->knobs[i].control, static_cast<int> (i));
    // Supplies are given positive (a negative rail by swapping the nodes), so a supply part's range
    // of half to twice its value is never empty.
    for (const auto& e : record->netlist.elements)
        if (e.kind == nq::dsp::circuit::supply)
        {
            EXPECT_GT (e.value, 0.0);
        }
    // The comparison is strict, so an empty range fails too. A 9 V supply gives 4.5 to 18; written
    // as -9 it would give -4.5 to -18, with the minimum above the maximum.
    for (const auto& part : pedalparts::editableParts (*record))
        EXPECT_LT (part.minimum, part.maximum) << part.id;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        CircuitPedalEngine engine;
        const float knobs[] = { 0.5f, 0.5f, 0.5f, 0.5f };
        {
            // The bare circuit is prepared first because it can name its fault, where the engine's
            // prepare is only tested for success here. It runs at twice the host rate, 88.2 kHz
            // for 44.1 kHz.
            nq::dsp::circuit::NonlinearCircuit probe;
            probe.prepare (rate * 2.0, record->netlist);
            ASSERT_TRUE (probe.isValid()) << rate << " fault " << static_cast<int> (probe.getFault());
        }
        ASSERT_TRUE (engine.prepare (*record, rate, 256, CircuitPedalModule::oversamplingFor (*record, 1, rate), knobs))
            << rate;
    }
    // All knobs move together, to both ends and the middle. Each setting has its own engine, so
    // the count of unconverged samples belongs to that setting alone.
    for (const float knob : { 0.0f, 0.5f, 1.0f })
    {
        CircuitPedalEngine engine;
        const float knobs[] = { knob, knob, knob, knob };
        // At the factor the module plays it at (Standard).
        ASSERT_TRUE (
            engine.prepare (*record, 48000.0, 256, CircuitPedalModule::oversamplingFor (*record, 1, 48000.0), knobs));
        auto notes = pluckedNotes (2.0, 1.0);
        // The notes are rendered in place, in blocks no longer than the 256 samples given to
        // prepare; the min shortens the last one so that the span stays inside the buffer.
        for (std::size_t start = 0; start < notes.size(); start += 256)
            engine.render ({ notes.data() + start, std::min<std::size_t> (256, notes.size() - start) }, knobs);
        // The fuzzes drive a transistor deep into saturation, and every sample still converges.
        EXPECT_EQ (engine.getUnconvergedSamples(), 0) << knob;
        for (const float y : notes)
            ASSERT_TRUE (std::isfinite (y));
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltIn, PedalRecords, ::testing::ValuesIn (allRecordIds()),
                          [] (const auto& row)
                          {
                              // GoogleTest does not take hyphens in parameter names, so
                              // "vintage-comp" runs as "vintage_comp".
                              auto name = row.param;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

TEST (PedalRecordReader, RefusesBrokenRecordsWithAClearMessage)
{
    // A fragment without its outer braces, so that it can be spliced into a record's top level or
    // wrapped in braces as a control, send or mixer netlist. Its three elements are the three part
    // labels expected below.
    const std::string netlist =
        R"("nodes": 3, "output": 2, "elements": [ { "kind": "input", "a": 1 }, { "kind": "R", "a": 1, "b": 2, "value": 1000 }, { "kind": "R", "a": 2, "b": 0, "value": 1000 } ])";
    // This record has to read without error, or the refusals below could come from the shared
    // netlist and not from the field each case breaks.
    const auto good = readCircuitPedal (R"({ "id": "p", "name": "P", "origin": "inspired", "face": "pedal-face/p",
        "knobs": [ { "control": 0, "label": "Drive" } ], "linearOutputShare": 0.8, "linearInputShare": 1, "idlePortsByCurrent": true, "schematic": { "width": 10 }, "control": { )" +
                                        netlist + " }, " + netlist + " }");
    ASSERT_TRUE (good.has_value()) << good.error().message;
    EXPECT_TRUE (good->hasControl);
    EXPECT_EQ (good->knobs[0].label, "Drive");
    EXPECT_EQ (static_cast<double> (good->schematic["width"]), 10.0);
    EXPECT_EQ (good->partLabels.size(), 3u);
    EXPECT_EQ (good->linearOutputShare, 0.8);
    // The two shares have different upper bounds: an input share of exactly 1 is accepted here,
    // while an output share of 1 is refused below.
    EXPECT_EQ (good->linearInputShare, 1.0);
    EXPECT_TRUE (good->idlePortsByCurrent);

    struct Case
    {
        std::string text;
        const char* message;
    };
    // Some cases also fix the order of the checks. The one with the bad knob has no netlist, yet
    // the knob is what gets reported, and "stages" is reported ahead of the empty clock. Quoted
    // numbers are refused, not converted. The lone 0xC3 byte starts a two-byte UTF-8 sequence that
    // the following quote cannot complete; it stands in an ordinary literal because a raw string
    // would keep the escape as text.
    const Case cases[] = {
        { "[1]", "Pedal record: the text is not a JSON object" },
        { std::string (R"({ "id": "p", "name": "P)") + "\xC3" + R"(", "face": "f", "knobs": [] })",
          "Pedal record: the text is not UTF-8" },
        { R"({ "name": "P", "face": "f", "knobs": [] })", "Pedal record: \"id\" is missing" },
        { R"({ "id": 3, "name": "P", "face": "f", "knobs": [] })", "Pedal record: \"id\" must be a text" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [ { "control": -1, "label": "x" } ] })",
          "Pedal record: knob 0 needs a \"control\" from 0 to 64 and a \"label\" text" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "nodes": 3 })",
          "Pedal record: Netlist: \"output\" is missing" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "minimumInnerRate": -4, )" + netlist + " }",
          "Pedal record: \"minimumInnerRate\" must be a rate from 0 to 10 MHz" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "oversamplingDivisor": 3, )" + netlist + " }",
          "Pedal record: \"oversamplingDivisor\" must be 1, 2, 4 or 8" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "oversamplingDivisor": "2", )" + netlist + " }",
          "Pedal record: \"oversamplingDivisor\" must be 1, 2, 4 or 8" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "linearOutputShare": 1, )" + netlist + " }",
          "Pedal record: \"linearOutputShare\" must be a share between 0 and 1" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "linearOutputShare": "0.8", )" + netlist + " }",
          "Pedal record: \"linearOutputShare\" must be a share between 0 and 1" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "linearInputShare": 0, )" + netlist + " }",
          "Pedal record: \"linearInputShare\" must be a share between 0 and 1" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "linearInputShare": 1.5, )" + netlist + " }",
          "Pedal record: \"linearInputShare\" must be a share between 0 and 1" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "idlePortsByCurrent": 1, )" + netlist + " }",
          "Pedal record: \"idlePortsByCurrent\" must be true or false" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "control": 4, )" + netlist + " }",
          "Pedal record: \"control\" must be a netlist object" },
        { std::string (40, '['), "Pedal record: not readable as JSON" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "delay": { "send": { )" + netlist +
              R"( }, "mixer": { )" + netlist + R"( }, "stages": 2.5, "clock": {} }, )" + netlist + " }",
          "Pedal record: delay: \"stages\" must be a whole number" },
        { R"({ "id": "p", "name": "P", "face": "f", "knobs": [], "delay": { "send": { )" + netlist +
              R"( }, "mixer": { )" + netlist + R"( }, "clock": { "shortest": 0.5, "longest": 0.1 } }, )" + netlist +
              " }",
          "Pedal record: delay: clock: \"shortest\" is longer than \"longest\"" },
    };
    for (const auto& c : cases)
    {
        const auto result = readCircuitPedal (c.text);
        // Has to stop the test on failure, since the next lines read the error, which a successful
        // result does not hold.
        ASSERT_FALSE (result.has_value()) << c.text;
        EXPECT_EQ (result.error().code, nq::core::ErrorCode::invalidRequest);
        // Only the start is compared, so a message may go on with further detail.
        EXPECT_TRUE (result.error().message.starts_with (c.message)) << result.error().message;
    }
    // An unknown id has its own code, which lets a caller tell an absent record from a malformed
    // one.
    EXPECT_EQ (bundledCircuitPedal ("no-such-pedal").error().code, nq::core::ErrorCode::notFound);
}
