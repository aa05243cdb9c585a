/*
 * Picks the winding resistance and the reservoir and screen capacitors that suit a rectifier,
 * leaving the choke, droppers and preamp nodes at the struct's defaults.
 */
#include "nq/dsp/nonlinear/PowerSupplyDesign.h"

namespace nq::dsp::nonlinear
{
PowerSupplyDesign PowerSupplyDesign::forRectifier (RectifierType type) noexcept
{
    PowerSupplyDesign d;
    d.rectifier = type;
    d.windingOhms = 100.0;
    d.reservoirFarads = 4e-5;
    d.screenFarads = 2e-5;
    switch (type)
    {
        case RectifierType::silicon:
            d.windingOhms = 30.0;
            d.reservoirFarads = 1e-4;
            d.screenFarads = 5e-5;
            break;
        case RectifierType::gz34: d.windingOhms = 80.0; break;
        case RectifierType::fiveY3: d.reservoirFarads = 1.6e-5; break;
        // An unlisted enum value also ends here, keeping 100 ohm and 40 uF.
        case RectifierType::fiveU4:
        default: break;
    }
    return d;
}
} // namespace nq::dsp::nonlinear
