/*
 * Tests the small controls of the plug-in panels without opening a window. Meters and the status
 * text are driven by calling timerCallback directly, so no message loop or waiting is involved;
 * painting is checked by rendering into an image and reading single pixels. Knobs, switches and
 * choices are built on real parameters, and their bounds, texts and tooltips are compared. Those
 * parameters have to outlive the controls, so they are declared first.
 */
#include "TestPlugin.h"
#include "Painting.h"

#include "nq/plugins/i18n/FoundationTranslations.h"
#include "nq/plugins/i18n/Translator.h"
#include "nq/plugins/ui/Choice.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Knob.h"
#include "nq/plugins/ui/Lcd.h"
#include "nq/plugins/ui/Meter.h"
#include "nq/plugins/ui/ModulePanel.h"
#include "nq/plugins/ui/StatusText.h"
#include "nq/plugins/ui/Switch.h"
#include "nq/plugins/ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nq::plugins::ui;
using nq::test::paintInto;

TEST (Meter, LevelBarFillsFromTheBottomInTheColourOfTheValue)
{
    struct Case
    {
        float db;
        float filled;
        juce::Colour colour;
    };
    // The scale runs from -60 to 0 dB, so the filled share is (dB + 60) / 60: -12 dB gives 48 / 60
    // = 0.8. Values outside the scale are held at its ends. The two empty bars need no colour, as
    // none is compared for them.
    const Case cases[] = {
        { -30.0f, 0.5f, theme::meterLow },
        { -12.0f, 0.8f, theme::meterMid },
        { -3.0f, 0.95f, theme::meterHigh },
        { -0.5f, 59.5f / 60.0f, theme::meterClip },
        { 2.0f, 1.0f, theme::meterClip },
        { -60.0f, 0.0f, {} },
        { -80.0f, 0.0f, {} },
    };

    for (const auto& c : cases)
    {
        float value = c.db;
        // The callback reads the local variable by reference; timerCallback then fetches it as a
        // timer tick would.
        Meter meter (
            Meter::Style::level, [&] { return value; }, "Out");
        meter.setSize (52, 124);
        meter.timerCallback();
        EXPECT_FLOAT_EQ (meter.getLastValueDb(), c.db);

        const auto bar = Meter::barBounds (meter.getLocalBounds());
        EXPECT_EQ (bar, juce::Rectangle<float> (8.0f, 20.0f, 36.0f, 82.0f));

        const auto image = paintInto (meter);
        // The middle of the bar, which spans x from 8 to 44.
        const auto x = 26;
        // For -30 dB this is 102 - 0.5 * 82 = 61, so the pixels read below are y = 64 in the fill
        // and y = 58 above it. The limits 0.1 and 0.9 skip cases in which the pixel would lie too
        // near an end of the bar.
        const auto fillTop = bar.getBottom() - c.filled * bar.getHeight();
        if (c.filled > 0.1f)
        {
            EXPECT_EQ (image.getPixelAt (x, static_cast<int> (fillTop) + 3), c.colour) << c.db;
        }
        if (c.filled < 0.9f)
        {
            EXPECT_EQ (image.getPixelAt (x, static_cast<int> (fillTop) - 3), theme::backgroundInput) << c.db;
        }
    }
}

TEST (Meter, ReductionBarFillsFromTheTopInAccent)
{
    struct Case
    {
        float db;
        float filled;
    };
    // Full scale is 24 dB of reduction: 6 / 24 = 0.25. A positive value shows an empty bar and -30
    // dB a full one.
    for (auto c : { Case { 0.0f, 0.0f }, Case { 3.0f, 0.0f }, Case { -6.0f, 0.25f }, Case { -30.0f, 1.0f } })
    {
        float value = c.db;
        Meter meter (
            Meter::Style::reduction, [&] { return value; }, "GR");
        meter.setSize (52, 124);
        meter.timerCallback();
        const auto image = paintInto (meter);

        const auto bar = Meter::barBounds (meter.getLocalBounds());
        // For -6 dB this is 20 + 0.25 * 82 = 40.5, so y = 37 must be filled and y = 43 empty.
        const auto fillBottom = bar.getY() + c.filled * bar.getHeight();
        if (c.filled > 0.0f)
        {
            EXPECT_EQ (image.getPixelAt (26, static_cast<int> (fillBottom) - 3), theme::accent) << c.db;
        }
        if (c.filled < 1.0f)
        {
            EXPECT_EQ (image.getPixelAt (26, static_cast<int> (fillBottom) + 3), theme::backgroundInput) << c.db;
        }
    }
}

