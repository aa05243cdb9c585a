#pragma once

// The amplifier description's section builder, shared by the files that add its sections.
#include "nq/ampsim/amp/AmpModel.h"
#include "nq/ampsim/schematic/Description.h"

namespace nq::ampsim::schematic
{
/** The Ω unit. */
extern const juce::String ohm;

/** The small-signal tube types in choice order: 12AX7, 12AT7, 12AY7, 12AU7, EF86. */
const juce::StringArray& triodeNames();
/** One translated detail line per entry of triodeNames. */
juce::StringArray triodeDetails();
/** The type name of a set of triode parameters: EF86 for a pentode, else by the gain factor. */
juce::String tubeNameFor (const dsp::nonlinear::TriodeParameters& tube);

/** One tube stage: a channel's preamp stage, or a driver stage when the channel is negative. The
    parts' function objects keep only this and find the stage again in the model they are given. */
struct StageRef
{
    int channel = 0;
    int stage = 0;

    AmpModel::Stage* in (AmpModel& model) const;
    const AmpModel::Stage* in (const AmpModel& model) const;
    /** The stage list the stage belongs to. */
    const std::vector<AmpModel::Stage>* listIn (const AmpModel& model) const;
};

using Getter = std::function<double (const AmpModel&)>;
using Setter = std::function<void (AmpModel&, double)>;

class Builder
{
public:
    Builder (const AmpModel& model, int channel, bool coupled);

    void beginSection (const juce::String& id, Section::Type type, const juce::String& title,
                       const juce::String& subtitle);
    Component& add (Component component);
    Component& addNumber (const juce::String& id, const juce::String& name, const juce::String& role, Kind kind,
                          Place place, const juce::String& unit, double minimum, double maximum, Getter get, Setter set,
                          const juce::String& help);

    void addStage (StageRef ref, const juce::String& label, const juce::String& role);
    void addGain (const AmpModel::Channel& channel);
    void addTone (const AmpModel::Channel& channel);
    void addInverter (int tubeNumber);
    void addSupply();
    void addPower();
    void addTransformer (const AmpModel::Channel& channel);

    Description take() { return std::move (description); }

    const AmpModel& model;
    const int channel;
    const bool coupled;

private:
    Description description;
};
} // namespace nq::ampsim::schematic
