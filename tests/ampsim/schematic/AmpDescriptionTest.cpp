/*
 * Checks the circuit view of an amp: describe turns an AmpModel, a channel index and a coupled
 * flag into sections of parts, and read and write reach a single part by its id. Most tests start
 * from the small amp of testAmp, change one thing and compare the joined ids of sections or parts,
 * so order matters too. Others check that a write keeps dependent values steady, or that a refused
 * one leaves the model as it was. The last test writes the values of the built-in amps back
 * through the same path.
 */
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/schematic/Description.h"

#include "SchematicTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::schematic;

using nq::ampsim::test::utf8;

// The 10 Hz coupling corner is also the basis of the expected coupling capacitor in
// DependentValuesKeepWhatTheUserDidNotChange, so the two have to change together.
AmpModel::Stage plainStage()
{
    AmpModel::Stage s;
    s.network = {}; // no divider in front of the grid
    s.design.couplingHz = 10.0;
    return s;
}

/** A small amp: `stages` plain stages on one channel, the default power amp with 6L6GC tubes. */
AmpModel testAmp (int stages = 2)
{
    AmpModel m;
    m.id = "test";
    m.name = "Test";
    AmpModel::Channel channel;
    channel.name = "Clean";
    for (int i = 0; i < stages; ++i)
        channel.stages.push_back (plainStage());
    m.channels.push_back (channel);
    m.powerTube = "6L6GC";
    m.powerAmp.powerStage.idleAmps = 0.04;
    return m;
}

// Keeps the order of the sections, which is the order the tests are about.
juce::String sectionIds (const Description& d)
{
    juce::StringArray ids;
    for (const auto& s : d.sections)
        ids.add (s.id);
    return ids.joinIntoString (" ");
}

// Drops the "section." prefix from each id. An unknown section gives the same empty text as one
// without parts, and an id without that prefix, such as "gain.pot" in "ch0.gain", turns into an
// empty entry.
juce::String partIds (const Description& d, const juce::String& section)
{
    juce::StringArray ids;
    if (const auto* s = d.findSection (section))
        for (const int i : s->components)
            ids.add (d.components[(size_t)i].id.fromFirstOccurrenceOf (section + ".", false, false));
    return ids.joinIntoString (" ");
}

TEST (AmpDescription, SectionOrderFollowsTheChannelAndTheAmp)
{
    struct Case
    {
        const char* what;
        std::function<void (AmpModel&)> change;
        // The index asked for, which may lie outside the amp's channels; describe then uses the
        // nearest one, so 7 with two channels gives ch1 and -3 gives ch0.
        int channel;
        const char* sections;
    };
    const std::vector<Case> cases {
        { "plain", [] (AmpModel&) {}, 0, "in ch0.s0 ch0.gain ch0.s1 ch0.tone master pi pa psu ot load" },
        { "no master", [] (AmpModel& m) { m.controls.master = false; }, 0,
          "in ch0.s0 ch0.gain ch0.s1 ch0.tone pi pa psu ot load" },
        { "drivers",
          [] (AmpModel& m) {
              // Driver stages belong to the whole amp, so their ids carry no channel, and they
              // come between the master and the inverter.
              m.driverStages = { plainStage(), plainStage() };
          },
          0, "in ch0.s0 ch0.gain ch0.s1 ch0.tone master drv.s0 drv.s1 pi pa psu ot load" },
        { "tone after the first", [] (AmpModel& m) { m.channels[0].toneStackAfterStage = 0; }, 0,
          "in ch0.s0 ch0.gain ch0.tone ch0.s1 master pi pa psu ot load" },
        { "tone beyond the last", [] (AmpModel& m) { m.channels[0].toneStackAfterStage = 5; }, 0,
          "in ch0.s0 ch0.gain ch0.s1 master pi pa psu ot load" },
        { "no tone stack", [] (AmpModel& m) { m.channels[0].hasToneStack = false; }, 0,
          "in ch0.s0 ch0.gain ch0.s1 master pi pa psu ot load" },
        { "second channel, index too large",
          [] (AmpModel& m)
          {
              // The copy loses one of its two stages, so the expected ids tell the channels apart.
              // The tone stack then follows the one stage left, as its default place is after the
              // last.
              m.channels.push_back (m.channels[0]);
              m.channels[1].stages.pop_back();
          },
          7, "in ch1.s0 ch1.gain ch1.tone master pi pa psu ot load" },
        { "channel below 0", [] (AmpModel&) {}, -3, "in ch0.s0 ch0.gain ch0.s1 ch0.tone master pi pa psu ot load" },
    };
    for (const auto& c : cases)
    {
        auto model = testAmp();
        c.change (model);
        const auto d = describe (model, c.channel, false);
        EXPECT_EQ (sectionIds (d), c.sections) << c.what;
        EXPECT_TRUE (d.electrical);
        EXPECT_TRUE (d.title.isEmpty());
    }
    // A default model has no channels, and the answer is an empty description instead of an access
    // to a first channel that does not exist.
    EXPECT_TRUE (describe (AmpModel {}, 0, false).sections.empty());
}

