#include "../routing/RoutingText.h"
#include "RigProcessorSupport.h"

#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/pedals/CircuitCatalogs.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"

#include <gtest/gtest.h>

namespace
{
using namespace nq::ampsim;
using namespace nq::ampsim::test;

AmpModule& ampOf (AmpSimProcessor& processor, const char* id)
{
    // The id has to name a module of the chain; one that is not an amp makes the reference cast
    // throw std::bad_cast.
    return dynamic_cast<AmpModule&> (*processor.getChain()->findModule (id));
}

juce::MemoryBlock stateFromXml (const juce::XmlElement& xml)
{
    // Puts the XML into JUCE's binary form, the one getXmlFromBinary reads back, so altered states
    // enter by the same door as saved ones.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

TEST (RigState, RoundTripKeepsRoutingListsAndPresetName)
{
    AmpSimProcessor first;
    first.getChain()->setStomps ({ "compressor", "wah", "fuzz" });
    first.getChain()->setPost ({ "delay" });
    // Written straight to the state tree, without a preset manager, to show that the property
    // travels with the state as it is.
    first.getParameterState().state.setProperty ("presetName", "Mine", nullptr);
    setPlain (first, "amp.gain", 7.5f);
    const auto saved = savedState (first);

    // A new processor, so equal values can only come from the restored block or from equal
    // defaults; the literal checks below rule out the latter for the stomps.
    AmpSimProcessor second;
    restore (second, saved);
    for (const char* name : { "routing", "stomps", "post", "presetName" })
        EXPECT_EQ (property (second, name), property (first, name)) << name;
    EXPECT_EQ (property (second, "stomps"), "compressor,wah,fuzz");
    EXPECT_FLOAT_EQ (plainValue (second, "amp.gain"), 7.5f);
}

TEST (RigState, ForeignAndDamagedStatesAreRefusedAndTheOldStateKept)
{
    AmpSimProcessor processor;
    processor.getChain()->setStomps ({ "wah" });
    setPlain (processor, "amp.powerEngine", 1.0f);
    const auto routing = property (processor, "routing");

    // Another product's state: the same root, none of our ids.
    juce::XmlElement foreign ("PARAMETERS");
    // The state carries a parameter and a stomp list. If any part of it were taken over before the
    // ids are judged, "gate" would replace "wah".
    auto* param = foreign.createNewChildElement ("PARAM");
    param->setAttribute ("id", "master.voices");
    param->setAttribute ("value", 8);
    foreign.setAttribute ("stomps", "gate");
    restore (processor, stateFromXml (foreign));

    // Starts with the header JUCE writes before XML and a length of 16, so it is recognised as XML
    // state and fails only in the text, which breaks off inside its root tag.
    const char damaged[] = "VC2!\x10\x00\x00\x00<PARAMETERS stomps=";
    processor.setStateInformation (damaged, sizeof (damaged));
    // An empty state with a null pointer has to be survived too, not only ignored.
    processor.setStateInformation (nullptr, 0);

    // Compared once after all three attempts. Every one has to leave the rig alone for this to
    // hold.
    EXPECT_EQ (property (processor, "stomps"), "wah");
    EXPECT_EQ (property (processor, "routing"), routing);
    EXPECT_EQ (plainValue (processor, "amp.powerEngine"), 1.0f);
}

TEST (RigState, AStateWithoutThePowerStageChoicePlaysTheClassicStage)
{
    AmpSimProcessor source;
    setPlain (source, "amp.powerEngine", 1.0f);
    setPlain (source, "amp2.powerEngine", 1.0f);
    auto xml =
        juce::AudioProcessor::getXmlFromBinary (savedState (source).getData(), (int)savedState (source).getSize());
    ASSERT_NE (xml, nullptr);

    // With the choice saved it stays.
    AmpSimProcessor keeps;
    // The control runs first, as the same xml loses both entries below.
    restore (keeps, stateFromXml (*xml));
    EXPECT_EQ (plainValue (keeps, "amp.powerEngine"), 1.0f);
    EXPECT_EQ (plainValue (keeps, "amp2.powerEngine"), 1.0f);

    // A state from before the choice existed: both amplifiers play the classic stage.
    for (const char* id : { "amp.powerEngine", "amp2.powerEngine" })
        xml->removeChildElement (xml->getChildByAttribute ("id", id), true);
    // The entries are absent now, not zero: the restore itself has to supply the classic stage for
    // each amp.
    AmpSimProcessor old;
    restore (old, stateFromXml (*xml));
    EXPECT_EQ (plainValue (old, "amp.powerEngine"), 0.0f);
    EXPECT_EQ (plainValue (old, "amp2.powerEngine"), 0.0f);
}

TEST (RigState, RoutingsBeyondTheRigsCountsAreRefusedAndTheRigKept)
{
    AmpSimProcessor processor;
    processor.getChain()->setStomps ({ "wah" });
    setPlain (processor, "amp.gain", 3.0f);
    const auto routing = property (processor, "routing");
    // Kept for its address alone. The same pointer after a refusal shows that no new plan was
    // built and put in its place.
    const auto* plan = processor.getChain()->plans().getLivePlan();
    const auto saved = savedState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);

    const auto stateWith = [&] (const juce::String& routingText)
    {
        // A copy, so every case starts from the same saved state. The gain of 8 goes into each of
        // them beside the routing, which lets the tests see whether a refused state leaked its
        // parameters.
        auto state = *xml;
        state.setAttribute ("routing", routingText);
        state.getChildByAttribute ("id", "amp.gain")->setAttribute ("value", 8.0);
        return stateFromXml (state);
    };
    for (const auto& oversized : oversizedRoutings())
    {
        SCOPED_TRACE (oversized.name);
        restore (processor, stateWith (oversized.text));
        EXPECT_EQ (property (processor, "routing"), routing);
        EXPECT_EQ (property (processor, "stomps"), "wah");
        // Still 3, not the 8 in the state: the routing has to be judged before any parameter is
        // applied.
        EXPECT_FLOAT_EQ (plainValue (processor, "amp.gain"), 3.0f);
        EXPECT_EQ (processor.getChain()->plans().getLivePlan(), plan);
    }

    // A routing within the counts is still taken.
    std::vector<juce::String> largest { "input", "fx:gate", "fx:gate", "fx:delay", "fx:delay",
                                        "amp",   "amp",     "cab",     "output" };
    // Made by the same helper as the refused ones, so the routing text is the only difference and
    // the gain of 8 now has to arrive.
    restore (processor, stateWith (routingText (largest)));
    EXPECT_NE (property (processor, "routing"), routing);
    // Nine nodes: input, four effects, two amps, a cabinet and output. None may be dropped or
    // merged, though several share a type.
    EXPECT_EQ (processor.getChain()->getRoutingDocument().getNodes().size(), largest.size());
    EXPECT_FLOAT_EQ (plainValue (processor, "amp.gain"), 8.0f);
}

TEST (RigCircuits, ApplyingAnAmpCircuitStoresItOncePlaysItOnTheFirstAmpAndFailuresChangeNothing)
{
    ProcessorWithStandIns processor;
    auto& document = *processor.getAmpCircuit();

    // The builders refuse exactly this name, so the failure path needs no faulty circuit. It runs
    // first, while no circuit is stored yet.
    document.setName ("Broken");
    const auto failed = processor.applyAmpCircuit();
    ASSERT_FALSE (failed.has_value());
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_FALSE (processor.getParameterState().state.hasProperty ("ampCircuit"));

    document.setName ("Glass");
    // The counter belongs to the whole program and other tests raise it, so only the difference
    // means anything.
    const auto compilesBefore = ampCompiles;
    ASSERT_TRUE (processor.applyAmpCircuit().has_value());
    EXPECT_EQ (ampCompiles, compilesBefore + 1); // not compiled again through the property listener
    // The stored text is the document's own JSON, so what is saved is what was compiled.
    EXPECT_EQ (property (processor, "ampCircuit"), document.toJson());
    // The custom amp is the last model in the list. Both amps offer the new circuit.
    EXPECT_EQ (ampOf (processor, "amp").getModels().back().description, "Glass");
    EXPECT_EQ (ampOf (processor, "amp2").getModels().back().description, "Glass");
    EXPECT_EQ ((int)plainValue (processor, "amp.model"), ampOf (processor, "amp").getCustomModelIndex());
    // Applying selects the custom model on the first amp only; the second keeps the model it was
    // playing.
    EXPECT_EQ (plainValue (processor, "amp2.model"), 0.0f);
}

TEST (RigCircuits, RestoredCircuitsLoadAndAStateWithoutOneKeepsTheCustomAmp)
{
    ProcessorWithStandIns source;
    source.getAmpCircuit()->setName ("Velvet");
    ASSERT_TRUE (source.applyAmpCircuit().has_value());
    source.getPedalCircuit()->setName ("Honey");
    ASSERT_TRUE (source.applyPedalCircuit().has_value());
    const auto withCircuits = savedState (source);

    ProcessorWithStandIns processor;
    // Saved before any circuit is restored, so this state has no circuit in it.
    const auto plainState = savedState (processor);
    restore (processor, withCircuits);
    EXPECT_EQ (processor.getAmpCircuit()->getName(), "Velvet");
    EXPECT_EQ (processor.getPedalCircuit()->getName(), "Honey");
    EXPECT_EQ (ampOf (processor, "amp").getModels().back().description, "Velvet");
    // Applying a pedal circuit also changes the stomps, so the restored list has to match the
    // source's.
    EXPECT_EQ (property (processor, "stomps"), property (source, "stomps"));

    // A missing circuit means no change, not removal: the custom amp outlives the restore in the
    // models and in the editable document.
    restore (processor, plainState);
    EXPECT_EQ (ampOf (processor, "amp2").getModels().back().description, "Velvet");
    EXPECT_EQ (processor.getAmpCircuit()->getName(), "Velvet");

    // A circuit the builder refuses leaves the custom amp as it was.
    processor.getAmpCircuit()->setName ("Broken");
    // Sets the property directly instead of calling applyAmpCircuit, so the circuit takes the way
    // of a restored state, where no caller receives an error.
    processor.getParameterState().state.setProperty ("ampCircuit", processor.getAmpCircuit()->toJson(), nullptr);
    EXPECT_EQ (ampOf (processor, "amp").getModels().back().description, "Velvet");
}

TEST (RigCircuits, ApplyingAPedalCircuitAddsTheCustomPedalOnce)
{
    ProcessorWithStandIns processor;
    // A known list makes the exact text below possible: the custom pedal is expected at its end.
    processor.getChain()->setStomps ({ "gate", "overdrive" });
    processor.getPedalCircuit()->setName ("Fizz");
    ASSERT_TRUE (processor.applyPedalCircuit().has_value());
    EXPECT_EQ (property (processor, "stomps"), "gate,overdrive,custom-pedal");
    EXPECT_TRUE (processor.getParameterState().state.hasProperty ("pedalCircuit"));

    // The pedal is already in the list, so a second apply only replaces its circuit. Adding it
    // each time would give "custom-pedal" twice.
    ASSERT_TRUE (processor.applyPedalCircuit().has_value());
    EXPECT_EQ (property (processor, "stomps"), "gate,overdrive,custom-pedal");

    processor.getPedalCircuit()->setName ("Broken");
    EXPECT_FALSE (processor.applyPedalCircuit().has_value());
}

TEST (RigCircuits, PedalStatesOfThousandsOfBlocksAreRefusedAndThePedalKept)
{
    AmpSimProcessor processor;
    processor.getPedalCircuit()->setName ("Kept");
    ASSERT_TRUE (processor.applyPedalCircuit().has_value());
    // The whole document as text, so a change to any block or wire shows, not only one to the
    // name.
    const auto kept = processor.getPedalCircuit()->toJson();
    const auto saved = savedState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);

