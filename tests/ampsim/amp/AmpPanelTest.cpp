/*
 * Selects a model or sets knobs by writing raw parameter values, then checks what the amp module
 * reports about itself. `describe()` is called again after a model change, because the sections
 * and controls it returns depend on the model selected at that moment. The status texts are
 * callables that read the module when polled, so the order of processing, describing and polling
 * matters. The last test checks the tone curve against circuit formulas and then paints the tone
 * stack view into an image.
 */
#include "AmpTestHost.h"

#include "nq/ampsim/editor/ModuleViews.h"

#include <gtest/gtest.h>

using nq::ampsim::AmpModel;
using nq::ampsim::AmpModule;
using nq::ampsim::test::AmpTestHost;
using nq::ampsim::test::modelIndexOf;
using nq::plugins::ui::Control;
using nq::plugins::ui::PanelDescription;

namespace
{

/** The parameter names (after "amp.") and other control kinds of one section, as a short text. */
juce::String summary (const nq::plugins::ui::Section& section)
{
    juce::StringArray items;
    for (const auto& control : section.controls)
    {
        switch (control.kind)
        {
            // Only the text after the first dot is kept, so "amp.gain" becomes "gain" and the
            // expected strings hold whatever prefix an amp uses. An id without a dot would add an
            // empty item.
            case Control::parameter: items.add (control.parameterId.fromFirstOccurrenceOf (".", false, false)); break;
            case Control::display: items.add ("[" + control.text + "]"); break;
            case Control::button: items.add ("<" + control.text + ">"); break;
            case Control::status: items.add ("status"); break;
            // A control kind not handled above shows up as "?", so it fails the comparison instead
            // of vanishing from the text.
            default: items.add ("?");
        }
    }
    return items.joinIntoString (" ");
}
} // namespace

TEST (AmpPanel, SectionsFollowTheSelectedModel)
{
    AmpTestHost host;
    struct Row
    {
        int amp;
        const char* model;
        const char* modelSection;
        const char* preamp;
        const char* power;
    };
    for (const auto& row : {
             Row { 0, "quartz-100", "model channel [1 = Normal  2 = Bright  3 = Jumpered] <Amp Builder...>",
                   "gain bass mid treble", "presence status powerEngine status" },
             Row { 0, "rectified", "model channel [1 = Clean  2 = Vintage  3 = Modern] rectifier <Amp Builder...>",
                   "gain bright bass mid treble", "presence master status powerEngine status" },
             Row { 1, "nq-tight-modern-100", "model", "gain tight bass mid treble",
                   "presence resonance master status powerEngine status" },
             Row { 1, "class-a-15", "model", "gain bright", "presence status powerEngine status" },
         })
    {
        SCOPED_TRACE (row.model);
        auto& amp = host.amp (row.amp);
        // The index is looked up in the same amp's list that the parameter selects from, and is
        // stored as a float because raw parameter values are floats.
        host.raw (amp.getModelParameterId()) = (float)modelIndexOf (amp, row.model);
        const auto panel = amp.describe();
        // The checks below index sections 0 to 4, so a wrong count has to end the test here.
        ASSERT_EQ (panel.sections.size(), 5u);
        EXPECT_EQ (panel.title, amp.getInfo().name);
        EXPECT_EQ (panel.sections[0].title, "Tone stack");
        EXPECT_EQ (panel.sections[0].customViewHeight, 140);
        EXPECT_TRUE (panel.sections[0].controls.empty());
        EXPECT_EQ (summary (panel.sections[1]), row.modelSection);
        EXPECT_EQ (summary (panel.sections[2]), row.preamp);
        EXPECT_EQ (summary (panel.sections[3]), row.power);
        EXPECT_EQ (summary (panel.sections[4]), "status status");
    }

    // Without an engine the model text names the classic stage; the origin follows the stock record.
    auto& amp = host.amp();
    host.raw ("amp.model") = (float)modelIndexOf (amp, "german-four");
    const auto panel = amp.describe();
    // The engine text is the last control of the power section, hence `back()`.
    EXPECT_EQ (panel.sections[3].controls.back().statusText(), "Power stage model: legacy");
    EXPECT_EQ (panel.sections[4].controls[0].statusText(),
               "Own design inspired by the sound of a well-known amp, not a copy of its circuit diagram");
    EXPECT_EQ (panel.sections[4].controls[1].statusText(),
               amp.getModels()[(size_t)modelIndexOf (amp, "german-four")].description);

    // The builder button is only described: the editor finds it by its id and gives it its click.
    const auto& button = amp.describe().sections[1].controls.back();
    EXPECT_EQ (button.kind, nq::plugins::ui::Control::button);
    EXPECT_EQ (button.parameterId, nq::ampsim::openBuilderControlId);
    EXPECT_EQ (button.onClick, nullptr);
}

