// Amp Builder documents from scratch: the empty amplifier and one channel of an amplifier model.
#include "nq/ampsim/builders/AmpCircuit.h"

namespace nq::ampsim::circuit
{
namespace
{
/** Adds nodes one below the other, each fed by the one before. */
class ChainWriter
{
public:
    explicit ChainWriter (GraphDocument& d) : document (d) {}

    // The third call lands at y = 30 + 120 * 2 = 270. The counter advances even when addNode
    // returns an empty id; that node is not wired and does not become the previous one, so the
    // next node is connected to the last one that exists.
    juce::String add (const char* type)
    {
        const auto id = document.addNode (type, { 60.0f, 30.0f + 120.0f * (float)count++ });
        if (previous.isNotEmpty() && id.isNotEmpty())
            document.connect ({ previous, "out", id, "in" });
        if (id.isNotEmpty())
            previous = id;
        return id;
    }

    void set (const juce::String& id, const char* parameter, double value)
    {
        document.setParameter (id, parameter, value);
    }

private:
    // Held by reference: the document must outlive the writer. The order of the add calls is the
    // order of the signal path.
    GraphDocument& document;
    juce::String previous;
    int count = 0;
};

// Turns a model's tube parameters back into an index of the triode choice. The pentode flag is
// tested before the gain factor, and the limits must rise from test to test because the first
// match wins: a mu of 40 fails the 30 test and passes the 50 test, which gives 12AY7, while 80 and
// above fall through to 12AX7.
int tubeIndexOf (const dsp::nonlinear::TriodeParameters& tube)
{
    if (tube.pentode)
        return triodeTubes.indexOf ("EF86");
    if (tube.mu < 30.0)
        return triodeTubes.indexOf ("12AU7");
    if (tube.mu < 50.0)
        return triodeTubes.indexOf ("12AY7");
    if (tube.mu < 80.0)
        return triodeTubes.indexOf ("12AT7");
    return triodeTubes.indexOf ("12AX7");
}

void addDivider (ChainWriter& writer, const dsp::filters::DividerComponents& network)
{
    const auto id = writer.add ("divider");
    writer.set (id, "seriesOhms", network.seriesOhms);
    writer.set (id, "seriesBypassFarads", network.seriesBypassFarads);
    writer.set (id, "shuntOhms", network.shuntOhms);
    writer.set (id, "shuntBypassFarads", network.shuntBypassFarads);
}

void addStage (ChainWriter& writer, const AmpModel::Stage& stage)
{
    const auto& d = stage.design;
    // The cold clipper is a stage without cathode bypass whose cathode resistor is 10 kilohms or
    // more. An unbypassed 39000 gives "cold-clipper"; an unbypassed 1500, or a bypassed 39000,
    // stays "triode".
    const auto* type = d.cathodeBypassed || d.cathodeResistorOhms < 10000.0 ? "triode" : "cold-clipper";
    const auto id = writer.add (type);
    writer.set (id, "tube", tubeIndexOf (stage.tube));
    writer.set (id, "supplyVolts", d.supplyVolts);
    writer.set (id, "plateResistorOhms", d.plateResistorOhms);
    writer.set (id, "cathodeResistorOhms", d.cathodeResistorOhms);
    // Three cases in one choice: 0 without bypass, 1 for a bypass without a frequency of its own,
    // 2 for a bypass with one. The 100 Hz on the next line only fills the field when the design
    // gives no frequency.
    writer.set (id, "cathodeBypass", !d.cathodeBypassed ? 0.0 : d.cathodeBypassHz > 0.0 ? 2.0 : 1.0);
    writer.set (id, "cathodeBypassHz", d.cathodeBypassHz > 0.0 ? d.cathodeBypassHz : 100.0);
    writer.set (id, "couplingHz", d.couplingHz);
    writer.set (id, "gridStopperOhms", d.gridStopperOhms);
    writer.set (id, "sourceOhms", d.sourceOhms);
    writer.set (id, "plateBypassFarads", d.plateBypassFarads);
    writer.set (id, "biasShiftAmount", d.biasShiftAmount);
    writer.set (id, "gridConductionVolts", d.gridConductionVolts);
    // A design without a screen resistor holds 0 here, which is written as 1 megohm instead.
    writer.set (id, "screenResistorOhms", d.screenResistorOhms > 0.0 ? d.screenResistorOhms : 1000000.0);
}

void addToneStack (ChainWriter& writer, const AmpModel::Channel& channel)
{
    const auto id = writer.add ("tone-stack");
    const auto& c = channel.toneStack;
    writer.set (id, "preset", 0);
    for (auto [parameter, value] :
         { std::pair { "r1", c.r1 }, std::pair { "r2", c.r2 }, std::pair { "r3", c.r3 }, std::pair { "r4", c.r4 },
           std::pair { "c1", c.c1 }, std::pair { "c2", c.c2 }, std::pair { "c3", c.c3 } })
        writer.set (id, parameter, value);
}

void addGainPot (ChainWriter& writer, const AmpModel& model, const AmpModel::Channel& channel)
{
    const auto id = writer.add ("gain-pot");
    // The model's taper 1 becomes choice 0 and every other number becomes choice 1; the master
    // control below is mapped the same way.
    writer.set (id, "taper", model.gainTaper == 1 ? 0.0 : 1.0);
    writer.set (id, "brightDb", channel.brightShelfDb);
    writer.set (id, "brightSwitch", channel.brightSwitchable ? 1.0 : 0.0);
}

// Maps a number of tubes to the choice index: 1 gives 0, 2 and 3 give 1, 4 and 5 give 2, and 6 or
// more give 3.
int countIndexFor (int tubes) { return tubes <= 1 ? 0 : tubes <= 3 ? 1 : tubes <= 5 ? 2 : 3; }

void addPowerStage (ChainWriter& writer, const AmpModel& model, const AmpModel::Channel& channel)
{
    const auto& amp = model.powerAmp;
    const auto& stage = amp.powerStage;
    // Without a tube model the supply comes from the amplifier itself and the tube, topology,
    // count, bias, load and matching values are not written, so they stay as the new node has
    // them.
    const bool described = amp.tubeModel;
    const auto id = writer.add ("power-amp");
    writer.set (id, "supplyVolts", described ? stage.plateVolts : amp.supplyVolts);
    writer.set (id, "operatingClass", 1);
    if (described)
    {
        const auto& tubes = AmpModel::powerTubes();
        // The tube is recognised by exact equality of mu and kg1, so its numbers must be those of
        // the list, unrounded. Without a match the parameter is left as it was.
        for (size_t i = 0; i < tubes.size(); ++i)
            if (tubes[i].parameters.mu == stage.tube.mu && tubes[i].parameters.kg1 == stage.tube.kg1)
                writer.set (id, "tube", (double)i);
        const bool singleEnded = stage.topology == 1;
        writer.set (id, "topology", singleEnded ? 1.0 : 0.0);
        // The count covers the whole stage, so both sides are added up unless it is single-ended:
        // two tubes per side make 4, which is index 2.
        writer.set (id, "count", countIndexFor (singleEnded ? stage.tubesPerSide : 2 * stage.tubesPerSide));
        writer.set (id, "bias", stage.cathodeBias ? 1.0 : 0.0);
        writer.set (id, "biasVolts", stage.biasVolts);
        writer.set (id, "plateLoadOhms", stage.plateLoadOhms);
        writer.set (id, "matching", stage.tubes.empty() ? 0.0 : 2.0);
    }
    // A negative channel value means "use the amplifier's", while 0 is a real setting. With 6 dB
    // on the amplifier, a channel at -1 gets 6 and a channel at 0 gets 0.
    writer.set (id, "feedbackDb", channel.feedbackDb >= 0.0 ? channel.feedbackDb : amp.feedbackDb);
    writer.set (id, "presenceMaxDb", channel.presenceMaxDb >= 0.0 ? channel.presenceMaxDb : amp.presenceMaxDb);
    writer.set (id, "resonanceMaxDb", model.controls.resonance ? amp.resonanceMaxDb : 0.0);
    writer.set (id, "sagAmount", amp.sagAmount);
}
} // namespace

void buildEmpty (GraphDocument& document)
{
    document.clear();
    document.setName (juce::translate ("My amp"));
    const auto input = document.addNode ("input", { 0.0f, 0.0f });
    const auto output = document.addNode ("output", { 0.0f, 0.0f });
    rewire (document, { input, output });
}

void buildFromModel (GraphDocument& document, const AmpModel& model, int channelIndex)
{
    // This has to come before the channel is picked: the clamp below needs at least one channel to
    // have a valid range.
    if (model.channels.empty())
    {
        buildEmpty (document);
        return;
    }
    document.clear();
    // Out-of-range indexes take the nearest channel: with three channels, 7 picks the last and -1
    // the first.
    const auto& channel = model.channels[(size_t)juce::jlimit (0, (int)model.channels.size() - 1, channelIndex)];
    document.setName (model.name + " " + channel.name);

    ChainWriter writer (document);
    writer.set (writer.add ("input"), "inputVolts", model.inputVolts);
    const auto& stages = channel.stages;
    // A divider belongs in front of its stage. The first one is written here; the loop writes each
    // later one by looking ahead to the next stage. A series resistance of 0 means there is no
    // divider.
    if (!stages.empty() && stages.front().network.seriesOhms > 0.0)
        addDivider (writer, stages.front().network);
    for (size_t s = 0; s < stages.size(); ++s)
    {
        addStage (writer, stages[s]);
        if (stages[s].design.followerHeadroomVolts > 0.0)
            writer.set (writer.add ("cathode-follower"), "headroomVolts", stages[s].design.followerHeadroomVolts);
        // The order within a pass is the signal order: stage, cathode follower, tone stack,
        // divider to the next stage, gain pot. Moving one of these blocks rewires the amplifier,
        // since the writer connects nodes in call order.
        if (channel.hasToneStack && channel.toneStackAfterStage == (int)s)
            addToneStack (writer, channel);
        if (s + 1 < stages.size() && stages[s + 1].network.seriesOhms > 0.0)
            addDivider (writer, stages[s + 1].network);
        if (channel.gainAfterStage == (int)s)
            addGainPot (writer, model, channel);
    }
    // A negative position puts the tone stack behind the last stage, ahead of the master control.
    if (channel.hasToneStack && channel.toneStackAfterStage < 0)
        addToneStack (writer, channel);
    if (model.controls.master)
        writer.set (writer.add ("master"), "taper", model.masterTaper == 1 ? 0.0 : 1.0);
    writer.set (writer.add ("phase-inverter"), "gain", model.powerAmp.driverGain);
    addPowerStage (writer, model, channel);
    const auto transformer = writer.add ("output-transformer");
    writer.set (transformer, "lowHz", model.powerAmp.transformerLowHz);
    writer.set (transformer, "highHz", model.powerAmp.transformerHighHz);
    writer.add ("output");

    // The steps that built the document are dropped from the history, so an undo cannot take the
    // new amplifier apart node by node. The document may have no undo manager.
    if (auto* undo = document.getUndoManager())
        undo->clearUndoHistory();
}
} // namespace nq::ampsim::circuit
