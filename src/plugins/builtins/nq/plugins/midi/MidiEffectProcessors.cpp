/*
 * Wraps the three MIDI engines as plugins with parameters and a panel. Each constructor hands its
 * info and layout to the base class and then keeps pointers to the atomic parameter values;
 * processBlock loads them once per block and passes plain numbers to the engine, which rewrites
 * the MIDI buffer in place. The parameter ids tie together the layout, the lookup in the
 * constructor and the panel, so an id has to be changed in all three. prepareToPlay reserves the
 * engine's buffer and clears its state before blocks are processed.
 */
#include "nq/plugins/midi/MidiEffectProcessors.h"

#include "nq/plugins/effects/ParameterBuilders.h"

namespace nq::plugins
{

namespace
{
// Room for the events of a busy block, so that playing never grows the rewritten buffer.
constexpr int midiBlockBytes = 64 * 1024;

// Parameter values are floats, so a whole number is rounded and not cut: 2.9999 gives 3.
int rounded (const std::atomic<float>* value) noexcept { return juce::roundToInt (value->load()); }

// Builds the one-section panel that all three effects use, headed by the plugin's own name.
ui::PanelDescription panelOf (const InternalPlugin::Info& info, juce::String sectionTitle,
                              std::vector<ui::Control> controls)
{
    ui::Section section;
    section.title = std::move (sectionTitle);
    section.controls = std::move (controls);

    ui::PanelDescription description;
    description.title = info.name;
    description.sections.push_back (std::move (section));
    return description;
}

struct Rate
{
    const char* name;
    double beats;
};

// The rate parameter is an index into this table, so moving a row changes what a stored index
// means. A triplet step is two thirds of the plain one: 0.5 beats become 1/3.
constexpr Rate rates[] = {
    { "1/4", 1.0 },    { "1/8", 0.5 }, { "1/8 Triplet", 1.0 / 3.0 }, { "1/16", 0.25 }, { "1/16 Triplet", 1.0 / 6.0 },
    { "1/32", 0.125 }, { "1/2", 2.0 }
};
} // namespace

// ---- NQ Transpose

InternalPlugin::Info TransposeProcessor::info()
{
    return { "NQ Transpose", "MIDI-Effekt", 0x4E510201, false, false, 1, true };
}

juce::AudioProcessorValueTreeState::ParameterLayout TransposeProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (integerParameter ("semitones", juce::translate ("Transpose"), -24, 24, 0, juce::translate ("st")),
                integerParameter ("velocity", juce::translate ("Velocity"), -64, 64, 0));
    return layout;
}

// The base class is constructed first, so the parameters exist when the initialisers after it look
// them up.
TransposeProcessor::TransposeProcessor()
    : InternalPlugin (info(), createLayout()), semitones (parameter ("semitones")), velocity (parameter ("velocity"))
{
}

// Neither argument matters here, as the shift works on events alone. The reset queues a note-off
// for each note that still sounds.
void TransposeProcessor::prepareToPlay (double, int)
{
    transposer.prepare (midiBlockBytes);
    transposer.reset();
}

void TransposeProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    transposer.process (midi, rounded (semitones), rounded (velocity));
}

ui::PanelDescription TransposeProcessor::describePanel()
{
    return panelOf (info(), "MIDI",
                    { ui::knobWithTooltip ("semitones", "Semitones, +/-2 octaves"),
                      ui::knobWithTooltip ("velocity", "Shift the velocity of all notes") });
}

// ---- NQ Chord

InternalPlugin::Info ChordProcessor::info() { return { "NQ Chord", "MIDI-Effekt", 0x4E510202, false, false, 1, true }; }

juce::AudioProcessorValueTreeState::ParameterLayout ChordProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The choices come from kindNames, which keeps the parameter's index equal to the Kind value.
    layout.add (choiceParameter ("chord", juce::translate ("Chord"), midi::ChordGenerator::kindNames(), 0));
    return layout;
}

ChordProcessor::ChordProcessor() : InternalPlugin (info(), createLayout()), chord (parameter ("chord")) {}

void ChordProcessor::prepareToPlay (double, int)
{
    generator.prepare (midiBlockBytes);
    generator.reset();
}

void ChordProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Index 2 becomes sus4, for example; a value outside the enum would play the note alone.
    generator.process (midi, (midi::ChordGenerator::Kind)rounded (chord));
}

ui::PanelDescription ChordProcessor::describePanel()
{
    return panelOf (info(), juce::translate ("Chord"),
                    { ui::knobWithTooltip ("chord", "A chord above every played note") });
}

// ---- NQ Arpeggiator

InternalPlugin::Info ArpeggiatorProcessor::info()
{
    return { "NQ Arpeggiator", "MIDI-Effekt", 0x4E510203, false, false, 1, true };
}

juce::AudioProcessorValueTreeState::ParameterLayout ArpeggiatorProcessor::createLayout()
{
    // Names are taken from the rates table itself, so a choice index and rateBeats refer to the
    // same row.
    juce::StringArray rateNames;
    for (const auto& r : rates)
        rateNames.add (juce::translate (r.name));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Default index 3 is the 1/16 row. The gate is kept in percent and becomes a fraction in
    // processBlock.
    layout.add (choiceParameter ("rate", juce::translate ("Rate"), rateNames, 3),
                choiceParameter ("mode", juce::translate ("Direction"), midi::Arpeggiator::modeNames(), 0),
                integerParameter ("octaves", juce::translate ("Octaves"), 1, 4, 1),
                floatParameter ("gate", juce::translate ("Gate"), 5.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"));
    return layout;
}

double ArpeggiatorProcessor::rateBeats (int index) noexcept
{
    // The clamp keeps the table access in range: index 9 reads the last row, 2 beats.
    return rates[juce::jlimit (0, (int)std::size (rates) - 1, index)].beats;
}

ArpeggiatorProcessor::ArpeggiatorProcessor()
    : InternalPlugin (info(), createLayout()), rate (parameter ("rate")), mode (parameter ("mode")),
      octaves (parameter ("octaves")), gate (parameter ("gate"))
{
}

// The arpeggiator's prepare resets it as well, so no separate reset follows as in the other two
// effects.
void ArpeggiatorProcessor::prepareToPlay (double sampleRate, int) { arpeggiator.prepare (sampleRate, midiBlockBytes); }

void ArpeggiatorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Stands when there is no play head, no position or no tempo.
    auto bpm = 120.0;
    std::optional<double> ppq;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            if (const auto tempo = position->getBpm())
                bpm = *tempo;
            // A stopped transport's position stands still and would hold the arpeggiator on one
            // step. Without a ppq it runs on from its own position, so held keys still play.
            if (const auto beats = position->getPpqPosition(); beats && position->getIsPlaying())
                ppq = *beats;
        }

    // The values follow the field order of Settings: step length, mode, octaves, gate. Swapping
    // mode and octaves would still compile.
    const midi::Arpeggiator::Settings settings { rateBeats (rounded (rate)), rounded (mode), rounded (octaves),
                                                 gate->load() / 100.0 };
    arpeggiator.process (midi, buffer.getNumSamples(), bpm, ppq, settings);
}

ui::PanelDescription ArpeggiatorProcessor::describePanel()
{
    return panelOf (info(), juce::translate ("Arpeggio"),
                    { ui::knobWithTooltip ("rate", "Note value of the steps, in the project tempo"),
                      ui::knobWithTooltip ("mode", "Order of the held notes"),
                      ui::knobWithTooltip ("octaves", "Over how many octaves"),
                      ui::knobWithTooltip ("gate", "How long each note sounds, in % of the step") });
}

} // namespace nq::plugins