    /** A pedal document of count blocks of one type in a row between its input and output. */
    const auto pedalOf = [] (const char* type, int count)
    {
        // Builds a plain row with ids counted from 1. For a count of 2: n1 is the input, n2 and n3
        // the blocks, n4 the output, joined by three edges. The document is well formed, so its
        // size is what sets it apart.
        juce::MemoryOutputStream json;
        json << R"({"schema":"nq.pedal-circuit","version":1,"name":"Huge","nodes":[{"id":"n1","type":"input"})";
        for (int i = 2; i <= count + 1; ++i)
            json << R"(,{"id":"n)" << i << R"(","type":")" << type << R"("})";
        json << R"(,{"id":"n)" << (count + 2) << R"(","type":"output"}],"edges":[)";
        for (int i = 1; i <= count + 1; ++i)
            json << (i > 1 ? "," : "") << R"({"from":"n)" << i << R"(","fromPort":"out","to":"n)" << (i + 1)
                 << R"(","toPort":"in"})";
        json << "]}";
        return json.toString();
    };
    for (const auto& [type, count] :
         { std::pair { "opamp", 2500 }, std::pair { "opamp", 10000 }, std::pair { "reverb", 5000 } })
    {
        SCOPED_TRACE (type);
        // Copied for each case, so the other parts of the state stay those the processor saved.
        auto state = *xml;
        state.setAttribute ("pedalCircuit", pedalOf (type, count));
        restore (processor, stateFromXml (state));
        // The editable document has to be the old one as well. Otherwise a later save or apply
        // would bring the refused circuit back.
        EXPECT_EQ (processor.getPedalCircuit()->toJson(), kept);
        EXPECT_EQ (processor.getPedalCircuit()->getName(), "Kept");
    }
}

