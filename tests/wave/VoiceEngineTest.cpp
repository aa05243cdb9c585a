/*
 * Plays the voice engine with no audio device and checks what shows from outside: which slot takes
 * a note, envelope stages, rendered samples, and the handover of new filter banks and output
 * stages. The fixture owns one prepared engine, its settings and two buffers. A changed setting
 * has no effect until apply() passes it on, so the tests change, apply, render and then look.
 * Several tests run two engines through the same notes and compare their samples. Handovers
 * advance only while rendering: a submitted part needs the fade out and one more chunk before it
 * is in use.
 */
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceEngine.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <vector>

namespace nq::wave::engine
{
// Counts the parts replaced that still wait for the message thread's collecting.
struct VoiceEngineTestAccess
{
    static std::size_t retiredBankCount (const VoiceEngine& engine) { return engine.parts.getRetiredCount(); }
};
} // namespace nq::wave::engine

namespace
{
using namespace nq::wave;
using engine::EngineSettings;
using engine::VoiceEngine;

// Each call compiles a new bank and gives it to the caller, so a bank submitted later can be told
// from the one in use by its address. The default rate is the one the fixture prepares its engine
// with.
std::unique_ptr<engine::FilterBank> classicBank (double rate = 48000.0)
{
    auto bank = engine::compileFilterBank (circuit::characterComponents (0), rate);
    EXPECT_TRUE (bank.has_value());
    return std::move (*bank);
}

struct Engine
{
    std::unique_ptr<VoiceEngine> engine = std::make_unique<VoiceEngine>();
    EngineSettings settings;
    std::vector<float> left = std::vector<float> (4096), right = std::vector<float> (4096);