TEST (AmpDescription, TubeLabelsRunOnThroughDriversToTheInverter)
{
    // The channel's two stages take V1 and V2. Without drivers the inverter is therefore V3; two
    // drivers take V3 and V4 and push it to V5.
    for (const auto& [drivers, label] : { std::pair { 0, "V3" }, std::pair { 2, "V5" } })
    {
        auto model = testAmp();
        // Needed for pi.tube to exist: without a phase inverter the section holds a plain gain and
        // no tube, and the lookup below would have nothing to dereference.
        model.powerAmp.hasPhaseInverter = true;
        for (int i = 0; i < drivers; ++i)
            model.driverStages.push_back (plainStage());
        const auto d = describe (model, 0, false);
        EXPECT_EQ (d.find ("pi.tube")->name, label);
        if (drivers > 0)
        {
            EXPECT_EQ (d.find ("drv.s1.tube")->name, "V4");
            EXPECT_TRUE (d.findSection ("drv.s1")->title.startsWith ("V4"));
        }
    }
}

TEST (AmpDescription, StagePartsFollowWhatTheStageHas)
{
    struct Case
    {
        const char* what;
        std::function<void (AmpModel::Stage&)> change;
        const char* parts;
    };
    // The switch ckOn is listed even when no capacitor is fitted, so that one can be switched in;
    // ck itself appears just while the cathode is bypassed.
    const std::vector<Case> cases {
        { "minimal", [] (AmpModel::Stage&) {}, "rg tube ra rk ckOn vb cc" },
        { "bypassed",
          [] (AmpModel::Stage& s)
          {
              s.design.cathodeBypassed = true;
              s.design.cathodeBypassFarads = 2.2e-5;
          },
          "rg tube ra rk ckOn ck vb cc" },
        { "divider to ground",
          [] (AmpModel::Stage& s) {
              // A divider to ground takes the place of the grid leak: net.rp is listed and rg is
              // not.
              s.network = { 470000.0, 4.7e-10, 1e6, 1e-10 };
          },
          "net.rs net.rp net.cs net.cp tube ra rk ckOn vb cc" },
        { "divider into the gain pot",
          [] (AmpModel::Stage& s)
          {
              // The zeros stand for capacitors that are not fitted and get no part. As the divider
              // ends in the gain pot, its 1 MΩ leg is not listed as net.rp, and rg stays.
              s.network = { 470000.0, 0.0, 1e6, 0.0 };
              s.intoGainPot = true;
          },
          "net.rs rg tube ra rk ckOn vb cc" },
        { "everything",
          [] (AmpModel::Stage& s)
          {
              // Four settings add four parts to the minimal stage: rgs, ca, rs and cf. They appear
              // at their places in the circuit, not in the order in which they are set here.
              s.design.gridStopperOhms = 68000.0;
              s.design.plateBypassFarads = 1e-9;
              s.design.followerHeadroomVolts = 40.0;
              s.tube = AmpModel::tubeForName ("EF86");
              s.design.screenResistorOhms = 2.2e6;
          },
          "rgs rg tube ra rk ckOn ca rs cf vb cc" },
    };
    for (const auto& c : cases)
    {
        auto model = testAmp();
        c.change (model.channels[0].stages[0]);
        const auto d = describe (model, 0, false);
        EXPECT_EQ (partIds (d, "ch0.s0"), c.parts) << c.what;
    }
}

