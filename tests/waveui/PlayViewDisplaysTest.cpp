/*
 * Plays notes and sets parameters on a real processor, then checks what the play view's displays
 * report and paint: the filter curve, the state numbers, the modulation list and the rendered
 * images. The fixture supplies the processor and each test gets its own view on it. Pixel checks
 * paint a component into an image and probe places computed from its bounds, so they depend on the
 * drawing margins and colours. Where a test compares before and after, the first reading must be
 * taken before the parameter changes.
 */
#include "WaveUiFixture.h"

#include "nq/wave/ui/PlayView.h"

#include "../ui/DrawnTexts.h"

namespace
{
using namespace nq::wave::ui;
using nq::test::mouseAt;
using nq::wave::engine::ModSource;
using nq::wave::engine::ModTarget;
using DisplayKind = LayoutDisplay::Kind;

class PlayViewDisplays : public nq::test::WaveUiFixture
{
protected:
    void SetUp() override
    {
        WaveUiFixture::SetUp();
        view = std::make_unique<PlayView> (*processor);
    }
    void TearDown() override
    {
        // The view was built on the processor, so it goes first, in the reverse order of SetUp.
        view.reset();
        WaveUiFixture::TearDown();
    }
    // Starts middle C at full velocity and renders nine blocks in all, the first carrying the
    // note. The later blocks let the modulation move on before a test reads it.
    void noteOn()
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        render (midi);
        for (int i = 0; i < 8; ++i)
            render();
    }
    std::unique_ptr<PlayView> view;
};

TEST_F (PlayViewDisplays, FilterFollowsAnLfoOnlyWhileAVoiceSounds)
{
    auto& display = view->getFilterDisplay();
    setPlain ("vcf1.cutoff", 1000.0f);
    processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 1.0f);
    // With no voice sounding, the display shows the plain knob value although a full-depth
    // modulation is already assigned.
    EXPECT_FLOAT_EQ (display.live (ModTarget::Cutoff, "vcf1.cutoff"), 1000.0f);
    noteOn();
    ASSERT_GT (processor->getEngine().getActiveVoiceCount(), 0);
    EXPECT_FLOAT_EQ (display.live (ModTarget::Cutoff, "vcf1.cutoff"),
                     processor->getEngine().getModulatedValue (ModTarget::Cutoff));
    // Without this check the test would also pass if the modulation did nothing and both sides
    // stayed at 1000.
    EXPECT_NE (display.live (ModTarget::Cutoff, "vcf1.cutoff"), 1000.0f);
}

TEST_F (PlayViewDisplays, FilterCurveStaysInsideItsLimits)
{
    auto& display = view->getFilterDisplay();
    const auto b = display.getBounds();
    // These margins repeat the display's own plot area: 6 pixels at the left and right, 5 at the
    // top and 6 at the bottom. If the drawing changes its margins, the probes below miss their
    // places.
    const float x0 = 6.0f, y0 = 5.0f, W = static_cast<float> (b.getWidth() - 12),
                H = static_cast<float> (b.getHeight() - 11);
    // Maps a frequency to a column on a logarithmic axis of three decades: 20 Hz lands on the left
    // edge, 20 kHz on the right, and 100 Hz at log 5 / log 1000, about 23 % of the width.
    const auto column = [&] (float f) { return juce::roundToInt (x0 + std::log (f / 20.0f) * W / std::log (1000.0f)); };

    // A low-pass at 1 kHz passes 100 Hz at 0 dB: the area under the curve there is filled.
    setPlain ("vcf1.type", 0.0f);
    setPlain ("vcf1.cutoff", 1000.0f);
    auto image = nq::test::paintAlone (display);
    // The row lies 21/60, or 35 %, down the plot. With a plot height of 100 that is 5 + 35 = 40.
    const int belowZeroDb = juce::roundToInt (y0 + 21.0f * H / 60.0f);
    EXPECT_GT (image.getPixelAt (column (100.0f), belowZeroDb).getGreen(), 40);

    // Cut off at 20 Hz the curve lies on the -48 dB row below the plot: nothing is filled at 10 kHz.
    setPlain ("vcf1.resonance", 0.0f);
    setPlain ("vcf1.cutoff", 20.0f);
    image = nq::test::paintAlone (display);
    // Two pixels above the bottom edge at 10 kHz, about 90 % across: even a low curve would leave
    // fill here. The same green level of 40 divides filled from empty in both checks.
    const auto deep = image.getPixelAt (column (10000.0f), juce::roundToInt (y0 + H) - 2);
    EXPECT_LT (deep.getGreen(), 40);
}