TEST (AmpPanel, DriveTexts)
{
    struct Case
    {
        float drive;
        const char* text;
    };
    // The wording follows the unrounded drive while the percentage is rounded: 0.599 is still
    // "clean" although it prints 60 %, and 0.6 is already "breaking up". NaN must give a printable
    // text too: the saturating wording with 0 %.
    for (const auto& c : { Case { 0.599f, "Power stage clean (60 %)" }, Case { 0.6f, "Power stage breaking up (60 %)" },
                           Case { 1.3f, "Power stage saturating (130 %)" }, Case { 0.0f, "Power stage clean (0 %)" },
                           Case { NAN, "Power stage saturating (0 %)" } })
        EXPECT_EQ (nq::ampsim::powerDriveText (c.drive), c.text) << c.drive;

    // The status text takes the drive, so a second poll shows only what came since.
    AmpTestHost host;
    auto& amp = host.amp();
    amp.prepare (48000.0, 256);
    host.raw ("amp.gain") = 10.0f;
    host.raw ("amp.master") = 10.0f;
    std::vector<float> block (256);
    // A square wave that flips every 20 samples, so a period is 40 samples, or 1200 Hz at 48 kHz.
    // With gain and master at 10 it drives the power stage hard enough for a reading above zero.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (i / 20) % 2 == 0 ? 0.9f : -0.9f;
    nq::ampsim::test::processBlock (amp, block);
    const auto panel = amp.describe();
    // The power section ends with status, powerEngine, status, so the drive text is third from the
    // end. Adding a control after it shifts this index.
    const auto& driveText = panel.sections[3].controls[panel.sections[3].controls.size() - 3].statusText;
    // The first poll must come after the block and before the second one, since reading the text
    // resets the drive it reports.
    EXPECT_NE (driveText(), "Power stage clean (0 %)");
    EXPECT_EQ (driveText(), "Power stage clean (0 %)");
}

TEST (AmpPanel, ToneCurve)
{
    AmpTestHost host;
    auto& amp = host.amp();
    // Works on a copy, so the stock model keeps its tone stack. The custom model has to be set
    // before its index is selected below.
    AmpModel model = amp.getModels().front();
    model.channels[0].hasToneStack = false;
    amp.setCustomModel (model);
    host.raw ("amp.model") = (float)amp.getCustomModelIndex();
    // Without a tone stack the curve is flat: exactly -10 dB at low, middle and high frequencies.
    for (float hz : { 30.0f, 1000.0f, 16000.0f })
        EXPECT_EQ (amp.getToneStackMagnitudeDb (hz), -10.0f);

    // A stack follows the tone stack's own analogue curve; a network its network's.
    host.raw ("amp.model") = (float)modelIndexOf (amp, "tweed-59");
    host.raw ("amp.bass") = 5.0f;
    host.raw ("amp.mid") = 5.0f;
    host.raw ("amp.treble") = 5.0f;
    const auto& tweed = amp.getModels()[(size_t)modelIndexOf (amp, "tweed-59")].channels[0].toneStack;
    // The first pot position follows an audio taper: a knob at 5 gives (81^0.5 - 1) / 80 = (9 - 1)
    // / 80 = 0.1. The other two are linear, so 5 gives 0.5.
    const auto analog = nq::dsp::filters::ToneStack::makeAnalog (tweed, (std::pow (81.0, 0.5) - 1.0) / 80.0, 0.5, 0.5);
    EXPECT_NEAR (amp.getToneStackMagnitudeDb (400.0f), nq::dsp::filters::ToneStack::analogMagnitudeDb (analog, 400.0),
                 1e-4);

    host.raw ("amp.model") = (float)modelIndexOf (amp, "class-a-15");
    // Corner of an RC filter with 1 megohm and 10 nF, about 15.9 Hz. There a first-order filter
    // passes 1/√2 of the level, which is -3.01 dB.
    const double corner = 1.0 / (2.0 * juce::MathConstants<double>::pi * 1e6 * 1e-8);
    EXPECT_NEAR (amp.getToneStackMagnitudeDb ((float)corner), -3.01f, 0.01f);

    // The scene paints its caption and curve into an image.
    auto panel = amp.describe();
    nq::ampsim::addModuleViews (amp, panel, host.tree());
    auto scene = panel.sections[0].customView();
    // The component has no size until its bounds are set, and without one it would paint nothing.
    scene->setBounds (0, 0, 300, 140);
    // The image starts cleared to transparent, so a pixel with non-zero alpha was painted by the
    // scene.
    juce::Image image (juce::Image::ARGB, 300, 140, true);
    {
        // The inner scope ends the graphics context before the pixels are read, so pending drawing
        // has reached the image.
        juce::Graphics g (image);
        scene->paintEntireComponent (g, false);
    }
    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    // A loose limit, 100 of 42000 pixels, shows that something was drawn without tying the test to
    // fonts or line widths.
    EXPECT_GT (painted, 100);
}