    explicit Engine (EngineSettings s = {}) : settings (s)
    {
        engine->setSettings (settings);
        // No output stage is given here. The engine then reports a digital one, which the handover
        // tests use to tell whether a submitted stage went in.
        engine->prepare (48000.0, classicBank(), nullptr);
    }
    void apply() { engine->setSettings (settings); }
    void render (std::size_t samples)
    {
        // Each piece is written from the start of the buffers. A request for 9600 samples runs as
        // 4096, 4096 and 1408, so afterwards the first 1408 samples are the newest and the rest
        // belong to the piece before. Tests that read samples one by one therefore render at most
        // 4096 at a time.
        while (samples > 0)
        {
            const auto n = std::min (samples, left.size());
            engine->render ({ left.data(), n }, { right.data(), n });
            samples -= n;
        }
    }
    // Notes in slot order, not by age; a slot that was never played reads -1.
    std::vector<int> notes() const
    {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            out.push_back (engine->getVoice (i).note);
        return out;
    }
};

TEST (VoiceAllocation, StealingRestrikingAndFewerVoices)
{
    Engine e;
    auto& v = *e.engine;
    // Notes 60 to 67 fill slots 0 to 7 in turn, so a note's slot is its number less 60 until the
    // first steal.
    for (int n = 0; n < 8; ++n)
        v.noteOn (60 + n, 1.0f);
    v.noteOn (80, 1.0f); // the ninth steals the oldest
    EXPECT_EQ (e.notes(), (std::vector<int> { 80, 61, 62, 63, 64, 65, 66, 67 }));
    // Slot 3 goes into release while slot 1, holding 61, is now the oldest held voice. Note 81
    // landing in slot 3 shows that release counts before age.
    v.noteOff (63);
    v.noteOn (81, 1.0f); // a released voice goes before the oldest held one
    EXPECT_EQ (e.notes(), (std::vector<int> { 80, 61, 62, 81, 64, 65, 66, 67 }));

    v.noteOff (65);
    e.render (64);
    // Read before the second strike: an envelope restarted from zero would fail the equality
    // below, even though its stage would be Attack as well.
    const float level = v.getVoice (5).envelope1.level;
    v.noteOn (65, 1.0f); // struck again while ringing: same voice, envelopes from where they are
    EXPECT_EQ (v.getVoice (5).note, 65);
    EXPECT_TRUE (v.getVoice (5).held);
    EXPECT_EQ (v.getVoice (5).envelope1.stage, VoiceEngine::Attack);
    EXPECT_EQ (v.getVoice (5).envelope1.level, level);

    // Lowering the voice count with keys still held releases the slots above the new limit at
    // once, without waiting for their key-offs.
    e.settings.voices = 2;
    e.apply();
    for (int slot = 2; slot < 8; ++slot)
        EXPECT_EQ (v.getVoice (slot).envelope1.stage, VoiceEngine::Release) << slot;
    // The released slots 2 to 7 would otherwise be first choice for a new note, so this shows that
    // the limit comes before the preference for released voices.
    v.noteOn (90, 1.0f);
    v.noteOn (91, 1.0f);
    for (int slot = 2; slot < 8; ++slot)
        EXPECT_NE (v.getVoice (slot).note, 90);
}

TEST (VoiceAllocation, MonoAndLegatoWalkTheNoteStack)
{
    for (int mode : { 1, 2 })
    {
        EngineSettings s;
        s.voiceMode = mode;
        Engine e (s);
        auto& v = *e.engine;
        const auto stageAfterRelease = [&] (int note)
        {
            // Without this wait the envelope would still be in its attack from the strike before,
            // and a retrigger would look the same as no retrigger.
            e.render (4800); // 100 ms: the envelopes reach their decay
            v.noteOff (note);
            return v.getVoice (0).envelope1.stage;
        };
        v.noteOn (60, 1.0f);
        v.noteOn (64, 1.0f);
        v.noteOn (67, 1.0f);
        // Lifting 67 falls back to 64, and lifting 64 to 60. Mode 1 restarts the envelope at each
        // step back, while mode 2 changes the pitch and lets the decay run on. Only the last key,
        // with nothing left beneath it, starts the release.
        const int expected = mode == 1 ? VoiceEngine::Attack : VoiceEngine::Decay;
        EXPECT_EQ (stageAfterRelease (67), expected) << mode;
        EXPECT_EQ (v.getVoice (0).note, 64);
        EXPECT_EQ (stageAfterRelease (64), expected) << mode;
        EXPECT_EQ (v.getVoice (0).note, 60);
        EXPECT_EQ (stageAfterRelease (60), VoiceEngine::Release) << mode;
        for (int slot = 1; slot < 8; ++slot)
            EXPECT_EQ (v.getVoice (slot).note, -1);
        // Struck while slot 0 still rings after every key was lifted: a retrigger.
        v.noteOn (62, 1.0f);
        EXPECT_EQ (v.getVoice (0).envelope1.stage, VoiceEngine::Attack) << mode;
    }
}

TEST (VoiceAllocation, SeventeenKeysInMonoAndSwitchingModes)
{
    EngineSettings s;
    s.voiceMode = 1;
    Engine e (s);
    auto& v = *e.engine;
    for (int n = 0; n < 17; ++n)
        v.noteOn (40 + n, 1.0f);
    // Keys 40 to 56 make seventeen. The last one sounds although the stack is full at sixteen, and
    // lifting it falls back to 55, the newest key stored.
    EXPECT_EQ (v.getVoice (0).note, 56);
    EXPECT_EQ (v.getMonoStackSize(), 16);
    v.noteOff (56);
    EXPECT_EQ (v.getVoice (0).note, 55);
    e.settings.voiceMode = 2;
    e.apply();
    EXPECT_EQ (v.getMonoStackSize(), 16); // the seventeenth was never stored; Mono to Legato keeps the stack
    e.settings.voiceMode = 0;
    e.apply();
    EXPECT_EQ (v.getMonoStackSize(), 0); // to Poly empties it
}

TEST (VoiceAllocation, SustainPedalHoldsReleasedKeys)
{
    Engine e;
    auto& v = *e.engine;
    v.noteOn (60, 1.0f);
    // The pedal must be down before the key is lifted; the key-off then marks the voice as
    // sustained instead of releasing it.
    v.setSustainPedal (true);
    v.noteOff (60);
    EXPECT_TRUE (v.getVoice (0).sustained);
    e.render (4800);
    // Still in decay 100 ms after the key-off, so the release has not begun.
    EXPECT_EQ (v.getVoice (0).envelope1.stage, VoiceEngine::Decay);
    // Striking a sustained note takes its own slot again and makes it held, so it depends on the
    // key once more.
    v.noteOn (60, 1.0f);
    EXPECT_TRUE (v.getVoice (0).held);
    v.noteOff (60);
    // With the key already lifted, raising the pedal is what starts the release.
    v.setSustainPedal (false);
    EXPECT_EQ (v.getVoice (0).envelope1.stage, VoiceEngine::Release);
    // Both values lie outside 0 to 1 and must be taken without trouble.
    v.setModWheel (1.7f);
    v.setModWheel (-0.2f);
    // An index out of range has to answer as the nearest valid one: channel -1 as 0, and 9 as 4.
    EXPECT_EQ (v.getOutputPeak (-1), v.getOutputPeak (0));
    EXPECT_EQ (v.getOtaActivity (9), v.getOtaActivity (4));
}

TEST (VoiceRendering, GlideEnvelopesAndRelease)
{
    EngineSettings s;
    s.glide = 300.0f;
    Engine e (s);
    auto& v = *e.engine;
    v.noteOn (48, 1.0f);
    v.noteOff (48);
    // A second of rendering lets the first note die away. The glide must still start from 48, the
    // last pitch played, although no key is down.
    e.render (48000);
    v.noteOn (60, 1.0f);
    e.render (14400); // 300 ms
    // The glide closes in on its target by a curve: after the glide time about 5 % of the way is
    // left. From 48 to 60 that is 12 * 0.05 = 0.6, hence 59.4.
    EXPECT_NEAR (v.getVoice (0).pitch, 59.4, 0.1);

    // The envelope is stepped here by its static functions alone, one call per sample, so the
    // counts below are exact and need no engine.
    VoiceEngine::Envelope env { VoiceEngine::Attack, 0.0f };
    const auto rates = VoiceEngine::ratesFor ({ 0.0f, 300.0f, 0.5f, 300.0f }, 48000.0);
    int reached = 0;
    for (int n = 1; n <= 6 && reached == 0; ++n)
        if (VoiceEngine::advance (env, rates) >= 1.0f)
            reached = n;
    // An attack time of 0 still takes five samples to reach full level instead of jumping there.
    // The loop runs to six so that a slightly slower attack gives 6, not just 0.
    EXPECT_EQ (reached, 5);

    VoiceEngine::Envelope release { VoiceEngine::Release, 1.0f };
    for (int n = 0; n < 14400; ++n)
        VoiceEngine::advance (release, rates);
    // A release time of 300 ms is the time to fall to 1 %. Twice that gives 0.01 * 0.01 = 0.0001,
    // the level at which the envelope goes idle, so about 28800 samples in all.
    EXPECT_NEAR (release.level, 0.01f, 0.0005f);
    int more = 0;
    // The limit of 48000 ends the loop even if the envelope never becomes idle.
    while (release.stage != VoiceEngine::Idle && more < 48000)
        VoiceEngine::advance (release, rates), ++more;
    EXPECT_NEAR (14400 + more, 28800, 200); // below 0.0001 after about 600 ms
}

TEST (VoiceRendering, ASettledSustainFollowsANewSustainLevel)
{
    struct Case
    {
        float from, to;
    };
    // A step down, a step up and a start from zero, where the envelope has settled at silence with
    // its key still held.
    for (const auto& c : { Case { 0.7f, 0.3f }, Case { 0.2f, 0.9f }, Case { 0.0f, 0.5f } })
    {
        EngineSettings s;
        // Both envelopes start alike but only the first is changed later, so the second shows that
        // the new level reaches the right envelope.
        s.envelope1.sustain = s.envelope2.sustain = c.from;
        Engine e (s);
        e.engine->noteOn (60, 1.0f);
        e.render (96000); // two seconds: long settled (within a few float steps of the sustain)
        // This refers to the slot inside the engine, so the checks after later renders read its
        // current levels.
        const auto& voice = e.engine->getVoice (0);
        EXPECT_NEAR (voice.envelope1.level, c.from, 1.0e-5f) << c.from;
        e.settings.envelope1.sustain = c.to;
        e.apply();
        e.render (4800); // 100 ms of a 300 ms decay: well on its way
        // From 0.7 to 0.3 the level must have moved by more than 0.2 after 100 ms. An envelope
        // that stops working once it has settled would not have moved at all.
        EXPECT_GT (std::abs (voice.envelope1.level - c.from), 0.5f * std::abs (c.to - c.from)) << c.from;
        e.render (96000);
        EXPECT_NEAR (voice.envelope1.level, c.to, 1.0e-5f) << c.to;
        EXPECT_NEAR (voice.envelope2.level, c.from, 1.0e-5f) << c.from;
    }
}

TEST (VoiceRendering, SettledKnobSmoothingFollowsANewCutoffOrResonance)
{
    struct Case
    {
        float cutoff, resonance;
    };
    // The second case leaves the cutoff at its starting 300 and moves the resonance, so a change
    // in that knob alone has to wake the smoothing too.
    for (const auto& c : { Case { 6000.0f, 0.2f }, Case { 300.0f, 0.8f } })
    {
        EngineSettings s;
        s.cutoff = 300.0f;
        // Keeps the envelope from moving the cutoff, so that the knobs alone decide when the
        // filter is at rest.
        s.envelopeAmount = 0.0f;
        Engine moved (s), kept (s);
        for (auto* e : { &moved, &kept })
        {
            e->engine->noteOn (48, 1.0f);
            e->render (48000); // the smoothing has long settled
        }
        moved.settings.cutoff = c.cutoff;
        moved.settings.resonance = c.resonance;
        moved.apply();
        // Both engines have had the same notes and the same number of samples, so any difference
        // comes from the knobs. Its energy over 10240 samples must exceed 1 % of the untouched
        // signal's.
        double difference = 0.0, power = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            moved.render (256);
            kept.render (256);
            for (std::size_t i = 0; i < 256; ++i)
            {
                difference += std::pow (moved.left[i] - kept.left[i], 2.0);
                power += std::pow (kept.left[i], 2.0);
            }
        }
        EXPECT_GT (difference, 0.01 * power) << c.cutoff << " " << c.resonance;
    }
}