TEST (Meter, IgnoresMovesSmallerThanFiveHundredthsOfADecibel)
{
    float value = -20.0f;
    Meter meter (
        Meter::Style::level, [&] { return value; }, "In");
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLastValueDb(), -20.0f);

    // 0.04 dB away from the value shown, so it is ignored; -20.1 is 0.1 dB away and is taken over.
    value = -20.04f;
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLastValueDb(), -20.0f);

    value = -20.1f;
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLastValueDb(), -20.1f);

    // Without a value function the meter reads 0 dB: a full clip-coloured bar.
    Meter silent (Meter::Style::level, nullptr, "None");
    silent.setSize (52, 124);
    silent.timerCallback();
    EXPECT_FLOAT_EQ (silent.getLastValueDb(), 0.0f);
    EXPECT_EQ (paintInto (silent).getPixelAt (26, 40), theme::meterClip);
    EXPECT_EQ (silent.getTooltip(), "None");
}

TEST (Lcd, PaintsItsTextOnTheInputBackground)
{
    Lcd lcd ("? gain");
    lcd.setBounds (0, 0, 104, 24);
    lcd.setText ("WWWWWWWW");
    EXPECT_EQ (lcd.getText(), "WWWWWWWW");

    const auto image = paintInto (lcd);
    // A pixel at the left edge, outside the area searched for text below.
    EXPECT_EQ (image.getPixelAt (2, 12), theme::backgroundInput);

    // Counts bright pixels instead of comparing an image, because glyph shapes differ between
    // fonts and platforms. The wide letters give far more than stray edge pixels would.
    int bright = 0;
    for (int x = 4; x < 100; ++x)
        for (int y = 4; y < 20; ++y)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f)
                ++bright;
    EXPECT_GT (bright, 20);
}

TEST (StatusText, PollsTheTextAtOnceAndOnEachTick)
{
    int calls = 0;
    juce::String text = "Ready";
    // The constructor already asks for the text once, so the display is not blank until the first
    // tick.
    StatusText status (
        [&]
        {
            ++calls;
            return text;
        });
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (status.getDisplay().getText(), "Ready");

    text = "Busy";
    status.timerCallback();
    EXPECT_EQ (status.getDisplay().getText(), "Busy");

    status.setSize (312, 124);
    // Centred vertically, (124 - 24) / 2 = 50, with 4 pixels free on either side.
    EXPECT_EQ (status.getDisplay().getBounds(), juce::Rectangle<int> (4, 50, 304, 24));

    StatusText empty (nullptr);
    empty.timerCallback();
    EXPECT_EQ (empty.getDisplay().getText(), "");
}

TEST (ModulePanel, ContentAreaIsInsideTheFrame)
{
    ModulePanel panel ("Dynamics");
    struct Case
    {
        int w, h;
        juce::Rectangle<int> content;
    };
    // The frame takes 8 pixels left and right, 26 at the top and 4 at the bottom: 448 - 16 = 432
    // and 124 - 30 = 94. A panel smaller than its frame gets a size of 0 and not a negative one.
    for (auto c : { Case { 448, 124, { 8, 26, 432, 94 } }, Case { 10, 20, { 8, 26, 0, 0 } } })
    {
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.getContentArea(), c.content);
    }

    panel.setSize (200, 124);
    const auto image = paintInto (panel);
    EXPECT_EQ (image.getPixelAt (100, 100), theme::backgroundPanel);
}

TEST (PanelControls, KnobNamesTooltipsAndUnits)
{
    nq::test::TestPlugin plugin;
    auto& gain = *plugin.getParameterState().getParameter ("gain");
    Knob knob (gain);
    knob.setSize (72, 124);

    EXPECT_EQ (knob.getNameLabel().getText(), "Gain");
    // Both start as true, so the check below can pass only if the label really reports false.
    bool clicks = true, childClicks = true;
    knob.getNameLabel().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_EQ (knob.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 72, 16));
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 16, 72, 108));
    EXPECT_EQ (knob.getSlider().getTooltip(), "Gain (double-click: default value, Ctrl+drag: fine)");
    // Start and end are checked apart, which leaves the number of decimals open.
    EXPECT_TRUE (knob.getSlider().getTextFromValue (6.0).endsWith (" dB"));
    EXPECT_TRUE (knob.getSlider().getTextFromValue (6.0).startsWith ("6"));
    EXPECT_TRUE (knob.getSlider().isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.getSlider().getDoubleClickReturnValue(), 0.0);

    knob.setDisplayName ("Level");
    EXPECT_EQ (knob.getNameLabel().getText(), "Level");

    // The controls take their tooltip language when they are constructed, so English can be
    // restored before the checks. The names Gain and Enabled belong to parameters created earlier
    // and stay as they are.
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::German,
                                          nq::plugins::i18n::foundationTranslations());
    Knob german (gain);
    Switch germanSwitch (*plugin.getParameterState().getParameter ("enabled"));
    nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {});
    EXPECT_EQ (german.getSlider().getTooltip(), "Gain (Doppelklick: Standardwert, Strg+Ziehen: fein)");
    EXPECT_EQ (germanSwitch.getButton().getTooltip(), "Enabled ein/aus");
}