TEST (RigCircuits, WithoutLentBuildersTheLibrarysOwnCompileTheStartingCircuitsAndRefuseBrokenOnes)
{
    AmpSimProcessor processor;
    const auto compilesBefore = ampCompiles + pedalCompiles;
    ASSERT_TRUE (processor.applyAmpCircuit().has_value());
    ASSERT_TRUE (processor.applyPedalCircuit().has_value());
    EXPECT_EQ (ampCompiles + pedalCompiles, compilesBefore);
    EXPECT_TRUE (processor.getParameterState().state.hasProperty ("ampCircuit"));
    EXPECT_EQ (processor.getParameterState().state["pedalCircuit"].toString(), processor.getPedalCircuit()->toJson());
    auto& pedal = dynamic_cast<CustomPedalModule&> (*processor.getChain()->findModule ("custom-pedal"));
    EXPECT_EQ (pedal.getModel().name, "Green overdrive");

    // A second processor is needed because the first has both circuits stored by now, and the test
    // for missing properties at the end would fail on it.
    AmpSimProcessor fresh;
    circuit::buildEmpty (*fresh.getAmpCircuit());
    fresh.getPedalCircuit()->clear();
    // Both are applied before either is checked, so each error belongs to its own circuit.
    const auto amp = fresh.applyAmpCircuit();
    const auto broken = fresh.applyPedalCircuit();
    ASSERT_FALSE (amp.has_value());
    ASSERT_FALSE (broken.has_value());
    EXPECT_EQ (amp.error().code, nq::core::ErrorCode::invalidRequest);
    // The messages are compared word for word; a change of wording has to be made here too.
    EXPECT_EQ (amp.error().message, "The amp needs exactly one power stage.");
    EXPECT_EQ (broken.error().message, "The pedal needs exactly one input buffer.");
    EXPECT_FALSE (fresh.getParameterState().state.hasProperty ("ampCircuit"));
    EXPECT_FALSE (fresh.getParameterState().state.hasProperty ("pedalCircuit"));
}

