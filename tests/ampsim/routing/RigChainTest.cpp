/*
 * Tests the rig chain as a host and an editor use it, through a RigHost that owns the chain and
 * its parameter tree. The routing exists as a document, as text in the "routing" property and as
 * the plan that plays; the stomps and post lists describe it while it is a simple chain. Tests
 * change one of these, then compare the others, mostly by walking the document from input to
 * output. They also cover the chain row with its selection, preparation and latency, lookups, and
 * the content of the device pool.
 */
#include "RigTestSupport.h"
#include "RoutingText.h"

#include "nq/ampsim/chain/RoutingEdits.h"
#include "nq/ampsim/routing/SimpleChain.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
/** The module ids along the routing, from the input, following the first edge out of each node. */
juce::String walk (RigChain& chain)
{
    auto& document = chain.getRoutingDocument();
    // In a routing with parallel paths this shows a single path, so the text is a full picture of
    // simple chains only.
    const auto trace = nq::plugins::graph::traceChain (document, "input", "output");
    juce::StringArray ids;
    for (auto& node : trace.nodes)
        ids.add (nq::ampsim::routing::moduleIdFor (document, node.id));
    return ids.joinIntoString (" ");
}

/** Counts rebuilds and stores of the routing. */
struct Counts : private juce::ValueTree::Listener
{
    // The callback holds this object, so the routing must not change once the Counts is gone.
    // Create it after the RigHost, so that the first build is not counted and it is destroyed
    // before the host.
    explicit Counts (RigHost& host) : state (host.tree().state)
    {
        host.rig().onRoutingChanged = [this] { ++rebuilds; };
        state.addListener (this);
    }
    ~Counts() override { state.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // A listener on the root also hears changes in its children, such as parameter values, so
        // both the tree and the property name are checked.
        if (tree == state && property == juce::Identifier ("routing"))
            ++stores;
    }
    // ValueTree listeners belong to the ValueTree object, not to the data it shares. This member
    // refers to the host's data and keeps the registration alive as long as the Counts.
    juce::ValueTree state;
    int rebuilds = 0, stores = 0;
};

RigHost withState (const char* stomps, const char* post)
{
    // A null list leaves its property out and so brings the default chain, while "" stores a list
    // that is truly empty. The host is built directly in the caller's variable, never moved, which
    // matters because its state keeps a reference to it.
    return RigHost (
        [=] (juce::ValueTree& state)
        {
            if (stomps != nullptr)
                state.setProperty ("stomps", stomps, nullptr);
            if (post != nullptr)
                state.setProperty ("post", post, nullptr);
        });
}
} // namespace

TEST (RigChainLists, SanitisingKeepsEligibleFirstCopiesOnceUpToTheLimit)
{
    RigHost host;
    // Stomps hold eight devices and post holds four. The second row names nine and loses the
    // compressor; the third loses eq, which may stand after the cab but comes fifth. Copies such
    // as gate2, unknown ids and devices that are not effects drop out, and post also drops mono
    // effects like gate.
    const struct
    {
        const char* input;
        bool post;
        const char* expected;
    } cases[] = {
        { "gate,gate,amp,gate2,nothing,delay", false, "gate,delay" },
        { "gate,wah,fuzz,muff,overdrive,distortion,tremolo,eq,compressor", false,
          "gate,wah,fuzz,muff,overdrive,distortion,tremolo,eq" },
        { "chorus,phaser,delay,reverb,eq", true, "chorus,phaser,delay,reverb" },
        { "gate,delay,cab,mix", true, "delay" },
        { "delay", false, "delay" },
        { "input,output,pan,custom-pedal", false, "custom-pedal" },
    };
    for (auto& c : cases)
    {
        juce::StringArray list;
        list.addTokens (c.input, ",", "");
        EXPECT_EQ (host.rig().sanitised (list, c.post).joinIntoString (","), c.expected) << c.input;
    }
}

