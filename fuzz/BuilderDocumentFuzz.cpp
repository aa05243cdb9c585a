// The builders' documents (".nqamp", ".nqpedal"): opened as the Amp and Effect Builders open a
// file, then checked and compiled into the model the rig would play (a pedal also plays a block). The first byte picks
// the kind.
#include "FuzzSupport.h"

#include "nq/ampsim/builders/AmpCircuit.h"
#include "nq/ampsim/builders/BuilderFiles.h"
#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/custompedal/PedalEngine.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"

#include "nq/plugins/graph/GraphDocument.h"

#include <array>

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    if (size == 0)
        return 0;
    nq::fuzz::scratchFolder();
    const bool amp = data[0] % 2 == 0;
    const auto file =
        nq::fuzz::writeInput (amp ? "circuit.nqamp" : "circuit.nqpedal", nq::fuzz::textOf (data, size, 1));
    juce::UndoManager undo;
    nq::plugins::graph::GraphDocument document (amp ? "nq.amp-circuit" : "nq.pedal-circuit",
                                                amp ? nq::ampsim::circuit::catalog() : nq::ampsim::pedal::catalog(),
                                                &undo);
    if (!nq::ampsim::builders::openBuilderFile (document, file).has_value())
        return 0;
    if (amp)
    {
        nq::ampsim::circuit::validate (document);
        nq::ampsim::circuit::compileDraft (document);
        nq::ampsim::circuit::compile (document);
    }
    else
    {
        nq::ampsim::pedal::validate (document);
        if (auto model = nq::ampsim::pedal::compile (document); model.has_value())
        {
            // The compiled pedal must play.
            nq::ampsim::PedalEngine engine;
            engine.prepare (48000.0, 64, *model);
            std::array<float, 64> samples {};
            samples[0] = 1.0f;
            engine.process (samples);
        }
    }
    document.toJson();
    return 0;
}
