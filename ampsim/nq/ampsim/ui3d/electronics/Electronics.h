#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <vector>

/** 3D models of electronic parts for the open chassis, each in its own frame: y = 0 is the
    mounting surface below the part's middle, two-lead parts lie along z with their terminals at
    (0, 0.0042, +-0.028). Meshes are shared process-wide under keys beginning "el-". Any thread
    that builds scenes; no state beyond the mesh cache. */
namespace nq::ampsim::ui3d::electronics
{
using Pieces = std::vector<plugins::ui3d::Piece>;

/** Body, four colour bands, lead a, lead b. */
Pieces resistor (double ohms);
/** Ceramic or film: body and two leads; electrolytic (from 1 uF, sized by value): sleeve, end
    cap and two leads. */
Pieces capacitor (double farads);
Pieces inductor();
/** Body, cathode band (lead b's side), two leads. */
Pieces diode();
/** Body and three legs ending on y = 0 at z = -0.0012, 0, +0.0012. */
Pieces transistor();
/** Package and one mesh of eight pins. */
Pieces opAmp();
Pieces miniSwitch (bool on);
Pieces supplyTerminal();
Pieces valueTag();
/** Can, wafer, shaft, nut, knob and three lugs; the shaft points along +z from the panel. */
Pieces potentiometer();
Pieces transformer();
/** Socket, base (power tubes only), two micas, getter, glass, heater, plates: the heater is
    always second to last and the plates last, since activity lights those two. */
Pieces tube (bool power);

/** A bare wire lead between two points, cached under the key alone. */
plugins::ui3d::Piece lead (plugins::ui3d::Vec3 from, plugins::ui3d::Vec3 to, const std::string& key);
} // namespace nq::ampsim::ui3d::electronics