TEST (RigChainLists, AStoredStateWithoutRoutingBuildsItsSimpleChain)
{
    // The rows run from lists that are missing (defaults apply), through lists with rubbish or
    // blank entries, to lists that are empty and must stay so. The last two columns show that the
    // cleaned lists are written back to the state.
    const struct
    {
        const char* stomps;
        const char* post;
        const char* chain;
        const char* storedStomps;
        const char* storedPost;
    } cases[] = {
        { nullptr, nullptr, "input gate overdrive delay reverb amp cab output", "gate,overdrive,delay,reverb", "" },
        { "gate,gate,amp,gate2,nothing,delay", nullptr, "input gate delay amp cab output", "gate,delay", "" },
        { " , ,wah", "chorus,gate", "input wah amp cab chorus output", "wah", "chorus" },
        { "", "", "input amp cab output", "", "" },
    };
    for (auto& c : cases)
    {
        // Attaching alone does the work here; no other call to the rig is needed before the plan,
        // the lists and the routing text agree.
        auto host = withState (c.stomps, c.post);
        EXPECT_EQ (walk (host.rig()), c.chain);
        EXPECT_EQ (host.property ("stomps"), c.storedStomps);
        EXPECT_EQ (host.property ("post"), c.storedPost);
        EXPECT_TRUE (host.property ("routing").isNotEmpty());
        EXPECT_EQ (host.rig().getStomps().joinIntoString (","), c.storedStomps);
        EXPECT_TRUE (host.rig().getRoutingIssues().empty());
        EXPECT_NE (host.rig().plans().getLivePlan(), nullptr);
    }
}

TEST (RigChainLists, AStoredRoutingWinsAndABrokenOneFallsBackToTheLists)
{
    juce::String stored;
    {
        RigHost first;
        first.rig().setStomps ({ "wah" });
        stored = first.property ("routing");
    }
    auto restored = RigHost (
        [&] (juce::ValueTree& state)
        {
            // The routing says wah and the list says gate, so the walk below tells which of the
            // two was used.
            state.setProperty ("routing", stored, nullptr);
            state.setProperty ("stomps", "gate", nullptr);
        });
    EXPECT_EQ (walk (restored.rig()), "input wah amp cab output");
    // Loading a stored routing is no edit, so the user cannot undo past it.
    EXPECT_FALSE (restored.rig().getRoutingUndo().canUndo());

    auto broken = RigHost (
        [] (juce::ValueTree& state)
        {
            // Well-formed JSON of a foreign schema: it parses but is no routing, so the gate from
            // the list must appear.
            state.setProperty ("routing", R"({"schema":"nq.pedal-circuit"})", nullptr);
            state.setProperty ("stomps", "gate", nullptr);
        });
    EXPECT_EQ (walk (broken.rig()), "input gate amp cab output");
    EXPECT_TRUE (broken.property ("routing").contains ("brasko-routing")); // rewritten by the next store
}

TEST (RigChainLists, AnOversizedRoutingFromOutsideLeavesTheRoutingThatPlays)
{
    RigHost host;
    host.rig().setStomps ({ "wah" });
    const auto routing = host.property ("routing");
    for (const auto& oversized : oversizedRoutings())
    {
        SCOPED_TRACE (oversized.name);
        // ValueTree listeners run before setProperty returns, so the chain has already refused the
        // text and restored its own when the checks follow.
        host.tree().state.setProperty ("routing", oversized.text, nullptr);
        EXPECT_EQ (walk (host.rig()), "input wah amp cab output");
        EXPECT_EQ (host.property ("routing"), routing); // the state says again what plays
        EXPECT_NE (host.rig().plans().getLivePlan(), nullptr);
    }
    EXPECT_EQ (host.rig().getStomps().joinIntoString (","), "wah");
}