TEST (AmpDescription, GainAndToneParts)
{
    struct Case
    {
        const char* what;
        std::function<void (AmpModel::Channel&)> change;
        const char* gain;
        const char* tone;
    };
    // A bright capacitor takes precedence over the shelf: with both set, the capacitor and its
    // resistor are listed and bright.shelf is not. A shunt resistor without the capacitor has no
    // effect and is not listed.
    const std::vector<Case> cases {
        { "plain", [] (AmpModel::Channel&) {}, "", "c1 r4 c2 c3 r1 r2 r3" },
        { "bright capacitor", [] (AmpModel::Channel& c) { c.brightFarads = 1.2e-10; }, "bright.c",
          "c1 r4 c2 c3 r1 r2 r3" },
        { "bright capacitor and resistor, shelf too",
          [] (AmpModel::Channel& c)
          {
              c.brightFarads = 1.2e-10;
              c.brightShuntOhms = 1e6;
              c.brightShelfDb = 4.0;
          },
          "bright.c bright.r", "c1 r4 c2 c3 r1 r2 r3" },
        { "resistor without capacitor", [] (AmpModel::Channel& c) { c.brightShuntOhms = 1e6; }, "",
          "c1 r4 c2 c3 r1 r2 r3" },
        { "shelf", [] (AmpModel::Channel& c) { c.brightShelfDb = 4.0; }, "bright.shelf", "c1 r4 c2 c3 r1 r2 r3" },
        { "network",
          [] (AmpModel::Channel& c)
          {
              using E = nq::dsp::filters::PassiveElement;
              nq::dsp::filters::PassiveNetwork::Topology t;
              t.nodeCount = 5;
              // A network of its own replaces the standard c1 to r3 parts. Ids follow the position
              // in this list, e0 to e4, while names count per kind: the resistors e0 and e3 become
              // R1 and R2, the capacitors e1 and e4 C1 and C2, and the pot P1.
              t.elements = { { E::resistor, 1, 2, 0, 1e5 },
                             { E::capacitor, 2, 3, 0, 1e-8 },
                             { E::pot, 3, 0, 4, 25e3, 1 },
                             { E::resistor, 4, 0, 0, 1e4 },
                             { E::capacitor, 1, 4, 0, 2.2e-8 } };
              c.toneNetwork = t;
          },
          "", "e0 e1 e2 e3 e4" },
    };
    for (const auto& c : cases)
    {
        auto model = testAmp();
        c.change (model.channels[0]);
        const auto d = describe (model, 0, false);
        juce::StringArray gain;
        // Filtered by hand instead of through partIds, because gain.pot is shared by the channels
        // and has no "ch0." prefix, while the bright parts have no "gain" in their ids.
        for (const int i : d.findSection ("ch0.gain")->components)
            if (d.components[(size_t)i].id != "gain.pot")
                gain.add (d.components[(size_t)i].id.fromFirstOccurrenceOf ("ch0.", false, false));
        // The pot has to come first in the section; the loop above would pass wherever it stood.
        EXPECT_EQ (d.components[(size_t)d.findSection ("ch0.gain")->components[0]].id, "gain.pot") << c.what;
        EXPECT_EQ (gain.joinIntoString (" "), c.gain) << c.what;
        EXPECT_EQ (partIds (d, "ch0.tone"), c.tone) << c.what;
        if (juce::String (c.what) == "network")
        {
            juce::StringArray names;
            for (const int i : d.findSection ("ch0.tone")->components)
                names.add (d.components[(size_t)i].name);
            EXPECT_EQ (names.joinIntoString (" "), "R1 C1 P1 R2 C2");
            EXPECT_EQ (d.find ("ch0.tone.e2")->role, "Pot (Mid)");
            EXPECT_EQ (d.find ("ch0.tone.e2")->kind, Kind::potentiometer);
            EXPECT_EQ (d.find ("ch0.tone.e1")->note, "Between nodes 2 and 3 of the network.");
            EXPECT_EQ (d.findSection ("ch0.tone")->subtitle, "Network of this amp, from its schematic");
        }
    }
}

