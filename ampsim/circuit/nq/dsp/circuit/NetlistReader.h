#pragma once

#include "nq/dsp/circuit/Topology.h"

#include "nq/core/Error.h"

#include <string_view>

namespace nq::dsp::circuit
{
/** Reads a netlist record from JSON text:

    { "nodes": 4, "output": 2, "probe": -1,
      "elements": [ { "kind": "input", "a": 1 },
                    { "kind": "R", "a": 1, "b": 2, "value": 1000 },
                    { "kind": "diode", "a": 2, "b": 0, "model": 0 } ],
      "diodes": [ { "is": 2.52e-9, "emission": 1.75 } ],
      "transistors": [ { "pnp": false, "is": 1e-14, "betaF": 200, "betaR": 2,
                         "emission": 1, "leakage": 0 } ],
      "otas": [ { "biasIs": 5.9e-16, "biasEmission": 1, "limitToRails": false,
                  "railHigh": 7.5, "railLow": 0.6, "externalBias": true,
                  "cellOhms": 0, "cellAmps": 1.4e-4 } ],
      "jfets": [ { "pChannel": false, "idss": 3e-3, "pinchOff": 2, "lambda": 0.01 } ],
      "opamps": [ { "gain": 2e5, "gainBandwidth": 3e6, "slewRate": 13e6, "outputOhms": 75,
                    "railHigh": 7.5, "railLow": 1.5 } ],
      "photocells": [ { "darkOhms": 1e6, "litOhms": 5e3, "onVolts": 0, "fullVolts": 1,
                        "lampSeconds": 0.02, "attackSeconds": 0.005, "releaseSeconds": 0.1 } ] }

    Required: "nodes", "output", "elements"; per element "kind" (a record name,
    see Topology.h), the nodes its kind uses ("a"; "b" for two terminals; "c"
    for the pot's wiper and the OTA's output) and "value" where the kind has
    one (R, C, L, pot, var, supply); every field of a model entry. Optional:
    "probe" (-1), "b", "c", "d" (0), "value" (0), "control" (-1), "taper" (0;
    0..3 or "linear", "audio", "reverse audio", "toggle"), "model" (0) and the
    six model lists (empty). See Topology.h for what each model's fields mean. Other keys (such as a part label) are
    ignored.

    Node numbers, counts and indices are whole numbers; whether they fit the
    circuit is checked by NonlinearCircuit::prepare. Text that is not a JSON
    object, longer than 1 MiB, nested deeper than 32 levels, a missing key, a
    value of the wrong type, an unknown kind or more than 256 entries in a list
    give an error with code invalidRequest. Nothing is thrown. */
nq::core::Result<Topology> readNetlist (std::string_view json);

struct JsonValue;

/** The same for a netlist already parsed, such as one inside a larger record. */
nq::core::Result<Topology> readNetlist (const JsonValue& root);

} // namespace nq::dsp::circuit
