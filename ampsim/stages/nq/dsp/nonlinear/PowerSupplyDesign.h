#pragma once

namespace nq::dsp::nonlinear
{
/** The rectifier of an amp's power supply. */
enum class RectifierType : int
{
    silicon = 0,
    gz34 = 1, // GZ34 or 5AR4
    fiveU4 = 2, // 5U4GB or 5U4
    fiveY3 = 3 // 5Y3GT or 5Y3
};

/** The power supply of the coupled power stage: rectifier, reservoir, screen node and two preamp nodes. */
struct PowerSupplyDesign
{
    RectifierType rectifier = RectifierType::gz34;
    double windingOhms = 80.0; // secondary and rectifier path
    double reservoirFarads = 4e-5; // C1; its voltage is B+
    double chokeOhms = 100.0; // reservoir to the screen supply node
    double chokeHenries = 0.0; // 0: a plain resistor
    double screenFarads = 2e-5;
    double dropOhms1 = 4700.0; // screen node to preamp node 1
    double nodeFarads1 = 2.2e-5;
    double dropOhms2 = 10000.0; // preamp node 1 to preamp node 2
    double nodeFarads2 = 2.2e-5;
    double nodeAmps1 = 0.002; // idle draw at preamp node 1
    double nodeAmps2 = 0.003; // idle draw at preamp node 2, the supply the preamp follows

    /** The supply parts that go with a rectifier. */
    static PowerSupplyDesign forRectifier (RectifierType type) noexcept;

    bool operator== (const PowerSupplyDesign&) const = default;
};
} // namespace nq::dsp::nonlinear