TEST_F (PlayViewDisplays, SignaturesMoveWithWhatTheyDraw)
{
    // The state is one number standing for everything a display draws. Silencing the oscillator
    // lowers it by exactly 1000, so the on/off part is separate from the rest of the sum.
    const double on = view->getDisplayState (DisplayKind::wavetable, 0);
    setPlain ("osc1.level", 0.0f);
    EXPECT_DOUBLE_EQ (on - view->getDisplayState (DisplayKind::wavetable, 0), 1000.0);

    const double envelope = view->getDisplayState (DisplayKind::envelope, 1);
    setPlain ("env2.sustain", 0.1f);
    EXPECT_NE (view->getDisplayState (DisplayKind::envelope, 1), envelope);
    EXPECT_EQ (view->getDisplayState (DisplayKind::powerMeter, 0), 0.0);
    EXPECT_EQ (view->getDisplayState (static_cast<DisplayKind> (9), 0), 0.0);
}

TEST_F (PlayViewDisplays, ListPutsSixteenSlotsInTwoColumnsAndRemovesOnTheMark)
{
    // Four sources times four targets fill all 16 slots in loop order, so slot 0 is Envelope 2 to
    // Cutoff and slot 1 is Envelope 2 to Resonance. The checks below rely on this order.
    const ModTarget targets[] { ModTarget::Cutoff, ModTarget::Resonance, ModTarget::Drive, ModTarget::EnvelopeAmount };
    int added = 0;
    for (int s = 1; s <= 4; ++s)
        for (const auto target : targets)
            added += processor->addModulation (static_cast<ModSource> (s), target, 0.5f) >= 0 ? 1 : 0;
    ASSERT_EQ (added, 16);
    view->showTab (PlayView::Tab::matrix);
    auto& list = view->getMatrixList();
    ASSERT_TRUE (list.isVisible());
    EXPECT_EQ (list.rowBounds (7).getX(), 3);
    // Row 8 opens the second column: it starts at the top again, half the list's width further
    // right.
    EXPECT_EQ (list.rowBounds (8).getX(), list.getWidth() / 2 + 3);
    EXPECT_EQ (list.rowBounds (8).getY(), 0);
    EXPECT_EQ (view->getMatrixRows().size(), 16);
    EXPECT_EQ (view->getMatrixRows()[0], "Envelope 2 > Cutoff  +50 %");

    // A press before the mark drags the amount; a press on it removes the slot.
    const auto row = list.rowBounds (1);
    const juce::Point<float> press { static_cast<float> (row.getX() + 20), static_cast<float> (row.getCentreY()) };
    list.mouseDown (mouseAt (list, press, press));
    // A drag of 150 pixels is worth a full 1.0, so 30 pixels add 0.2 to the starting 0.5.
    list.mouseDrag (mouseAt (list, press + juce::Point<float> (30.0f, 0.0f), press));
    list.mouseUp (mouseAt (list, press + juce::Point<float> (30.0f, 0.0f), press));
    EXPECT_NEAR (processor->getModulation (1).amount, 0.7f, 1.0e-4f);
    const juce::Point<float> mark { static_cast<float> (row.getRight() - 8), static_cast<float> (row.getCentreY()) };
    // The press alone removes the slot; no release is needed.
    list.mouseDown (mouseAt (list, mark, mark));
    EXPECT_EQ (processor->getModulationCount(), 15);
    // Slot 1 is left empty and the later slots do not move up, so a slot number held elsewhere
    // still means the same assignment.
    EXPECT_FALSE (processor->getModulation (1).active());
}