TEST (RigChainLists, OutsideStompsAreIgnoredInAFreeRouting)
{
    RigHost host;
    juce::String newAmp;
    ASSERT_EQ (routingedits::addSecondAmp (host.rig(), newAmp), 0);
    const auto routing = host.property ("routing");
    // A list cannot express two amps, so the write must leave the routing text as it is.
    host.tree().state.setProperty ("stomps", "wah", nullptr);
    EXPECT_EQ (host.property ("routing"), routing);
    EXPECT_FALSE (host.rig().isSimpleChain());

    host.rig().resetRoutingToSimpleChain();
    EXPECT_EQ (walk (host.rig()), "input gate overdrive delay reverb amp cab output");
    // This is the same value as in the first write, and a ValueTree reports a property only when
    // its value changes. It takes effect because the reset has put the chain's own list back in
    // between.
    host.tree().state.setProperty ("stomps", "wah", nullptr);
    EXPECT_EQ (walk (host.rig()), "input wah amp cab output");
}

TEST (RigChainUpkeep, DraggingANodeStoresWithoutRebuilding)
{
    RigHost host;
    Counts counts (host);
    auto& document = host.rig().getRoutingDocument();
    // Position does not affect the sound, so the plan stays. The document changes x and y as two
    // properties, and outside a batch each change stores the routing.
    document.moveNode (document.getNodes()[2].id, { 300.0f, 500.0f });
    EXPECT_EQ (counts.rebuilds, 0);
    EXPECT_EQ (counts.stores, 2); // x, then y
    EXPECT_TRUE (host.property ("routing").contains ("500"));
}

TEST (RigChainUpkeep, ABatchStoresAndRebuildsOnceAndNestedBatchesDefer)
{
    RigHost host;
    Counts counts (host);
    auto& document = host.rig().getRoutingDocument();
    // A copy of the nodes, so the ids used below do not depend on the document while it is being
    // edited.
    const auto nodes = document.getNodes();
    {
        RigChain::Batch outer (host.rig());
        {
            RigChain::Batch inner (host.rig());
            document.renameNode (nodes[1].id, "first");
            document.setParameter (nodes[2].id, "instance", 1.0);
            document.moveNode (nodes[3].id, { 1.0f, 2.0f });
        }
        // The inner batch has ended with three edits made, but the outer one is still open and
        // holds back both the store and the rebuild.
        EXPECT_EQ (counts.rebuilds, 0);
        EXPECT_EQ (counts.stores, 0);
    }
    EXPECT_EQ (counts.rebuilds, 1);
    EXPECT_EQ (counts.stores, 1);

    // The three edits are undone together; undoing them one by one would raise the count further
    // than 2.
    host.rig().undoRouting(); // one transaction, one rebuild
    EXPECT_EQ (counts.rebuilds, 2);
}

TEST (RigChainUpkeep, AStateReplacedByTheHostReloadsTheRouting)
{
    RigHost host;
    // The selection is put on a device that the incoming state lacks, to show that it does not
    // keep pointing at something outside the chain.
    host.rig().selectChainItem ("reverb");
    auto other = withState ("wah", "");
    host.tree().replaceState (other.tree().copyState());
    EXPECT_EQ (walk (host.rig()), "input wah amp cab output");
    EXPECT_EQ (host.rig().getSelectedModuleId(), "amp"); // the reverb left the chain
}