TEST (AmpDescription, InverterAndSupplyParts)
{
    struct Case
    {
        const char* what;
        std::function<void (AmpModel&)> change;
        // Passed to describe as its last argument. It adds the winding resistance and the
        // reservoir capacitor to the supply, and decides whether the rectifier or the sag amount
        // can be edited.
        bool coupled;
        const char* inverter;
        const char* supply;
    };
    const std::vector<Case> cases {
        { "computed gain", [] (AmpModel&) {}, false, "gain", "rect sag" },
        { "pair with network, coupled",
          [] (AmpModel& m)
          {
              m.powerAmp.hasPhaseInverter = true;
              m.inverterInputNetwork = { 220000.0, 0.0, 470000.0, 0.0 };
          },
          true, "net.rs net.rp tube ra rk rt rl vb", "rect rw c1 sag" },
        { "network and computed gain",
          [] (AmpModel& m) {
              // The input network is listed even when the inverter itself is a computed gain, so
              // the two do not depend on each other.
              m.inverterInputNetwork = { 220000.0, 0.0, 470000.0, 0.0 };
          },
          false, "net.rs net.rp gain", "rect sag" },
    };
    for (const auto& c : cases)
    {
        auto model = testAmp();
        c.change (model);
        const auto d = describe (model, 0, c.coupled);
        EXPECT_EQ (partIds (d, "pi"), c.inverter) << c.what;
        EXPECT_EQ (partIds (d, "psu"), c.supply) << c.what;
        // Both parts are present in either mode, but one at a time is open to edits: the rectifier
        // when coupled, the sag when not.
        EXPECT_EQ (d.find ("psu.rect")->editable, c.coupled) << c.what;
        EXPECT_EQ (d.find ("psu.sag")->editable, !c.coupled) << c.what;
    }

    auto model = testAmp();
    EXPECT_EQ (describe (model, 0, false).findSection ("pi")->subtitle, "Computed as a gain factor");
    EXPECT_TRUE (describe (model, 0, true).find ("psu.rect")->editable);
    model.controls.rectifier = true;
    for (const bool coupled : { false, true })
    {
        const auto* rect = describe (model, 0, coupled).find ("psu.rect");
        EXPECT_FALSE (rect->editable);
        EXPECT_EQ (rect->note, "This amp has a rectifier switch on its panel: choose tube or silicon there.");
    }
}

TEST (AmpDescription, SupplyPartsReadTheReferenceDesignUntilOverridden)
{
    struct Case
    {
        bool rectifierSwitch;
        const char* name;
        double sag;
        double windingOhms, reservoirFarads;
    };
    // A named rectifier wins over the sag amount: 5AR4 gives 80 Ω at a sag of 0.1, and silicon
    // keeps 30 Ω at 0.9. Upper or lower case does not matter, as "5u4" shows. The last two cases
    // name no listed type and lie close together in sag: 0.25 gives 80 Ω and 40 µF, 0.24 gives 30
    // Ω and 100 µF.
    for (const auto& c : { Case { true, "", 0.1, 100.0, 40e-6 }, Case { false, "5AR4", 0.1, 80.0, 40e-6 },
                           Case { false, "5u4", 0.1, 100.0, 40e-6 }, Case { false, "5Y3GT", 0.1, 100.0, 16e-6 },
                           Case { false, "silicon", 0.9, 30.0, 100e-6 }, Case { false, "", 0.25, 80.0, 40e-6 },
                           Case { false, "other", 0.24, 30.0, 100e-6 } })
    {
        auto model = testAmp();
        model.controls.rectifier = c.rectifierSwitch;
        model.rectifier = c.name;
        model.powerAmp.sagAmount = c.sag;
        EXPECT_DOUBLE_EQ (read (model, 0, "psu.rw"), c.windingOhms) << c.name;
        EXPECT_DOUBLE_EQ (read (model, 0, "psu.c1"), c.reservoirFarads) << c.name;
    }

    auto model = testAmp();
    model.rectifier = "5Y3GT";
    ASSERT_TRUE (write (model, 0, "psu.c1", 100e-6));
    EXPECT_DOUBLE_EQ (read (model, 0, "psu.c1"), 100e-6);
    // Goes through the part's own set instead of write. A stored 0 means no override, so the 16 µF
    // that belong to a 5Y3GT are read again.
    describe (model, 0, true).find ("psu.c1")->set (model, 0.0);
    EXPECT_DOUBLE_EQ (read (model, 0, "psu.c1"), 16e-6);

    model.rectifier = "gz34";
    // A choice is read as its index. The lower case name still finds index 2, and writing that
    // index stores the usual spelling "GZ34".
    EXPECT_EQ (read (model, 0, "psu.rect"), 2.0);
    ASSERT_TRUE (write (model, 0, "psu.rect", 2.5)); // halves round to even
    EXPECT_EQ (model.rectifier, "GZ34");
    // 3.5 rounds to 4, the even neighbour, just as 2.5 went down to 2 above.
    ASSERT_TRUE (write (model, 0, "psu.rect", 3.5));
    EXPECT_EQ (model.rectifier, "5Y3GT");
}