TEST_F (PlayViewDisplays, DisplayImagesAtScaleTwo)
{
    for (const auto& display : view->getLayout().displays)
    {
        const auto image = view->renderDisplay (display.kind, display.index, 2.0f);
        EXPECT_EQ (image.getWidth(), display.bounds.getWidth() * 2) << static_cast<int> (display.kind);
        EXPECT_EQ (image.getHeight(), display.bounds.getHeight() * 2);
    }
    // There is only one filter display, so index 1 gives an invalid image instead of an empty
    // picture.
    EXPECT_FALSE (view->renderDisplay (DisplayKind::filter, 1, 2.0f).isValid());
    const auto wavetable = view->renderDisplay (DisplayKind::wavetable, 0, 2.0f);
    nq::test::saveSnapshot (wavetable, "ondrel-wavetable-x2");
    EXPECT_GT (nq::test::inkShare (wavetable, wavetable.getBounds()), 0.02) << "the table's waves are drawn";
}

TEST_F (PlayViewDisplays, PanelSnapshotWithGraphsAndList)
{
    processor->addModulation (ModSource::Lfo1, ModTarget::Cutoff, 0.3f);
    processor->addModulation (ModSource::Envelope2, ModTarget::Resonance, -0.5f);
    view->tick();
    // This image is the baseline for the pixel comparison, so it has to be painted before the
    // sustain changes.
    const auto graphs = nq::test::paintAlone (*view);
    nq::test::saveSnapshot (graphs, "ondrel-play-view-graphs");
    // The first page draws its envelope's graph, whose curve moves with the envelope's sustain; the
    // list is not on it.
    auto& graph = view->getGraph (3);
    ASSERT_TRUE (graph.isVisible());
    EXPECT_FALSE (view->getMatrixList().isVisible());
    // The graph's bounds are relative to its parent while both images show the whole view, so they
    // are converted first.
    const auto area = view->getLocalArea (graph.getParentComponent(), graph.getBounds());
    setPlain ("env1.sustain", 0.1f);
    const auto lower = nq::test::paintAlone (*view);
    int moved = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            moved += graphs.getPixelAt (x, y) != lower.getPixelAt (x, y) ? 1 : 0;
    // More changed pixels than the graph is wide means more than one per column on average, too
    // many for a stray dot.
    EXPECT_GT (moved, area.getWidth()) << "the curve is drawn where its sustain puts it";

    view->showTab (PlayView::Tab::matrix);
    nq::test::saveSnapshot (nq::test::paintAlone (*view), "ondrel-play-view-matrix");
    // The list shows both assignments, each with its source's colour on the left of its row.
    auto& list = view->getMatrixList();
    ASSERT_TRUE (list.isVisible());
    EXPECT_FALSE (graph.isVisible());
    // The list may draw a row in several pieces and with other spacing, so spaces are removed on
    // both sides before comparing.
    const auto drawn = nq::test::textsDrawnBy (list).joinIntoString ("|").removeCharacters (" ");
    const auto rows = view->getMatrixRows();
    ASSERT_EQ (rows.size(), 2);
    // Each row splits at its last double space: "Envelope 2 > Cutoff  -50 %" gives the route and
    // the amount, which are looked up separately.
    for (const auto& row : rows)
        for (const auto& part :
             { row.upToLastOccurrenceOf ("  ", false, false), row.fromLastOccurrenceOf ("  ", false, false) })
            EXPECT_TRUE (drawn.contains (part.removeCharacters (" "))) << part << " in " << drawn;
    const auto image = nq::test::paintAlone (list);
    const auto first = list.rowBounds (0), second = list.rowBounds (1);
    EXPECT_NE (image.getPixelAt (first.getX() + 2, first.getCentreY()),
               image.getPixelAt (second.getX() + 2, second.getCentreY()));
}
} // namespace
