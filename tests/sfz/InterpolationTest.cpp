#include "SfzTestSupport.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <numbers>

namespace nq::sfz::test
{
namespace
{
constexpr int fftOrder = 14;
constexpr int fftSize = 1 << fftOrder;

struct Played
{
    double level = -999.0; // dB of full scale of the expected tone, from the power of its main lobe
    double loudestElse = -999.0; // dB of full scale, the loudest component elsewhere in 20 Hz to 20 kHz
    double loudestAt = 0.0; // Hz
};

/** The spectrum of fftSize frames from `from` through a Blackman-Harris window (side lobes below
    -92 dB), read for the tone at toneHz (0: none) and for everything else in the audible band. */
Played analyse (const std::vector<float>& signal, int from, double toneHz, double outputRate)
{
    std::vector<float> data (2 * fftSize, 0.0f);
    double windowSum = 0.0, windowPower = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        const double x = 2.0 * std::numbers::pi * i / (fftSize - 1);
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        windowSum += w;
        windowPower += w * w;
        data[static_cast<std::size_t> (i)] = static_cast<float> (w * signal[static_cast<std::size_t> (from + i)]);
    }
    juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (data.data());
    const double binHz = outputRate / fftSize;
    Played p;
    double tonePower = 0.0;
    for (int k = 1; k < fftSize / 2; ++k)
    {
        const double hz = k * binHz, magnitude = data[static_cast<std::size_t> (k)];
        if (hz < 20.0 || hz > 20000.0)
            continue;
        if (toneHz > 0.0 && std::abs (hz - toneHz) <= 8 * binHz)
        {
            tonePower += magnitude * magnitude;
            continue;
        }
        // a component's peak as a sine of that amplitude would give it on its bin
        const double db = 20.0 * std::log10 (std::max (1.0e-12, 2.0 * magnitude / windowSum));
        if (db > p.loudestElse)
        {
            p.loudestElse = db;
            p.loudestAt = hz;
        }
    }
    // Parseval over the main lobe: the amplitude wherever the tone falls between bins.
    if (tonePower > 0.0)
        p.level = 10.0 * std::log10 (4.0 * tonePower / (fftSize * windowPower));
    return p;
}
} // namespace

