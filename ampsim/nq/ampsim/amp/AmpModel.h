#pragma once

#include "nq/dsp/filters/DividerNetwork.h"
#include "nq/dsp/filters/PassiveNetwork.h"
#include "nq/dsp/filters/ToneStack.h"
#include "nq/dsp/nonlinear/PowerStageDesign.h"
#include "nq/dsp/nonlinear/TriodeDesign.h"

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <expected>

#include <cstdint>
#include <optional>
#include <vector>

namespace nq::ampsim
{
/**
    The complete description of one amplifier: identity and face, panel controls, channels of triode
    stages with their tone circuits, driver stages, phase inverter, power amp with its tubes, supply
    and the behaviour of the gain and master pots. A plain value type: the amp module, the Amp
    Builder and the circuit views copy and change it freely.
*/
struct AmpModel
{
    /** The 12AX7's constants, the preamp tube every unnamed stage gets. */
    static dsp::nonlinear::TriodeParameters twelveAX7() noexcept
    {
        return { 100.0, 1.4, 1060.0, 600.0, 300.0, 1.6e-12, 1.7e-12, false, 0.0 };
    }

    /** A divider without series parts and a 1 MOhm shunt: the default in front of a grid. */
    static dsp::filters::DividerComponents gridDivider() noexcept { return { 0.0, 0.0, 1e6, 0.0 }; }

    struct Stage
    {
        dsp::nonlinear::TriodeParameters tube = twelveAX7();
        dsp::nonlinear::TriodeStageDesign design;
        double inputGain = 1.0;
        dsp::filters::DividerComponents network = gridDivider();
        bool intoGainPot = false; // the divider feeds the gain pot, not the grid

        bool operator== (const Stage&) const = default;
    };

    /** The channel's voicing filters around its stages. */
    struct Shape
    {
        double lowHz = 600.0;
        double lowPreDb = 0.0;
        double lowPostDb = 0.0;
        double highHz = 1500.0;
        double highDb = 0.0;
        double gainDb = 0.0;

        bool operator== (const Shape&) const = default;
    };

    struct Channel
    {
        juce::String name;
        std::vector<Stage> stages; // signal order; a channel read from a record has at least one
        int gainAfterStage = 0;
        int secondGainAfterStage = -1; // -1: no second gain pot
        int toneStackAfterStage = -1; // -1: after the last stage
        double brightShelfDb = 0.0;
        bool brightSwitchable = false;
        double brightFarads = 0.0;
        double brightShuntOhms = 0.0;
        double tightHz = 0.0; // 0: no tight switch
        Shape shape;
        double gainCurve = 0.0; // 0: the amp's curve applies
        bool hasToneStack = true;
        dsp::filters::ToneStackComponents toneStack = dsp::filters::ToneStackComponents::tweed();
        std::optional<dsp::filters::PassiveNetwork::Topology> toneNetwork; // replaces toneStack when present
        double presenceMaxDb = -1.0; // below 0: the power amp's range applies
        double outputTrimDb = 0.0; // added to the amp's trim
        double feedbackDb = -1.0; // below 0: the power amp's feedback applies

        bool operator== (const Channel&) const = default;
    };

    /** Which controls the amp's panel offers; rectifier is the tube/silicon switch. */
    struct Controls
    {
        bool bass = true;
        bool mid = true;
        bool treble = true;
        bool presence = true;
        bool resonance = false;
        bool master = true;
        bool rectifier = false;

        bool operator== (const Controls&) const = default;
    };

    /** One row of the power tube table. */
    struct PowerTubeType
    {
        juce::String name;
        dsp::nonlinear::PentodeParameters parameters;
        double idleAmps = 0.0;
        double typicalPlateVolts = 0.0;
        double loadOhms = 0.0; // plate to plate, one pair
        bool curvesMeasured = false; // false: the constants are approximated
        double plateResistanceOhms = 0.0;
        double kg1Override = 0.0; // for the coupled power stage; 0 for none
        double kg2Override = 0.0;
        double screenResistorOhms = 0.0;
    };

    /** Reads an amp record (JSON text). Structural faults fail with code 1 and a translated message; a
        key of the wrong type keeps its default and values outside their ranges are clamped. */
    static core::Result<AmpModel> fromJson (const juce::String& text);

    /** The built-in amps in the order of their index; read once per interface language and cached
        (default channel names are translated). Any thread; each caller gets its own copy. */
    static std::vector<AmpModel> loadBundled();

    /** The default power amp of a record: 6L6GC tubes, two per side, and a 12AX7 inverter. */
    static dsp::nonlinear::PushPullDesign defaultPowerAmp();

    /** The preamp tube of a name (ignoring case); unknown names give the 12AX7. */
    static dsp::nonlinear::TriodeParameters tubeForName (const juce::String& name);

    /** The six power tube types, built on first use. */
    static const std::vector<PowerTubeType>& powerTubes();

    /** The power tube of a name (ignoring case; "5881" is the 6L6GC); unknown names give the first row. */
    static const PowerTubeType& powerTubeForName (const juce::String& name);

    juce::String id;
    juce::String name;
    juce::String description;
    juce::String knobAsset = "knob/chicken-head-black";
    juce::String lampAsset = "lamp/jewel-red";
    juce::String switchAsset = "switch/toggle-chrome";
    std::uint32_t labelColour = 0xffe8e8ea; // ARGB
    double inputVolts = 1.0;
    std::vector<Channel> channels;
    std::vector<Stage> driverStages; // shared by all channels, after the channel's own stages
    dsp::filters::DividerComponents inverterInputNetwork = gridDivider();
    Controls controls;
    dsp::nonlinear::PushPullDesign powerAmp = defaultPowerAmp();
    juce::String rectifier; // empty leaves the choice to the power-stage backend
    double windingOhms = 0.0; // 0: the rectifier's own value
    double reservoirFarads = 0.0; // 0: the rectifier's own value
    juce::String powerTube; // empty: the power amp has no tube model
    double masterFixed = 0.7; // master level when the panel has no master
    int gainTaper = 1;
    double gainCurve = 1.0;
    int masterTaper = 1;
    double masterRange = 1.0;
    double masterFullPot = 0.0;
    double outputTrimDb = 0.0;
    double outputImpedanceRatio = 0.0; // computed by the reader
    double gainPotOhms = 1e6;
    double minimumInnerRateHz = 0.0; // 0: no minimum
    int origin = 0; // 0 schematic, 1 inspired, 2 original

    bool operator== (const AmpModel&) const = default;
};
} // namespace nq::ampsim