TEST (RigChainRow, ItemsOfASimpleChainAndOfAFreeRouting)
{
    RigHost host;
    auto items = host.rig().getChainItems();
    juce::StringArray ids;
    for (auto& item : items)
        ids.add (item.id);
    // Entries with a plus are the places for adding devices, one at the end of each list. Index 5
    // is thus the stomps slot and index 6 the amp, which is selected without a call.
    EXPECT_EQ (ids.joinIntoString (" "), "input gate overdrive delay reverb +stomps amp cab +post output");
    EXPECT_TRUE (items[1].removable && items[1].movable && items[1].bypass != nullptr);
    EXPECT_EQ (items[1].bypass->getName (100), "Gate bypass");
    EXPECT_TRUE (items[5].slot && items[5].name.isEmpty() && items[5].bypass == nullptr && !items[5].removable);
    EXPECT_TRUE (items[6].selected);
    EXPECT_FALSE (items[6].removable);
    EXPECT_EQ (items[0].bypass, nullptr);
    for (const auto& item : items)
        EXPECT_EQ (item.paintIcon, nullptr) << item.id << ": the chain draws no icons, the editor does";

    juce::String newAmp;
    // With a second amp the row loses its slots and lists both paths one after the other before
    // the mixer. Nothing in it can be moved or removed, since an index in a row has no clear
    // meaning there.
    ASSERT_EQ (routingedits::addSecondAmp (host.rig(), newAmp), 0);
    items = host.rig().getChainItems();
    ids.clear();
    for (auto& item : items)
    {
        ids.add (item.id);
        EXPECT_FALSE (item.slot || item.removable || item.movable);
    }
    EXPECT_EQ (ids.joinIntoString (" "), "input gate overdrive delay reverb amp cab amp2 cab2 mix output");
}

TEST (RigChainRow, OptionsAddRemoveMoveAndSelect)
{
    auto host = withState ("gate,wah", "delay");
    auto& rig = host.rig();
    const auto optionIds = [&] (const char* slot)
    {
        juce::StringArray ids;
        for (auto& option : rig.getChainOptions (slot))
            ids.add (option.id);
        return ids.joinIntoString (" ");
    };
    // After the cab only stereo effects are offered, and the delay is missing because the chain
    // already has it. The stomps list follows pool order and leaves out gate and wah for the same
    // reason.
    EXPECT_EQ (optionIds ("+post"), "eq chorus phaser reverb");
    EXPECT_TRUE (optionIds ("+stomps").startsWith ("compressor overdrive distortion"));
    EXPECT_FALSE (optionIds ("+stomps").contains ("wah"));

    // The count reaches 4 below: adding reverb, adding gate, selecting reverb, and removing it,
    // which moves the selection to the amp. Moving devices adds nothing.
    int selections = 0;
    rig.onSelectionChanged = [&] { ++selections; };
    rig.addChainItem ("+post", "reverb");
    EXPECT_EQ (walk (rig), "input gate wah amp cab delay reverb output");
    EXPECT_EQ (rig.getSelectedModuleId(), "reverb");
    EXPECT_EQ (selections, 1);
    rig.addChainItem ("+post", "gate"); // a mono effect has no place after the cab
    EXPECT_EQ (walk (rig), "input gate wah amp cab delay reverb output");
    // The gate is already in the chain before the amp, so the request adds nothing but still
    // selects it.
    EXPECT_EQ (rig.getSelectedModuleId(), "gate");

    // Row: input gate wah +stomps amp cab delay reverb +post output; index counts the device taken out.
    rig.moveChainItem ("wah", 0);
    // Index 0 is the place of the input, which cannot be displaced, so the wah lands right behind
    // it.
    EXPECT_EQ (walk (rig), "input wah gate amp cab delay reverb output");
    // Without the delay the row is input, wah, gate, +stomps, amp, cab, reverb, +post, output.
    // Index 7 is therefore the place just behind reverb and in front of the slot.
    rig.moveChainItem ("delay", 7);
    EXPECT_EQ (walk (rig), "input wah gate amp cab reverb delay output");

    rig.selectChainItem ("reverb");
    rig.removeChainItem ("reverb");
    EXPECT_EQ (walk (rig), "input wah gate amp cab delay output");
    EXPECT_EQ (rig.getSelectedModuleId(), "amp");
    EXPECT_EQ (host.property ("post"), "delay");
    EXPECT_EQ (selections, 4);

    // An unknown id and the device already selected both leave the selection alone, so the
    // callback stays quiet.
    rig.selectChainItem ("nothing");
    rig.selectChainItem ("amp");
    EXPECT_EQ (selections, 4);

    juce::String newAmp;
    ASSERT_EQ (routingedits::addSecondAmp (rig, newAmp), 0);
    const auto routing = host.property ("routing");
    // These three calls work on the lists of a simple chain, so in a free routing they must do
    // nothing; the unchanged text shows it.
    rig.removeChainItem ("gate");
    rig.addChainItem ("+stomps", "fuzz");
    rig.moveChainItem ("wah", 3);
    EXPECT_EQ (host.property ("routing"), routing);
}