TEST (RigCircuits, PartEditsAreStoredInPoolOrderAndEveryRestoreSetsExactlyItsOwn)
{
    AmpSimProcessor processor;
    auto* overdrive2 = processor.getEditableCircuit ("overdrive2");
    auto* fuzz = processor.getEditableCircuit ("fuzz");
    CircuitEdits edits;
    // A value of 22000 for part r1 of the circuit "classic". Both devices get the same edits, so
    // only their ids tell the entries apart.
    edits.set ("classic", "r1", 22000.0);
    // Edited before the fuzz although the fuzz is stored first, which shows that the order comes
    // from the pool and not from the order of editing.
    overdrive2->setCircuitEdits (edits);
    fuzz->setCircuitEdits (edits);

    // The edits live in the devices; this call gathers them into the state property, so it has to
    // come before the state is saved.
    processor.storeCircuitEdits();
    const auto text = property (processor, "circuitEdits");
    const auto parsed = juce::JSON::parse (text);
    EXPECT_EQ (parsed["schema"].toString(), "brasko-circuit-edits");
    EXPECT_EQ ((int)parsed["version"], 1);
    // A text that does not parse gives no object here, so this has to stop the test before the
    // properties are read.
    ASSERT_NE (parsed["devices"].getDynamicObject(), nullptr);
    const auto& devices = parsed["devices"].getDynamicObject()->getProperties();
    ASSERT_EQ (devices.size(), 2);
    EXPECT_EQ (devices.getName (0).toString(), "fuzz"); // pool order
    EXPECT_EQ (devices.getName (1).toString(), "overdrive2");
    const auto withEdits = savedState (processor);

    // Stored with none: the property goes instead of an empty object.
    overdrive2->setCircuitEdits ({});
    fuzz->setCircuitEdits ({});
    processor.storeCircuitEdits();
    EXPECT_FALSE (processor.getParameterState().state.hasProperty ("circuitEdits"));
    const auto withoutEdits = savedState (processor);

    // The devices are empty at this point, so the edits can only come from the restored state.
    restore (processor, withEdits);
    EXPECT_EQ (overdrive2->getCircuitEdits(), edits);
    EXPECT_EQ (fuzz->getCircuitEdits(), edits);

    // Unlike a missing circuit, a missing edits property clears what is there; edits left from the
    // previous rig would otherwise change the sound of the restored one.
    restore (processor, withoutEdits);
    EXPECT_TRUE (overdrive2->getCircuitEdits().isEmpty());
    EXPECT_TRUE (fuzz->getCircuitEdits().isEmpty());

    // A foreign schema, a newer version or a hostile nesting counts as no edits.
    const juce::String foreignTexts[] = {
        R"({"schema":"other","version":1,"devices":{"fuzz":{"classic":[{"id":"r1","value":1}]}}})",
        R"({"schema":"brasko-circuit-edits","version":2,"devices":{"fuzz":{"classic":[{"id":"r1","value":1}]}}})",
        R"({"schema":"brasko-circuit-edits","version":1,"devices":)" + juce::String::repeatedString ("[", 100000),
    };
    for (const auto& foreign : foreignTexts)
    {
        // Puts the edits back before each text, so that finding them gone is the work of that text
        // and not of the one before.
        restore (processor, withEdits);
        // Goes through the property itself. The new text replaces the edits as a whole, so an
        // unusable one leaves both devices with none, even a device it does not name.
        processor.getParameterState().state.setProperty ("circuitEdits", foreign, nullptr);
        // Cut to 80 characters, as the nested text is over 100000 long and would flood a failure
        // message.
        EXPECT_TRUE (fuzz->getCircuitEdits().isEmpty()) << foreign.substring (0, 80);
        EXPECT_TRUE (overdrive2->getCircuitEdits().isEmpty()) << foreign.substring (0, 80);
    }
}
} // namespace