TEST (VoiceRendering, UnisonDetunesAndPansTheOuterVoices)
{
    EngineSettings s;
    s.oscillators[0].unison = 2;
    s.oscillators[0].detune = 1.0f;
    s.oscillators[0].spread = 1.0f;
    s.masterVolume = 0.0f;
    Engine e (s);
    e.engine->noteOn (57, 1.0f);
    e.render (9600);
    double l = 0.0, r = 0.0, diff = 0.0;
    // The buffer holds the end of two pieces here. Sums of squares do not mind the seam between
    // them.
    for (std::size_t i = 0; i < 4096; ++i)
    {
        l += e.left[i] * e.left[i];
        r += e.right[i] * e.right[i];
        diff += (e.left[i] - e.right[i]) * (e.left[i] - e.right[i]);
    }
    EXPECT_GT (diff, 0.1 * (l + r)); // two voices hard left and right: the channels differ
    // Equal channels would give a difference of zero above; this adds that neither side is
    // favoured.
    EXPECT_NEAR (l / r, 1.0, 0.3);
}

TEST (VoiceRendering, FilterTypeBlendsOverSixteenChunks)
{
    Engine e;
    e.settings.filterType = engine::Hp24;
    e.apply();
    const auto lp = engine::filterMix (engine::Lp24), hp = engine::filterMix (engine::Hp24);
    // A new filter type does not switch at once: each chunk of 32 samples moves the five weights a
    // sixteenth of the way, so chunk 8 stands halfway and the blend ends after 512 samples.
    for (int chunk = 1; chunk <= 16; ++chunk)
    {
        e.render (32);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_NEAR (e.engine->getMixWeights()[k], lp[k] + (hp[k] - lp[k]) * chunk / 16.0, 1.0e-9) << chunk;
    }
    // Exact equality, unlike in the loop: the last step has to land on the target weights, with no
    // rounding left over.
    EXPECT_EQ (e.engine->getMixWeights(), hp);
}