TEST (RigChainProcessing, ARateOfZeroPreparesTheChainAt48kHz)
{
    // NaN compares false with everything, so a check for rate <= 0 alone would let it through.
    for (const double rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        RigHost host;
        // Set before prepare, as the latency is taken up there. The other devices on the path
        // report 0, so the total is the amp's 7.
        host.module ("amp").latency = 7;
        host.rig().prepare (rate, 256);
        EXPECT_EQ (host.module ("amp").preparedRate, 48000.0);
        EXPECT_EQ (host.module ("delay").preparedRate, 48000.0);
        EXPECT_EQ (host.rig().getLatencySamples(), 7);

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);
        host.rig().process (buffer);
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
    }
}

TEST (RigChainProcessing, ModulesArePreparedBeforeTheyEnterAndLatencyChangesRebuild)
{
    RigHost host;
    host.rig().prepare (44100.0, 128);
    EXPECT_EQ (host.module ("wah").prepares, 0); // not in the plan
    // The wah is prepared once, with the rate the rig was given earlier, before it joins the
    // running plan.
    host.rig().setStomps ({ "wah" });
    EXPECT_EQ (host.module ("wah").prepares, 1);
    EXPECT_EQ (host.module ("wah").preparedRate, 44100.0);

    Counts counts (host);
    host.rig().updateOnMessageThread();
    EXPECT_EQ (counts.rebuilds, 0);
    // The device announces nothing; the next update on the message thread compares latencies and
    // finds the change, whereas the update before found none and kept the plan.
    host.module ("cab").latency = 64;
    host.rig().updateOnMessageThread();
    EXPECT_EQ (counts.rebuilds, 1);
    EXPECT_EQ (host.rig().getLatencySamples(), 64);
}

TEST (RigChainProcessing, AParameterChangeWakesAPausedRig)
{
    RigHost host;
    host.rig().prepare (48000.0, 512);
    juce::AudioBuffer<float> silent (2, 512);
    // 200 blocks of 512 are 102400 samples, past the two-second hold of 96000.
    for (int block = 0; block < 200; ++block)
    {
        silent.clear();
        host.rig().process (silent);
    }
    ASSERT_TRUE (host.rig().isPausedForSilence());
    const auto before = host.module ("amp").processes;
    // The value is normalised: 0.25 on the level range of 0 to 2 means 0.5, which differs from the
    // default of 1, so this is a real change.
    host.tree().getParameter ("amp.level")->setValueNotifyingHost (0.25f);
    host.rig().process (silent);
    EXPECT_EQ (host.module ("amp").processes, before + 1);
}

