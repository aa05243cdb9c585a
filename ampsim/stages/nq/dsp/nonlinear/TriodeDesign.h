#pragma once

namespace nq::dsp::nonlinear
{
/** The constants of one preamp tube type (Koren triode; pentode constants for a pentode-wired tube). */
struct TriodeParameters
{
    double mu = 100.0;
    double ex = 1.4;
    double kg1 = 1060.0;
    double kp = 600.0;
    double kvb = 300.0;
    double cgk = 2.3e-12; // grid to cathode, farads
    double cgp = 2.4e-12; // grid to plate, farads
    bool pentode = false; // a pentode wired as a preamp tube
    double kg2 = 0.0; // screen-current divisor, pentodes only

    bool operator== (const TriodeParameters&) const = default;
};

/** One triode stage's circuit, from its stage record completed by the amp engine. */
struct TriodeStageDesign
{
    double supplyVolts = 250.0;
    double plateResistorOhms = 100e3;
    double cathodeResistorOhms = 1500.0;
    bool cathodeBypassed = false;
    double cathodeBypassHz = 0.0; // > 0 selects the shelf model of the bypass
    double couplingHz = 0.0; // corner of the output coupling; becomes the next stage's input coupling
    double inputCouplingHz = 0.0; // coupling capacitor in front of the grid; 0 = none
    double gridLeakOhms = 1e6; // raised to at least 1000
    double cathodeBypassFarads = 0.0;
    double millerHz = 0.0;
    double gridStopperOhms = 0.0;
    double sourceOhms = 1.0; // output resistance of what drives the stage
    double plateBypassFarads = 0.0;
    double referencePlateVolts = 0.0;
    double screenResistorOhms = 0.0; // pentode-wired tubes; 0 = screen at the supply
    double followerHeadroomVolts = 0.0; // > 0: a cathode follower limits the upward swing
    double gridConductionVolts = 0.0;
    double biasShiftAmount = 0.0;
    double biasShiftReleaseMs = 0.0;

    bool operator== (const TriodeStageDesign&) const = default;
};

/** A long-tailed-pair phase inverter's circuit; the driven grid is side 1. */
struct LongTailedPairDesign
{
    double supplyVolts = 300.0;
    double plateResistorOhms = 82e3;
    double otherPlateResistorOhms = 0.0; // <= 0: equal to plateResistorOhms
    double cathodeResistorOhms = 470.0; // bias resistor between the cathodes and the tail
    double tailResistorOhms = 10e3;
    double loadOhms = 0.0; // next stage's grid resistor across each plate resistor; <= 0: none

    bool operator== (const LongTailedPairDesign&) const = default;
};

/** The operating point of a long-tailed pair and its gains. */
struct LongTailedPairPoint
{
    double plateAmps = 0.0;
    double plateVolts = 0.0;
    double cathodeVolts = 0.0;
    double mu = 0.0;
    double plateOhms = 0.0; // 0 when it cannot be found
    double drivenGain = 0.0;
    double otherGain = 0.0;
};
} // namespace nq::dsp::nonlinear