TEST (VoiceRendering, ChorusReverbAndClip)
{
    Engine e;
    EXPECT_EQ (e.engine->getChorusLength(), 680u);
    e.settings.masterVolume = 0.0f;
    e.settings.oscillators[0].level = 1.0f;
    e.settings.oscillators[1].level = 1.0f;
    e.settings.oscillators[2].level = 1.0f;
    e.settings.drive = 24.0f;
    e.settings.cutoff = 20000.0f;
    e.settings.subLevel = 1.0f;
    e.apply();
    // Eight voices with three oscillators and the sub at full level, and a high drive, press hard
    // against the output limit of 2.0 checked below.
    for (int n = 0; n < 8; ++n)
        e.engine->noteOn (36 + n, 1.0f);
    float peak = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        e.render (256);
        for (std::size_t j = 0; j < 256; ++j)
            peak = std::max (peak, std::abs (e.left[j]));
    }
    EXPECT_LE (peak, 2.0f);
    EXPECT_LE (e.engine->getOutputPeak (0), 2.0f);
}

TEST (VoiceRendering, AnEffectAtAWetMixOfZeroRestsAndStartsAgainFromSilence)
{
    // Puts the left and then the right samples of each block into one vector, so comparing two
    // results compares both channels.
    const auto collect = [] (Engine& e, int blocks)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            e.render (256);
            out.insert (out.end(), e.left.begin(), e.left.begin() + 256);
            out.insert (out.end(), e.right.begin(), e.right.begin() + 256);
        }
        return out;
    };
    const auto peakOf = [] (const std::vector<float>& v)
    {
        float p = 0.0f;
        for (float x : v)
            p = std::max (p, std::abs (x));
        return p;
    };
    // A pointer to the setting runs the same steps for either effect, each time with new engines.
    for (float EngineSettings::*mix : { &EngineSettings::delayMix, &EngineSettings::reverbMix })
    {
        SCOPED_TRACE (mix == &EngineSettings::delayMix ? "delay" : "reverb");
        // One engine keeps the effect at 0 throughout; its twin plays it at 0.5 first, then drops it to 0.
        Engine dry, twin;
        twin.settings.*mix = 0.5f;
        twin.apply();
        for (auto* e : { &dry, &twin })
            e->engine->noteOn (57, 0.9f);
        const auto dryStart = collect (dry, 80); // longer than the delay time
        const auto wetStart = collect (twin, 80);
        EXPECT_NE (dryStart, wetStart); // a wet mix above 0 is heard
        twin.settings.*mix = 0.0f;
        twin.apply();
        // Exact equality holds only because both engines have had the same notes at the same
        // sample. One extra block rendered on either side before this would shift them apart.
        EXPECT_EQ (collect (dry, 20), collect (twin, 20)); // at 0 only the dry chain is heard, sample for sample

        // The notes end; the dry chain falls silent. Raising the mix then finds no tail from before.
        for (auto* e : { &dry, &twin })
            e->engine->noteOff (57);
        // 200 blocks are 51200 samples, a little over a second, enough for the voices to finish
        // their release.
        collect (dry, 200);
        collect (twin, 200);
        ASSERT_EQ (dry.engine->getActiveVoiceCount(), 0);
        // The dry engine has to be exactly silent first. Whatever the twin plays after its mix is
        // raised can then only be a tail kept from the earlier wet stretch.
        ASSERT_EQ (peakOf (collect (dry, 4)), 0.0f);
        twin.settings.*mix = 0.5f;
        twin.apply();
        EXPECT_EQ (peakOf (collect (twin, 80)), 0.0f);

        // From silence the effect plays again: the next note sounds with it in the twin, without it in the other.
        for (auto* e : { &dry, &twin })
            e->engine->noteOn (64, 0.9f);
        const auto withEffect = collect (twin, 80), without = collect (dry, 80);
        double difference = 0.0, power = 0.0;
        for (std::size_t i = 0; i < without.size(); ++i)
        {
            difference +=
                (static_cast<double> (withEffect[i]) - without[i]) * (static_cast<double> (withEffect[i]) - without[i]);
            power += static_cast<double> (without[i]) * without[i];
        }
        // Makes sure the dry note sounds, so that the 1 % below is measured against a real signal.
        EXPECT_GT (power, 0.0);
        EXPECT_GT (difference, 0.01 * power);
    }
}