TEST (RigChainProcessing, MixAndPanStepsNeedRoutingModules)
{
    // A pool whose "mix" is an ordinary device: the plan is refused and the old one keeps playing.
    RigHost host ({},
                  [] (const juce::String& kind, int index) -> std::unique_ptr<Module>
                  {
                      // The ModuleInfo equals that of TestMixer and only the class differs, so the
                      // refusal must come from the missing mixing interface and not from the id or
                      // type.
                      if (kind == "mix")
                          return std::make_unique<TestModule> (
                              ModuleInfo::forCopy ("mix", index, "Mixer", "", ModuleInfo::Type::routing, true));
                      return makeTestModule (kind, index);
                  });
    auto& chain = host.rig();
    const auto* simple = chain.plans().getLivePlan();
    ASSERT_NE (simple, nullptr);

    juce::String newAmp;
    EXPECT_EQ (routingedits::addSecondAmp (chain, newAmp), 0);
    // Comparing the pointers shows that the very same plan is live, not an equal one built anew.
    // The edit itself has succeeded, so document and plan differ at this point.
    EXPECT_EQ (chain.plans().getLivePlan(), simple);
    ASSERT_EQ (chain.getRoutingIssues().size(), 1u);
    EXPECT_EQ (chain.getRoutingIssues()[0].message, "This device is not available");
    // The issue is reported for the routing as a whole, without naming a node.
    EXPECT_TRUE (chain.getRoutingIssues()[0].nodeId.isEmpty());
}

TEST (RigChainLookups, CabinetsAmpsNodesAndBypass)
{
    RigHost host;
    auto& rig = host.rig();
    auto* amp = rig.findModule ("amp");
    auto* cab = rig.findModule ("cab");
    EXPECT_EQ (rig.getAmpFor (*cab), amp);
    EXPECT_EQ (rig.getCabsFor (*amp), (std::vector<Module*> { cab }));
    EXPECT_EQ (rig.moduleForNode (rig.nodeForModule ("delay")), rig.findModule ("delay"));
    // The second delay is in the pool but not in the routing: it has no node, yet its bypass
    // parameter exists, as checked below.
    EXPECT_EQ (rig.nodeForModule ("delay2"), "");
    EXPECT_EQ (rig.getBypassParameter ("mix"), nullptr);
    EXPECT_EQ (rig.getBypassParameter ("input"), nullptr);
    ASSERT_NE (rig.getBypassParameter ("delay2"), nullptr);
    EXPECT_EQ (rig.getBypassParameter ("delay2")->getName (100), "Delay B bypass");
    // The address itself is compared: the plan reads the same atomic that the parameter tree
    // writes.
    EXPECT_EQ (rig.bypassFor (*rig.findModule ("gate")), host.tree().getRawParameterValue ("gate.bypass"));
    EXPECT_EQ (rig.bypassFor (*rig.findModule ("output")), nullptr);
    EXPECT_EQ (rig.findModule ("mix3")->getInfo().name, "Mixer C");
}

TEST (RigPool, FiftyFourDevicesInPoolOrderWithUniqueIds)
{
    RigHost host;
    juce::StringArray ids;
    for (auto& module : host.rig().getModules())
        ids.add (module->getInfo().id);
    // The sum is 25 first copies including input and output, 16 second copies of the listed
    // effects, 6 more from chorus2 to cab2, 3 mixers and 4 pans.
    EXPECT_EQ (ids.size(), 54);
    const juce::String firsts =
        "gate compressor wah overdrive distortion fuzz muff vintage-phaser tremolo vintage-comp "
        "vintage-chorus vintage-flanger vintage-delay vintage-octave vintage-vibe eq";
    // The separator puts a 2 behind each id but the last, so the literal that follows starts with
    // the 2 for eq. The custom pedal has no second copy.
    EXPECT_EQ (ids.joinIntoString (" "), "input " + firsts +
                                             " custom-pedal chorus phaser delay reverb amp cab output " +
                                             juce::StringArray::fromTokens (firsts, false).joinIntoString ("2 ") +
                                             "2 chorus2 phaser2 delay2 "
                                             "reverb2 amp2 cab2 mix mix2 mix3 pan pan2 pan3 pan4");
    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), ids.size());

    // Every device but input, output, mixers and pans has exactly one bypass switch.
    int bypasses = 0;
    for (auto* parameter : host.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            bypasses += ranged->getParameterID().endsWith (".bypass") ? 1 : 0;
    // Nine devices have no switch, which leaves 45.
    EXPECT_EQ (bypasses, 54 - 1 - 1 - 3 - 4);
}
