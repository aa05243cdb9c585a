/*
 * Two tables of cases pin down how a power stage spec becomes a rectifier type and how that type
 * becomes the parts of a supply. In the first, an explicit switch outranks the rectifier name, and
 * the sag amount decides when neither settles the matter. The second passes each type to
 * forRectifier and compares the parts exactly.
 */
#include "nq/ampsim/power/RectifierChoice.h"

#include <gtest/gtest.h>

using nq::ampsim::PowerStageSpec;
using nq::dsp::nonlinear::PowerSupplyDesign;
using nq::dsp::nonlinear::RectifierType;

TEST (RectifierChoice, SwitchThenNameThenSag)
{
    struct Case
    {
        // Left empty, the choice falls to the name; when set it wins, so true gives fiveU4 even
        // beside "silicon".
        std::optional<bool> tubeSwitch;
        const char* name;
        // Read for an empty or unrecognised name: EZ81 gives silicon at 0.2 and gz34 at 0.25.
        double sag;
        RectifierType expected;
    };
    for (const auto& c :
         { Case { true, "silicon", 0.1, RectifierType::fiveU4 }, Case { false, "GZ34", 0.5, RectifierType::silicon },
           Case { {}, "gz34", 0.0, RectifierType::gz34 }, Case { {}, "5AR4", 0.0, RectifierType::gz34 },
           Case { {}, "5U4", 0.0, RectifierType::fiveU4 }, Case { {}, "5u4gb", 0.0, RectifierType::fiveU4 },
           Case { {}, "5Y3GT", 0.0, RectifierType::fiveY3 }, Case { {}, "Silicon", 0.5, RectifierType::silicon },
           Case { {}, "EZ81", 0.25, RectifierType::gz34 }, Case { {}, "EZ81", 0.2, RectifierType::silicon },
           Case { {}, "", 0.3, RectifierType::gz34 } })
    {
        PowerStageSpec spec;
        spec.tubeRectifier = c.tubeSwitch;
        spec.rectifier = c.name;
        spec.design.sagAmount = c.sag;
        EXPECT_EQ (nq::ampsim::rectifierFor (spec), c.expected) << c.name << " sag " << c.sag;
    }
}

TEST (PowerSupplyDesign, PartsPerRectifier)
{
    struct Case
    {
        RectifierType type;
        double winding, reservoir, screen;
    };
    // The value 9 is none of the four types above: it gets the fiveU4 parts, while
    // supply.rectifier still reports 9.
    for (const auto& c :
         { Case { RectifierType::silicon, 30, 1e-4, 5e-5 }, Case { RectifierType::gz34, 80, 4e-5, 2e-5 },
           Case { RectifierType::fiveU4, 100, 4e-5, 2e-5 }, Case { RectifierType::fiveY3, 100, 1.6e-5, 2e-5 },
           Case { static_cast<RectifierType> (9), 100, 4e-5, 2e-5 } })
    {
        const auto supply = PowerSupplyDesign::forRectifier (c.type);
        EXPECT_EQ (supply.rectifier, c.type);
        EXPECT_EQ (supply.windingOhms, c.winding);
        EXPECT_EQ (supply.reservoirFarads, c.reservoir);
        EXPECT_EQ (supply.screenFarads, c.screen);
        EXPECT_EQ (supply.chokeOhms, 100.0);
        EXPECT_EQ (supply.dropOhms2, 10000.0);
        EXPECT_EQ (supply.nodeAmps2, 0.003);
    }
}
