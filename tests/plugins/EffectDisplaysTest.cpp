/*
 * Checks the panel that an effect describes for its editor and the views that panel opens. Two
 * tests walk effectRows(), so a new table row is covered at once; the other two pick effects by
 * uniqueId. Plugins are built fresh through create(), and a null result ends the test before it is
 * used. The panel and view tests draw into images, while the last test opens real editors and so
 * needs a display.
 */
#include "EffectRows.h"

#include "nq/plugins/ui/ParamScene.h"
#include "nq/test/XDisplayAvailable.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

TEST (EffectDisplays, EveryPanelControlNamesAParameterOfItsEffect)
{
    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = create (row.uniqueId);
        ASSERT_NE (plugin, nullptr);
        for (const auto& section : plugin->describePanel().sections)
            for (const auto& control : section.controls)
            {
                // A control of another kind must leave parameterId empty, so an id on the wrong
                // kind of control fails here instead of being ignored.
                if (control.kind == nq::plugins::ui::Control::parameter)
                    EXPECT_NE (plugin->getParameterState().getParameter (control.parameterId), nullptr)
                        << control.parameterId;
                else
                    EXPECT_TRUE (control.parameterId.isEmpty());
            }
    }
}

TEST (EffectDisplays, ThePanelsOpenWithTheirSceneOrCurve)
{
    struct Case
    {
        juce::int32 uniqueId;
        const char* title;
        int height;
        bool isScene; // a draggable parameter scene rather than a plain view
    };
    const Case cases[] = {
        { 0x4E510006, "Display", 170, true }, // reverb: decay
        { 0x4E510007, "Display", 170, true }, // delay: echoes
        { 0x4E51000F, "Display", 170, true }, // tube delay: echoes
        { 0x4E510011, "Display", 150, true }, // chorus: LFO
        { 0x4E510012, "Display", 150, true }, // flanger: LFO
        { 0x4E510013, "Display", 150, true }, // phaser: LFO
        { 0x4E510014, "Display", 150, true }, // tremolo: LFO
        { 0x4E510015, "Display", 170, true }, // auto filter: response
        { 0x4E510017, "Display", 150, true }, // de-esser: level history
        { 0x4E510010, "Display", 170, true }, // stereo enhancer: width fan
        { 0x4E510016, "Display", 150, true }, // bitcrusher: held sine
        { 0x4E510018, "Display", 150, true }, // transient shaper: hit envelope
        { 0x4E51001F, "Display", 120, true }, // pitch shifter: semitone scale
        { 0x4E510020, "Display", 130, true }, // test generator: signal
        { 0x4E51001E, "Display", 150, true }, // rotary: rotors
        { 0x4E51001C, "Curve", 180, false }, // expander: transfer curve
        { 0x4E510005, "Curve", 180, false }, // distortion: transfer curve
        { 0x4E51001A, "Tuner", 170, false },   { 0x4E51001B, "Spectrum", 220, false },
        { 0x4E51001D, "Display", 220, false }, { 0x4E510021, "Display", 200, false },
    };

    for (const auto& c : cases)
    {
        auto plugin = create (c.uniqueId);
        ASSERT_NE (plugin, nullptr);
        SCOPED_TRACE (plugin->getName());
        // prepareToPlay is called directly here, and that call alone does not store the rate and
        // block size in the JUCE base class. This line does, so getSampleRate() answers 48000 in
        // code that asks for it.
        plugin->setRateAndBufferSizeDetails (48000.0, 256);
        plugin->prepareToPlay (48000.0, 256);

        const auto panel = plugin->describePanel();
        ASSERT_FALSE (panel.sections.empty());
        const auto& first = panel.sections.front();
        EXPECT_EQ (first.title, c.title);
        EXPECT_EQ (first.customViewHeight, c.height);
        EXPECT_TRUE (first.controls.empty());
        ASSERT_TRUE (first.customView != nullptr);

        // customView is a factory: calling it builds a new view owned by this pointer. The pointer
        // is declared after plugin, so the view is destroyed before the processor it was made
        // from.
        auto view = first.customView();
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (dynamic_cast<nq::plugins::ui::ParamScene*> (view.get()) != nullptr, c.isScene);

        // It paints, also before any audio.
        view->setSize (300, c.height);
        juce::Image image (juce::Image::ARGB, 300, c.height, true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);

        for (size_t s = 1; s < panel.sections.size(); ++s)
            EXPECT_TRUE (panel.sections[s].customView == nullptr) << "only the first section has a view";
    }
}

TEST (EffectDisplays, TheExpanderCurveIsTheStaticLevelAtTheCurrentKnobs)
{
    auto plugin = create (0x4E51001C);
    ASSERT_NE (plugin, nullptr);
    auto& expander = dynamic_cast<nq::plugins::ExpanderProcessor&> (*plugin);
    setPlain (expander, "threshold", -40.0f);
    setPlain (expander, "ratio", 2.0f);
    setPlain (expander, "range", 30.0f);

    // -20 dB lies above the -40 dB threshold and passes unchanged. -50 dB lies 10 dB below it,
    // which ratio 2 doubles to 20 dB, giving -60 dB. At -75 dB the extra 35 dB are capped by the
    // range at 30, giving -105 and not -110 dB.
    EXPECT_FLOAT_EQ (expander.staticOutputDb (-20.0f), -20.0f);
    EXPECT_FLOAT_EQ (expander.staticOutputDb (-50.0f), -60.0f);
    EXPECT_FLOAT_EQ (expander.staticOutputDb (-75.0f), -105.0f) << "at most the range";

    // Ratio 1 adds no attenuation, so a level below the threshold comes back as it went in.
    setPlain (expander, "ratio", 1.0f);
    EXPECT_FLOAT_EQ (expander.staticOutputDb (-75.0f), -75.0f);
}

TEST (EffectDisplays, EveryEffectPanelOpensOnScreenWhileAudioRuns)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());

    for (const auto& row : effectRows())
    {
        SCOPED_TRACE (row.name);
        auto plugin = create (row.uniqueId);
        ASSERT_NE (plugin, nullptr);
        prepare (*plugin, 48000.0, 512);

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);

        // The editor is already open when these eight blocks run, so the paint below shows it
        // after audio has gone through the plugin.
        auto audio = noise (plugin->getTotalNumInputChannels(), 4096, 0.5f, 81);
        runInBlocks (*plugin, audio, 512);

        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);

        editor->removeFromDesktop();
        // A JUCE editor must be gone before its processor. Declaration order would also ensure
        // this at the end of the loop body; the reset makes it explicit.
        editor.reset();
    }
}