TEST (AmpDescription, RefusedWritesNameTheReasonAndChangeNothing)
{
    auto el84 = testAmp();
    el84.powerTube = "EL84";
    auto pair = testAmp();
    pair.powerAmp.hasPhaseInverter = true;
    auto pentode = testAmp();
    pentode.channels[0].stages[0].tube = AmpModel::tubeForName ("EF86");
    struct Case
    {
        // Points at one of the local amps, which therefore have to outlive the loop. Each case
        // works on a copy, and the original serves as the reference for "nothing changed".
        const AmpModel* model;
        const char* part;
        double value;
        nq::core::ErrorCode code;
        const char* message;
    };
    using nq::core::ErrorCode;
    const auto octal = testAmp();
    // The two Ra values miss the range by 1 Ω at either end. Choices are rounded before they are
    // checked: -0.6 becomes -1 and is no choice, and 3.5 becomes 4, a pentode. pa.swing is unknown
    // here because that part belongs to amps that name no power tube.
    for (const auto& c : {
             Case { &octal, "ch0.s0.ra", NAN, ErrorCode::invalidRequest, "Not a number" },
             Case { &octal, "psu.sag", INFINITY, ErrorCode::invalidRequest, "Not a number" },
             Case { &octal, "ch0.s0.ra", 9999.0, ErrorCode::invalidRequest, "Ra must be between 10 kΩ and 1 MΩ" },
             Case { &octal, "ch0.s0.ra", 1000001.0, ErrorCode::invalidRequest, "Ra must be between 10 kΩ and 1 MΩ" },
             Case { &octal, "pa.tube", 2.0, ErrorCode::invalidRequest,
                    "EL84 has a nine-pin Noval base and stands at most about 350 V: it "
                    "does not fit this octal socket and supply." },
             Case { &el84, "pa.tube", 0.0, ErrorCode::invalidRequest,
                    "This amp has nine-pin Noval sockets and the supply of an EL84: an octal tube does not fit." },
             Case { &octal, "pa.tube", 6.0, ErrorCode::invalidRequest, "No such choice" },
             Case { &octal, "pa.tube", -0.6, ErrorCode::invalidRequest, "No such choice" },
             Case { &octal, "ch0.s0.tube", 3.5, ErrorCode::invalidRequest,
                    "A pentode needs a screen grid supply and a different socket wiring; "
                    "this stage is wired for a triode." },
             Case { &pentode, "ch0.s0.tube", 1.0, ErrorCode::invalidRequest,
                    "This stage is wired for a pentode (screen grid resistor, other socket); a triode does not fit." },
             Case { &pair, "pi.tube", 4.0, ErrorCode::invalidRequest,
                    "A long-tailed pair needs a double triode; a pentode does not fit this socket." },
             Case { &octal, "ch0.s7.ra", 1e5, ErrorCode::notFound, "This circuit has no such part" },
             Case { &octal, "pa.swing", 40.0, ErrorCode::notFound, "This circuit has no such part" },
         })
    {
        auto model = *c.model;
        const auto result = write (model, 0, c.part, c.value);
        ASSERT_FALSE (result.has_value()) << c.part;
        EXPECT_EQ (result.error().code, c.code) << c.part;
        // The messages contain Ω, so the bytes are decoded as UTF-8 before the comparison.
        EXPECT_EQ (juce::String::fromUTF8 (result.error().message.c_str()), utf8 (c.message)) << c.part;
        EXPECT_TRUE (model == *c.model) << c.part;
    }
    // Reading has no error to return: an unknown part reads as 0, which cannot be told from a part
    // whose value is 0. Use write or find where the difference matters.
    EXPECT_EQ (read (octal, 0, "ch0.s7.ra"), 0.0);

    auto model = testAmp();
    ASSERT_TRUE (write (model, 0, "pa.tube", 0.0)); // the current type again changes nothing
    EXPECT_TRUE (model == testAmp());
    ASSERT_TRUE (write (model, 0, "ch0.s0.tube", 2.5)); // 2 (12AY7), halves to even
    EXPECT_EQ (model.channels[0].stages[0].tube, AmpModel::tubeForName ("12AY7"));
}