TEST (VoiceRendering, AVoiceTurningStereoCarriesItsFilterStateToTheRightChannel)
{
    Engine e;
    e.engine->noteOn (48, 0.8f);
    e.render (9000); // the filter is well into the note, mono
    // So small a pan leaves the channels nearly equal, so a large difference can only come from
    // the state the right filter starts with.
    e.settings.oscillators[0].pan = 0.002f; // stereo, with channels a hair apart
    e.apply();
    e.render (256);
    double worst = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < 256; ++i)
    {
        worst = std::max (worst, static_cast<double> (std::abs (e.left[i] - e.right[i])));
        peak = std::max (peak, static_cast<double> (std::abs (e.left[i])));
    }
    // There has to be a signal before a difference of 1 % of it says anything.
    EXPECT_GT (peak, 0.01);
    // A right filter starting from rest, or from where it last ran, would differ by the signal itself.
    EXPECT_LT (worst, 0.01 * peak);
}

TEST (VoiceRendering, BothKernelPathsAgree)
{
    if (!engine::kernelPathAvailable (engine::KernelPath::avx2))
        GTEST_SKIP() << "no AVX2 here";
    const auto renderWith = [] (engine::KernelPath path)
    {
        // The path is set for the whole process, not for one engine, which is why it is chosen
        // before the engine is made and put back after the last run.
        EXPECT_TRUE (engine::forceKernelPath (path));
        EngineSettings s;
        s.oscillators[0].unison = 8;
        s.oscillators[1] = { .table = 5, .position = 0.7f, .level = 0.6f, .unison = 5 };
        Engine e (s);
        e.engine->noteOn (60, 0.8f);
        e.engine->noteOn (67, 0.8f);
        std::vector<float> out;
        for (int i = 0; i < 8; ++i)
        {
            e.render (512);
            out.insert (out.end(), e.left.begin(), e.left.begin() + 512);
        }
        return out;
    };
    // Later tests in the same process would otherwise run on whichever path was forced last.
    const auto original = engine::activeKernelPath();
    const auto base = renderWith (engine::KernelPath::baseline);
    const auto baseAgain = renderWith (engine::KernelPath::baseline);
    const auto avx = renderWith (engine::KernelPath::avx2);
    engine::forceKernelPath (original);
    EXPECT_EQ (base, baseAgain); // bit-exact within one path
    double worst = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < base.size(); ++i)
    {
        worst = std::max (worst, static_cast<double> (std::abs (base[i] - avx[i])));
        peak = std::max (peak, static_cast<double> (std::abs (base[i])));
    }
    EXPECT_GT (peak, 0.01);
    EXPECT_LT (worst, 1.0e-4); // FMA rounds differently; the filter's feedback carries it on
}