TEST (PanelControls, SwitchWidthFollowsItsText)
{
    juce::AudioParameterBool on (juce::ParameterID { "on", 1 }, "On", false);
    Switch shortSwitch (on);
    // The minimum width, which a short name does not exceed.
    EXPECT_EQ (shortSwitch.getPreferredWidth(), 64);
    EXPECT_EQ (shortSwitch.getButton().getTooltip(), "On on/off");

    juce::AudioParameterBool longName (juce::ParameterID { "long", 1 }, "A rather long switch name", false);
    Switch longSwitch (longName);
    // Measured with the same font and rounded up, since the width of text depends on the machine's
    // fonts; 46 pixels are added for the rest of the switch. The name has 25 characters and loses
    // its last one.
    const auto textWidth =
        static_cast<int> (std::ceil (makeFont (12.0f).getStringWidthFloat ("A rather long switch nam")));
    EXPECT_EQ (longSwitch.getButton().getButtonText(), "A rather long switch nam"); // cut to 24 characters
    EXPECT_EQ (longSwitch.getPreferredWidth(), juce::jmax (64, textWidth + 46));
}

TEST (PanelControls, ChoiceBoxSitsBelowItsName)
{
    nq::test::TestPlugin plugin;
    auto& mode = dynamic_cast<juce::AudioParameterChoice&> (*plugin.getParameterState().getParameter ("mode"));
    Choice choice (mode);
    choice.setSize (104, 124);

    EXPECT_EQ (choice.getComboBox().getBounds(), juce::Rectangle<int> (4, 58, 96, 24));
    EXPECT_EQ (choice.getComboBox().getNumItems(), 3);
    // Item ids are the index plus 1, because a ComboBox uses id 0 for no selection.
    EXPECT_EQ (choice.getComboBox().getItemId (2), 3);
    EXPECT_EQ (choice.getComboBox().getTooltip(), "Mode");
}

TEST (PanelControls, AShortenedCaptionShowsItsWholeTextInTheTooltip)
{
    juce::AudioParameterFloat longName (juce::ParameterID { "long", 1 }, "Snare centre to edge position",
                                        juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f);
    juce::AudioParameterFloat shortName (juce::ParameterID { "short", 1 }, "Tone",
                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f);
    juce::AudioParameterChoice sound (juce::ParameterID { "sound", 1 }, "Sound",
                                      juce::StringArray { "Dry", "Recording (room and overheads)" }, 1);
    struct Case
    {
        juce::RangedAudioParameter& parameter;
        juce::String displayName;
        int width;
        juce::String tip; // the knob's own tooltip, over its caption
    };
    // A tooltip appears when the caption is not shown whole. "Snare sympathetic ring" has 22
    // characters, so width alone decides: too long for 72 pixels, fine at 400. The long parameter
    // name has 29 and is cut at any width, so it keeps its tooltip even at 400.
    const Case cases[] = {
        { shortName, {}, 72, {} },
        { shortName, "Snare sympathetic ring", 72, "Snare sympathetic ring" },
        { shortName, "Snare sympathetic ring", 400, {} },
        { longName, {}, 72, "Snare centre to edge position" }, // also longer than the 24 characters a caption keeps
        { longName, {}, 400, "Snare centre to edge position" },
    };
    for (const auto& c : cases)
    {
        Knob knob (c.parameter);
        // Without a display name the knob keeps the caption it took from the parameter.
        if (c.displayName.isNotEmpty())
            knob.setDisplayName (c.displayName);
        knob.setSize (c.width, 124);
        EXPECT_EQ (knob.getTooltip(), c.tip) << c.displayName << " " << c.width;
    }

    Choice choice (sound);
    choice.setSize (104, 124);
    EXPECT_EQ (choice.getComboBox().getText(), "Recording (room and overheads)");
    // The box is too narrow for the selected entry, so the tooltip adds it after the name. The
    // caption "Sound" itself fits, which is why the outer tooltip is empty.
    EXPECT_EQ (choice.getComboBox().getTooltip(), "Sound: Recording (room and overheads)");
    EXPECT_EQ (choice.getTooltip(), "");
    // A synchronous notification runs the listeners before the call returns, so the new tooltip
    // can be read on the next line.
    choice.getComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (choice.getComboBox().getTooltip(), "Sound");
    choice.setSize (400, 124);
    // The same long entry as at first, but at 400 pixels it fits and the tooltip is the name
    // alone.
    choice.getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (choice.getComboBox().getTooltip(), "Sound");
}