TEST (AmpDescription, PowerTubesSwapTogetherAndAreRebiased)
{
    auto model = testAmp();
    const auto& tubes = AmpModel::powerTubes();
    const auto& from = AmpModel::powerTubeForName ("6L6GC");
    // Half the idle current listed for the old tube. The swap has to keep this ratio, not the
    // amperes, so half of the new tube's current is expected below.
    model.powerAmp.powerStage.idleAmps = from.idleAmps * 0.5;
    ASSERT_TRUE (write (model, 0, "pa.tube", 1.0));
    EXPECT_EQ (model.powerTube, tubes[1].name);
    EXPECT_NEAR (model.powerAmp.powerStage.idleAmps, tubes[1].idleAmps * 0.5, 1e-12);
    // The name and the parameters used for the sound have to move together, or the view would show
    // one tube while the model runs another.
    EXPECT_EQ (model.powerAmp.powerStage.tube, tubes[1].parameters);

    const auto d = describe (model, 0, false);
    const auto* tube = d.find ("pa.tube");
    // Counts both sides of the push-pull stage, two tubes each; the single-ended case below counts
    // its one tube per side once.
    EXPECT_EQ (tube->count, 4);
    EXPECT_EQ (d.findSection ("pa")->subtitle, "4 x " + tubes[1].name + ", push-pull");
    EXPECT_EQ (tube->choices.size(), (int)tubes.size());
    EXPECT_TRUE (tube->choiceDetails[2].startsWith ("Noval socket, about "));
    EXPECT_TRUE (d.find ("pa.idle") != nullptr && d.find ("pa.bias") == nullptr);

    // With no idle current stored, pa.bias takes the place of pa.idle, and the two are not shown
    // together.
    model.powerAmp.powerStage.idleAmps = 0.0;
    model.powerAmp.powerStage.topology = 1;
    model.powerAmp.powerStage.tubesPerSide = 1;
    const auto biased = describe (model, 0, false);
    EXPECT_TRUE (biased.find ("pa.idle") == nullptr && biased.find ("pa.bias") != nullptr);
    EXPECT_EQ (biased.findSection ("pa")->subtitle, "1 x " + tubes[1].name + ", single-ended");

    // Without a named power tube there are no tube parts to show, so the power amp shrinks to its
    // swing and the transformer section to low, high and nfb.
    model.powerTube = {};
    const auto plain = describe (model, 0, false);
    EXPECT_EQ (partIds (plain, "pa"), "swing");
    EXPECT_EQ (partIds (plain, "ot"), "low high nfb");
}