TEST (Handover, NewestSubmissionWinsUnderAFadeOutAndIn)
{
    Engine e;
    auto& v = *e.engine;
    v.noteOn (60, 1.0f);
    e.render (4800);
    // Both banks arrive before any rendering, so the second replaces the first while it waits and
    // only one swap is counted.
    v.submit (classicBank());
    v.submit (classicBank()); // the first is freed here
    e.render (96); // fades out over 2 ms
    // 96 samples are 2 ms at 48 kHz. The gain must reach exactly zero, since the swap takes place
    // in silence.
    EXPECT_EQ (v.getHandoverGain(), 0.0f);
    e.render (32); // swaps, then fades in
    EXPECT_EQ (v.getSwapCount(), 1);
    // Together with the 32 samples above, this is time enough for the fade in to end.
    e.render (240);
    EXPECT_EQ (v.getHandoverState(), VoiceEngine::HandoverIdle);

    // The retired bank waits for the message thread; collecting frees it and the engine keeps playing.
    EXPECT_NE (v.getActiveBank(), nullptr);
    v.collectGarbage();
    e.render (256);
    EXPECT_GT (v.getOutputPeak (0), 0.0f);
}

// The bank and stage cross together: taking back the one part still waiting keeps the other.
TEST (Handover, TakingBackTheWaitingPartKeepsTheOther)
{
    for (const bool dropBank : { true, false })
    {
        SCOPED_TRACE (dropBank ? "bank taken back" : "stage taken back");
        Engine e;
        auto* const bankBefore = e.engine->getActiveBank();
        e.engine->submit (classicBank());
        e.engine->submit (std::make_unique<engine::OutputStage> (48000.0, engine::OutputStageSpec { .mode = 1 }));
        // An empty pointer takes back the waiting part of its own type, and its type alone decides
        // which one. The other part must still cross, so one swap is counted in either case.
        if (dropBank)
            e.engine->submit (std::unique_ptr<engine::FilterBank> {});
        else
            e.engine->submit (std::unique_ptr<engine::OutputStage> {});
        e.render (96);
        e.render (32);
        EXPECT_EQ (e.engine->getSwapCount(), 1);
        // With the bank taken back the old bank stays and the new stage goes in; with the stage
        // taken back it is the other way round.
        EXPECT_EQ (e.engine->getActiveBank() == bankBefore, dropBank);
        EXPECT_EQ (e.engine->getActiveStage()->isDigital(), !dropBank);
    }
}

