#include "Painting.h"

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/ResponseCurves.h"
#include "nq/plugins/ui/SpectrumCurveView.h"
#include "nq/plugins/ui/SpectrumView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::plugins::ui;
using nq::test::paintInto;
using nq::plugins::analysis::SpectrumAnalyser;

namespace
{

class Band : public nq::plugins::InternalPlugin
{
public:
    Band() : InternalPlugin ({ "Band", "EQ", 1, false, false, 1, false }, layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout params;
        params.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "freq", 1 }, "Freq", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.25f),
            1000.0f));
        params.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
        return params;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    juce::RangedAudioParameter& p (const char* id) { return *getParameterState().getParameter (id); }
};

/** The y of every point of a path, in order. */
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

} // namespace

TEST (ResponseCurves, MatchTheAnaloguePrototypes)
{
    struct Case
    {
        const char* what;
        float actual, expected, tolerance;
    };
    const Case cases[] = {
        { "bell at centre", bellDb (1000.0f, 1000.0f, 6.0f, 1.0f), 6.0f, 1.0e-4f },
        { "bell octave above", bellDb (2000.0f, 1000.0f, 6.0f, 1.0f), 1.88f, 0.01f },
        { "bell octave below", bellDb (500.0f, 1000.0f, 6.0f, 1.0f), 1.88f, 0.01f },
        { "bell of gain 0", bellDb (1234.0f, 1000.0f, 0.0f, 0.3f), 0.0f, 0.0f },
        { "bell cut mirrors boost", bellDb (1000.0f, 1000.0f, -6.0f, 1.0f), -6.0f, 1.0e-4f },
        { "low shelf at 0 Hz", lowShelfDb (0.0f, 200.0f, 6.0f), 6.0f, 1.0e-4f },
        { "low shelf at corner", lowShelfDb (200.0f, 200.0f, 6.0f), 3.96f, 0.01f },
        { "high shelf at 0 Hz", highShelfDb (0.0f, 5000.0f, 6.0f), 0.0f, 1.0e-6f },
        { "high shelf at corner", highShelfDb (5000.0f, 5000.0f, 6.0f), 3.96f, 0.01f },
        { "high-pass at cutoff", highPassDb (100.0f, 100.0f), -3.01f, 0.01f },
        { "high-pass octave below", highPassDb (50.0f, 100.0f), -12.30f, 0.01f },
        { "high-pass two octaves below", highPassDb (25.0f, 100.0f), -24.10f, 0.01f },
        { "high-pass at 0 Hz", highPassDb (0.0f, 100.0f), -120.0f, 1.0e-3f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.actual, c.expected, c.tolerance) << c.what;

    EXPECT_EQ (bellDb (500.0f, 1000.0f, 0.0f, 1.0f), 0.0f) << "exactly 0, not merely close";
}

TEST (SpectrumView, PlotLeavesRoomForLabelsAndEmptiesWhenTooSmall)
{
    SpectrumAnalyser analyser;
    SpectrumView view (analyser);

    view.setSize (334, 114);
    EXPECT_EQ (view.getScale().area, juce::Rectangle<float> (34.0f, 0.0f, 300.0f, 100.0f));
    EXPECT_FALSE (view.getSpectrumPath().isEmpty());

    for (const auto size : { juce::Point<int> (34, 100), juce::Point<int> (200, 14), juce::Point<int> (10, 5) })
    {
        view.setSize (size.x, size.y);
        EXPECT_TRUE (view.getSpectrumPath().isEmpty()) << size.toString();
        paintInto (view);
    }
    bool self = true, children = true;
    view.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicks reach what lies below";
}

TEST (SpectrumView, TraceRunsFromMinus90AtTheBottomToZeroAtTheTop)
{
    SpectrumAnalyser analyser;
    analyser.prepare (48000.0);
    SpectrumView view (analyser);
    view.setSize (334, 114);

    // a prepared analyser is all -100 dB: a flat trace along the bottom
    for (const auto& p : pointsOf (view.getSpectrumPath()))
        ASSERT_EQ (p.y, 100.0f);

    // a loud 1 kHz-ish bin reaches the top in its column only
    juce::AudioBuffer<float> sine (1, 2048);
    for (int i = 0; i < 2048; ++i)
        sine.setSample (0, i, std::sin (2.0f * juce::MathConstants<float>::pi * 43.0f * (float)i / 2048.0f));
    analyser.push (sine);
    view.timerCallback();

    const auto points = pointsOf (view.getSpectrumPath());
    ASSERT_EQ (points.size(), 303u); // start, columns 0..300, end
    const auto top = std::min_element (points.begin(), points.end(), [] (auto a, auto b) { return a.y < b.y; });
    EXPECT_NEAR (top->y, 0.0f, 0.5f);
    const auto columnHz = view.getScale().frequencyForX (top->x);
    EXPECT_NEAR (columnHz / analyser.getFrequencyForBin (43), 1.0f, 0.03f);
    paintInto (view);

    analyser.prepare (0.0);
    view.updateSpectrumPath();
    const auto flat = pointsOf (view.getSpectrumPath());
    ASSERT_EQ (flat.size(), 2u) << "no bin width: start and end along the bottom";
    EXPECT_EQ (flat[0].y, 100.0f);
    EXPECT_EQ (flat[1].y, 100.0f);
}

TEST (SpectrumView, GridLinesAndLabelsFollowTheDecibelRange)
{
    struct Case
    {
        float minDb, maxDb;
        std::vector<float> lines;
    };
    const Case cases[] = {
        { -24.0f, 24.0f, { -24, -18, -12, -6, 0, 6, 12, 18, 24 } },
        { -90.0f, 0.0f, { -90, -70, -50, -30, -10 } },
        { -72.0f, 0.0f, { -72, -52, -32, -12 } },
        { -60.0f, 0.0f, { -60, -54, -48, -42, -36, -30, -24, -18, -12, -6, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto lines = SpectrumView::decibelLines (c.minDb, c.maxDb);
        EXPECT_EQ (std::vector<float> (lines.begin(), lines.end()), c.lines) << c.minDb << ".." << c.maxDb;
    }

    const std::pair<float, const char*> labels[] = {
        { -24.0f, "-24" }, { 0.0f, "0" }, { 12.0f, "12" }, { -6.0f, "-6" }
    };
    for (const auto& [value, text] : labels)
        EXPECT_EQ (SpectrumView::numberText (value), text);

    const std::pair<float, const char*> frequencies[] = {
        { 20.0f, "20" }, { 500.0f, "500" }, { 1000.0f, "1k" }, { 20000.0f, "20k" }
    };
    for (const auto& [hz, text] : frequencies)
        EXPECT_EQ (SpectrumView::frequencyText (hz), text);
}

TEST (SpectrumCurveView, SharesTheSpectrumScaleAndRedrawsTheCurveWhenAHandleMoves)
{
    Band band;
    SpectrumAnalyser analyser;
    auto& gain = band.p ("gain");
    SpectrumCurveView view (
        analyser, [&gain] (float hz) { return bellDb (hz, 1000.0f, gain.convertFrom0to1 (gain.getValue()), 1.0f); },
        { { &band.p ("freq"), &gain, nullptr, juce::Colours::orange, "1" },
          { nullptr, &gain, nullptr, juce::Colours::green, "2" } });
    view.setSize (334, 214);

    EXPECT_EQ (view.getHandles().getNumHandles(), 1) << "a record without a frequency adds no handle";
    EXPECT_EQ (view.getCurve().getScale().area, view.getSpectrum().getScale().area);
    EXPECT_EQ (view.getHandles().getScale().area, view.getSpectrum().getScale().area);
    EXPECT_EQ (view.getSpectrum().getScale().minDb, -24.0f);
    EXPECT_EQ (view.getSpectrum().getScale().maxDb, 24.0f);

    const auto scale = view.getSpectrum().getScale();
    const auto peakY = [&]
    {
        auto best = 1.0e9f;
        for (const auto& p : pointsOf (view.getCurve().getCurvePath()))
            best = std::min (best, p.y);
        return best;
    };
    EXPECT_NEAR (peakY(), scale.yForDb (0.0f), 0.5f);

    gain.setValueNotifyingHost (gain.convertTo0to1 (12.0f));
    EXPECT_NEAR (peakY(), scale.yForDb (12.0f), 1.0f) << "the handle's parameter change rebuilt the curve at once";
    paintInto (view);
}
