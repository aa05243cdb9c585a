#pragma once

#include "nq/core/Error.h"

#include <juce_graphics/juce_graphics.h>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace nq::ampsim
{
struct AmpModel;
}

namespace nq::ampsim::schematic
{
/** The symbol drawn for a part. */
enum class Kind : int
{
    resistor = 0,
    capacitor = 1,
    potentiometer = 2,
    tube = 3,
    powerTube = 4,
    rectifier = 5,
    supply = 6,
    transformer = 7,
    switchPart = 8, // a two-position switch, drawn closed above 0.5
    diode = 9,
    transistor = 10,
    amplifier = 11,
    inductor = 12,
    setting = 13 // a number without a symbol of its own
};

/** Fixed positions in the drawing of a tube stage. */
enum class Place : int
{
    unassigned = 0,
    tube = 1,
    plateResistor = 2,
    cathodeResistor = 3,
    cathodeCapacitor = 4,
    cathodeSwitch = 5,
    couplingCapacitor = 6,
    gridLeak = 7,
    gridStopper = 8,
    plateCapacitor = 9,
    screen = 10,
    supply = 11,
    follower = 12,
    seriesResistor = 13,
    seriesCapacitor = 14,
    shuntResistor = 15,
    shuntCapacitor = 16,
    none = 17
};

/** Where a part of a fixed drawing writes its name and value. */
enum class LabelSide : int
{
    above = 0,
    below = 1,
    left = 2,
    right = 3,
    top = 4,
    at = 5 // at the placement's labelAt
};

/** One part, or one setting that is not a single physical part. */
struct Component
{
    juce::String id; // unique within the description; the key of stored part edits
    juce::String section; // id of the owning section
    juce::String name; // short label, "Ra", "B+", "V1"
    juce::String role; // what the part is
    juce::String help; // what changing it does
    juce::String note; // a remark: why it cannot be swapped, how a value is kept
    Kind kind = Kind::resistor;
    Place place = Place::none;
    juce::String unit; // "Ω", "F", "V", "A", "Hz", "dB", "H"; empty for choices and plain numbers
    double minimum = 0.0;
    double maximum = 1.0;
    bool editable = true;
    int count = 1; // physical parts the entry stands for
    juce::StringArray choices; // empty: a continuous value
    juce::StringArray choiceDetails;
    juce::StringArray choiceWarnings; // empty where the choice fits, else why it cannot be chosen
    double value = 0.0; // for choices the index of the chosen entry
    double factoryValue = 0.0;
    bool changed = false; // a stored part edit exists
    std::function<double (const AmpModel&)> get; // amplifier parts only
    std::function<void (AmpModel&, double)> set;
};

/** A group of parts drawn together, in signal order. */
struct Section
{
    enum class Type : int
    {
        terminal = 0,
        stage = 1,
        gain = 2,
        toneStack = 3,
        master = 4,
        inverter = 5,
        powerAmp = 6,
        supply = 7,
        transformer = 8,
        load = 9,
        pedalStage = 10,
        block = 11
    };

    juce::String id;
    Type type = Type::terminal;
    juce::String title;
    juce::String subtitle;
    std::vector<int> components; // indexes into Description::components
};

/** A part of a fixed drawing. from == to: a three-terminal part drawn at one point. */
struct Placement
{
    juce::String id;
    juce::Point<float> from, to;
    LabelSide labelSide = LabelSide::above;
    juce::Point<float> labelAt;
};

/** A supply rail: a stub from the connection point to a bar, with a label. */
struct Rail
{
    juce::Point<float> at;
    juce::String text;
    bool below = false;
};

/** A device described as a circuit: the common currency of the circuit views. */
struct Description
{
    juce::String title;
    juce::String subtitle;
    bool electrical = true; // false for function blocks
    juce::String note; // shown as the view's default status
    std::vector<Section> sections; // drawing order, along the signal
    std::vector<Component> components; // adding order
    // The fixed drawing of a pedal record; width 0 means none.
    float width = 0.0f;
    float height = 0.0f;
    juce::Point<float> input, output;
    std::vector<Placement> placements;
    std::vector<std::vector<juce::Point<float>>> wires;
    std::vector<juce::Point<float>> dots;
    std::vector<juce::Point<float>> grounds;
    std::vector<Rail> rails;

    const Component* find (const juce::String& id) const;
    Component* find (const juce::String& id);
    const Section* findSection (const juce::String& id) const;
    bool hasFixedDrawing() const { return width > 0.0f && !placements.empty(); }
};

/** The display text of a value: engineering prefixes, decimal comma ("4,7 kΩ"). */
juce::String formatValue (double value, const juce::String& unit);

/** The refusal of a value outside a part's range: "{name} must be between {minimum} and {maximum}". */
std::unexpected<core::Error> outOfRange (const juce::String& name, double minimum, double maximum,
                                         const juce::String& unit);

/** The number a user typed ("4,7k", "100nF", "1 MΩ"), or none. */
std::optional<double> parseValue (const juce::String& text);

/** A part's value as the views show it: its choice, or its formatted value. */
juce::String shownValue (const Component& component);

/** The channel a part or section id belongs to: the number after "ch" up to the first "." (0 when
    it does not begin with a number); -1 for parts that all channels share. */
int channelOf (const juce::String& id);

/** The circuit of one channel of an amp; `coupled` tells whether the coupled power stage plays. */
Description describe (const AmpModel& model, int channel, bool coupled);

/** A part's value in one channel of a model; 0 when the channel has no such part. */
double read (const AmpModel& model, int channel, const juce::String& partId);

/** Writes a part's value into one channel of a model; on failure the model is unchanged. */
core::Result<void> write (AmpModel& model, int channel, const juce::String& partId, double value);
} // namespace nq::ampsim::schematic