TEST (Handover, BankAndStageTogetherCountTwo)
{
    Engine e;
    e.engine->submit (classicBank());
    e.engine->submit (std::make_unique<engine::OutputStage> (48000.0, engine::OutputStageSpec { .mode = 1 }));
    e.render (96);
    e.render (32);
    // The count is of parts, not of fades: both cross under the same fade, within 128 samples.
    EXPECT_EQ (e.engine->getSwapCount(), 2);
    EXPECT_FALSE (e.engine->getActiveStage()->isDigital());
}
} // namespace

namespace
{
TEST (Handover, TheAudioSideOfASwapAllocatesAndFreesNothing)
{
    Engine e;
    e.engine->noteOn (60, 1.0f);
    e.render (512);
    // Both parts are built and submitted before the counter starts, since building them allocates
    // and belongs to the message thread.
    auto bank = classicBank();
    auto stage = std::make_unique<engine::OutputStage> (48000.0, engine::OutputStageSpec { .mode = 2 });
    e.engine->submit (std::move (bank));
    e.engine->submit (std::move (stage));
    {
        nq::test::AllocationCounter counter;
        // 5120 samples cover the whole handover, and the changing notes bring voice allocation
        // into the count as well.
        for (int i = 0; i < 20; ++i)
        {
            e.engine->noteOn (62 + i % 5, 0.7f);
            e.render (256);
            e.engine->noteOff (62 + i % 5);
        }
        EXPECT_EQ (counter.count(), 0u);
    }
    // Without this the zero above could simply mean that no swap happened while counting.
    EXPECT_EQ (e.engine->getSwapCount(), 2);
}
} // namespace

namespace
{
TEST (Handover, ABankSwapsInWithoutCollectingAndTheOldOneWaitsToBeCollected)
{
    Engine e;
    auto& v = *e.engine;
    v.noteOn (60, 1.0f);
    e.render (4800);
    v.submit (classicBank());
    // The replaced bank counts as retired from the moment of submission, before the audio side has
    // rendered its swap.
    EXPECT_EQ (engine::VoiceEngineTestAccess::retiredBankCount (v), 1u) << "the audio thread may still play the first";
    e.render (4800);
    EXPECT_EQ (v.getSwapCount(), 1);
    e.render (512);
    EXPECT_GT (v.getOutputPeak (0), 0.0f) << "no silence while nothing collects";
    EXPECT_EQ (engine::VoiceEngineTestAccess::retiredBankCount (v), 1u) << "freed only on the message thread";

    v.collectGarbage();
    EXPECT_EQ (engine::VoiceEngineTestAccess::retiredBankCount (v), 0u);
    // Playing on after the old bank is freed shows that the engine has let go of it.
    e.render (4800);
    EXPECT_GT (v.getOutputPeak (0), 0.0f);
}
} // namespace

namespace
{
TEST (VoiceRendering, TheLastRenderedVoiceShowsItsModulatedValues)
{
    EngineSettings s;
    s.modulations[0] = { engine::ModSource::Velocity, engine::ModTarget::Cutoff, 0.5f };
    s.modulations[1] = { engine::ModSource::Key, engine::ModTarget::Osc1Level, -0.25f };
    Engine e (s);
    e.engine->noteOn (48, 1.0f);
    e.engine->noteOn (84, 0.5f); // the higher slot renders last
    e.render (256);
    // Slot 1 has velocity 0.5, times the amount 0.5, which makes 0.25. The first voice would give
    // 1.0 * 0.5 = 0.5, so the check can tell which of them is shown.
    EXPECT_FLOAT_EQ (e.engine->getModulatedValue (engine::ModTarget::Cutoff),
                     engine::modulated (engine::ModTarget::Cutoff, s.cutoff, 0.25f));
    // Key 84 counts as a full 1, so the amount -0.25 arrives unchanged.
    EXPECT_FLOAT_EQ (e.engine->getModulatedValue (engine::ModTarget::Osc1Level),
                     engine::modulated (engine::ModTarget::Osc1Level, s.oscillators[0].level, -0.25f));
    // A target without a modulation must show its plain setting.
    EXPECT_FLOAT_EQ (e.engine->getModulatedValue (engine::ModTarget::Resonance), s.resonance);
}
} // namespace