// A sine sample played at another rate or pitch: the tone keeps its level within 0.003 dB to
// 20 kHz, and no image or alias of it reaches -66 dB anywhere in the audible band, the kernel's
// own figures. A tone between 20 kHz and half the sample's rate, played slower, may fade, but its
// images stay 40 dB down.
TEST (SampleInterpolation, ImagesAndAliasesStayBelowTheKernelsFloorAtAnyRateAndPitch)
{
    struct Case
    {
        const char* what;
        double sampleRate, toneHz;
        int semitones;
        double outputRate;
        double heardHz; // 0: the tone lies above the output's band and must be gone
        double floorDb = -66.0; // below the tone's full scale
        bool levelKept = true;
        int cents = 0; // added to the semitones
    };
    const Case cases[] {
        { "22 kHz at 48 kHz an octave down", 48000.0, 22000.0, -12, 48000.0, 11000.0, -40.0, false },
        { "23 kHz at 48 kHz a fifth down", 48000.0, 23000.0, -7, 48000.0, 23000.0 * std::pow (2.0, -7.0 / 12.0), -40.0,
          false },
        { "21.5 kHz at 44.1 kHz an octave down in a 48 kHz project", 44100.0, 21500.0, -12, 48000.0, 10750.0, -40.0,
          false },
        { "19.5 kHz at 44.1 kHz a whole tone down in a 48 kHz project", 44100.0, 19500.0, -2, 48000.0,
          19500.0 * std::pow (2.0, -2.0 / 12.0) },
        { "15 kHz at 44.1 kHz in a 48 kHz project", 44100.0, 15000.0, 0, 48000.0, 15000.0 },
        { "19.5 kHz at 44.1 kHz in a 48 kHz project", 44100.0, 19500.0, 0, 48000.0, 19500.0 },
        { "10 kHz at 48 kHz a whole tone up", 48000.0, 10000.0, 2, 48000.0, 10000.0 * std::pow (2.0, 2.0 / 12.0) },
        { "19 kHz at 48 kHz a whole tone up, above the audible band", 48000.0, 19000.0, 2, 48000.0, 0.0 },
        { "10 kHz at 48 kHz a fifth up", 48000.0, 10000.0, 7, 48000.0, 10000.0 * std::pow (2.0, 7.0 / 12.0) },
        { "17 kHz at 48 kHz an octave up, past the output's band", 48000.0, 17000.0, 12, 48000.0, 0.0 },
        { "15 kHz at 48 kHz an octave down", 48000.0, 15000.0, -12, 48000.0, 7500.0 },
        { "5 kHz at 96 kHz in a 48 kHz project", 96000.0, 5000.0, 0, 48000.0, 5000.0 },
        { "15 kHz at 48 kHz a whole tone up in a 44.1 kHz project", 48000.0, 15000.0, 2, 44100.0,
          15000.0 * std::pow (2.0, 2.0 / 12.0) },
        { "12 kHz at 44.1 kHz a semitone up in a 44.1 kHz project", 44100.0, 12000.0, 1, 44100.0,
          12000.0 * std::pow (2.0, 1.0 / 12.0) },
        // Each semitone of speed up reads through a kernel of its own, flat to 20 kHz at the
        // semitone's lowest speed and cut off for its highest.
        { "9.72 kHz at 48 kHz an octave and 5 cents up", 48000.0, 9720.0, 12, 48000.0,
          9720.0 * std::pow (2.0, 12.05 / 12.0), -66.0, true, 5 },
        { "13.3 kHz at 48 kHz all but a semitone up from an octave, its alias at 19.9 kHz", 48000.0, 13300.0, 12,
          48000.0, 0.0, -66.0, true, 95 },
        { "9.72 kHz at 44.1 kHz an octave and 5 cents up in a 44.1 kHz project", 44100.0, 9720.0, 12, 44100.0,
          9720.0 * std::pow (2.0, 12.05 / 12.0), -66.0, true, 5 },
        { "11.5 kHz at 44.1 kHz all but a semitone up from an octave in a 44.1 kHz project", 44100.0, 11500.0, 12,
          44100.0, 0.0, -66.0, true, 95 },
    };
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int frames = 2 * static_cast<int> (c.sampleRate); // played faster, it still lasts past the analysis
        std::vector<float> tone (static_cast<std::size_t> (frames));
        for (int i = 0; i < frames; ++i)
            tone[static_cast<std::size_t> (i)] =
                static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * c.toneHz * i / c.sampleRate));
        writeAudio (folder / "tone.wav", { tone }, c.sampleRate);
        Sfizz player;
        player.setSampleRate (static_cast<float> (c.outputRate));
        player.setFreewheeling (true); // the long block waits for the streamed part
        ASSERT_TRUE (
            player.loadSfzString ((folder / "tone.sfz").string(),
                                  "<region> sample=tone.wav pitch_keycenter=60 amp_veltrack=0 loop_mode=no_loop tune=" +
                                      std::to_string (c.cents)));
        player.noteOn (0, 60 + c.semitones, 127);
        const auto out = render (player, 8192 + fftSize)[0];
        const auto played = analyse (out, 8192, c.heardHz, c.outputRate);
        const double fullScaleDb = 20.0 * std::log10 (0.5);
        if (c.heardHz > 0.0 && c.levelKept)
        {
            EXPECT_NEAR (played.level, fullScaleDb, 0.003) << "the tone keeps its level";
        }
        EXPECT_LT (played.loudestElse, fullScaleDb + c.floorDb) << "at " << played.loudestAt << " Hz";
    }
}
} // namespace nq::sfz::test
