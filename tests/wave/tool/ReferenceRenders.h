#pragma once

// Short seeded renders of the voice engine that the tests compare with stored files. Both the test and the
// tool that rewrites the files (on purpose only) render through here, on the baseline kernel build.
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceEngine.h"

#include <string>
#include <vector>

namespace nq::test::wave
{
struct Reference
{
    std::string file;
    nq::wave::engine::EngineSettings settings;
    int outputMode;
};

inline std::vector<Reference> references()
{
    using namespace nq::wave::engine;
    std::vector<Reference> list;
    list.push_back ({ "default-chord.f32", EngineSettings {}, 0 });

    EngineSettings wide;
    wide.oscillators[0] = { .table = 2, .position = 0.6f, .level = 0.6f, .unison = 7, .detune = 0.4f, .spread = 1.0f };
    wide.oscillators[1] = { .table = 9, .position = 0.5f, .octave = -1, .level = 0.4f, .unison = 3 };
    wide.noiseLevel = 0.05f;
    wide.subLevel = 0.3f;
    wide.subSquare = true;
    wide.chorusMix = 0.6f;
    wide.reverbMix = 0.3f;
    wide.modulations[0] = { ModSource::Lfo1, ModTarget::Cutoff, 0.2f };
    wide.modulations[1] = { ModSource::Random, ModTarget::Osc1Position, 0.3f };
    list.push_back ({ "wide-transistor.f32", wide, 1 });

    EngineSettings lead;
    lead.oscillators[0] = { .table = 7, .position = 0.35f, .level = 0.85f, .unison = 2, .detune = 0.14f };
    lead.filterType = Bp24;
    lead.resonance = 0.55f;
    lead.cutoff = 900.0f;
    lead.voiceMode = 2;
    lead.glide = 50.0f;
    lead.dizoAmount = 0.45f;
    lead.delayMix = 0.2f;
    list.push_back ({ "legato-bandpass.f32", lead, 2 });
    return list;
}

/** A quarter second at 48 kHz, interleaved left and right: a chord, then one note moving over it. */
inline std::vector<float> render (const Reference& r)
{
    using namespace nq::wave::engine;
    forceKernelPath (KernelPath::baseline);
    auto engine = std::make_unique<VoiceEngine>();
    engine->setSettings (r.settings);
    auto bank = compileFilterBank (nq::wave::circuit::characterComponents (0), 48000.0);
    engine->prepare (48000.0, std::move (*bank),
                     std::make_unique<OutputStage> (48000.0, OutputStageSpec { .mode = r.outputMode }));
    std::vector<float> left (256), right (256), out;
    for (int block = 0; block < 47; ++block)
    {
        if (block == 0)
            for (int note : { 48, 55, 60 })
                engine->noteOn (note, 0.8f);
        if (block == 20)
            engine->noteOn (67, 1.0f);
        if (block == 35)
            engine->noteOff (48);
        engine->render (left, right);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            out.push_back (left[i]);
            out.push_back (right[i]);
        }
    }
    return out;
}
} // namespace nq::test::wave