TEST (AmpDescription, DependentValuesKeepWhatTheUserDidNotChange)
{
    auto model = testAmp (3);
    // Refers into model.channels, so it must not be used after the push_back further down, which
    // may move the channels.
    auto& first = model.channels[0].stages[0];
    first.design.cathodeBypassed = true;
    first.design.cathodeBypassHz = 100.0;

    // The cathode capacitor keeps its value when the resistor changes; a low corner is stored as 0.
    const double ck = read (model, 0, "ch0.s0.ck");
    // The stage is set up with a corner frequency, while the view shows a capacitance that depends
    // on the resistor as well. Writing rk alone would shift ck, so write has to adjust the stored
    // corner. 100 kΩ brings that corner low enough to be stored as 0, and ck must still read the
    // same.
    for (const double rk : { 820.0, 100000.0 })
    {
        ASSERT_TRUE (write (model, 0, "ch0.s0.rk", rk));
        EXPECT_NEAR (read (model, 0, "ch0.s0.ck"), ck, ck * 1e-9);
    }
    EXPECT_EQ (first.design.cathodeBypassHz, 0.0);

    // Switching the capacitor out and in again brings back the last capacitance.
    ASSERT_TRUE (write (model, 0, "ch0.s0.ckOn", 0.0));
    // The part is gone while switched out, so its value has to survive in the model and not in the
    // description.
    EXPECT_EQ (describe (model, 0, false).find ("ch0.s0.ck"), nullptr);
    ASSERT_TRUE (write (model, 0, "ch0.s0.ckOn", 1.0));
    EXPECT_NEAR (read (model, 0, "ch0.s0.ck"), ck, ck * 1e-9);

    // The grid leak of stage 2 leaves the coupling capacitor of stage 1 reading the same.
    const double cc = read (model, 0, "ch0.s0.cc");
    ASSERT_TRUE (write (model, 0, "ch0.s1.rg", 220000.0));
    EXPECT_NEAR (read (model, 0, "ch0.s0.cc"), cc, cc * 1e-9);
    // The last stage works into 1 MΩ.
    EXPECT_NEAR (read (model, 0, "ch0.s2.cc"), 1.0 / (6.283185307179586 * 10.0 * 1e6), 1e-18);

    // The gain pot is one value for all channels.
    model.channels.push_back (model.channels[0]);
    ASSERT_TRUE (write (model, 1, "gain.pot", 500000.0));
    EXPECT_EQ (read (model, 0, "gain.pot"), 500000.0);

    // The inverter's parts move the driver gain.
    model.powerAmp.hasPhaseInverter = true;
    for (const auto& [part, value] :
         { std::pair { "pi.ra", 150000.0 }, std::pair { "pi.rk", 470.0 }, std::pair { "pi.rt", 22000.0 },
           std::pair { "pi.rl", 100000.0 }, std::pair { "pi.vb", 400.0 }, std::pair { "pi.tube", 1.0 } })
    {
        // Taken anew for each part, as the writes add up in one model: each has to move the gain
        // from where the previous one left it.
        const double before = model.powerAmp.driverGain;
        ASSERT_TRUE (write (model, 0, part, value)) << part;
        EXPECT_NE (model.powerAmp.driverGain, before) << part;
        EXPECT_GT (model.powerAmp.driverGain, 0.0) << part;
    }
}

// Every value a built-in amp holds can be written back, and then reads as before. The range check
// refuses a few record values outside what the views let a user set; those are listed here.
TEST (AmpDescription, EveryBuiltInPartWritesBackItsOwnValue)
{
    juce::StringArray refused;
    for (const auto& stock : AmpModel::loadBundled())
        for (int c = 0; c < (int)stock.channels.size(); ++c)
        {
            // Coupled, so that the winding and reservoir parts of the supply are covered as well.
            // The description is made once per channel and its getters take the model as an
            // argument, so they can read both the stock amp and the changed copy.
            const auto d = describe (stock, c, true);
            for (const auto& part : d.components)
            {
                // A new copy for each part, so that a side effect is blamed on the write that
                // caused it.
                auto model = stock;
                const double value = part.get (model);
                const auto written = write (model, c, part.id, value);
                if (!written)
                {
                    // A refusal is accepted just from the range check; a value turned down for
                    // another reason, such as an unknown choice, fails the test.
                    EXPECT_TRUE (juce::String (written.error().message).contains (" must be between "))
                        << stock.id << " " << part.id << ": " << written.error().message;
                    refused.addIfNotAlreadyThere (stock.id + " " + part.id + " " + juce::String (value));
                    EXPECT_TRUE (model == stock);
                    continue;
                }
                for (const auto& other : d.components)
                {
                    // Looks at the other parts too, since a write may adjust dependent values. The
                    // tolerance is relative, so a part that reads 0 must stay exactly 0.
                    const double before = other.get (stock), after = other.get (model);
                    EXPECT_NEAR (after, before, std::abs (before) * 1e-9)
                        << stock.id << " " << part.id << " moved " << other.id;
                }
            }
        }
    // Printed and not compared: a new refusal by the range check shows up in the output without
    // failing the test.
    std::cout << "Refused by the range check: " << refused.joinIntoString (", ") << "\n";
}
} // namespace
