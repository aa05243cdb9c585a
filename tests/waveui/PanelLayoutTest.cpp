/*
 * Builds the front panel layout for a given width and height and compares the plain data it
 * returns with known numbers, without creating a window or a component. Most tests take 1270 by
 * 516 as the reference size; one stretches and narrows the panel to show which parts move, grow or
 * stop shrinking. Lookups by id, display kind or modulation source give pointers into the layout,
 * and a null result means nothing matched. The German tests depend on the translation table being
 * current while the layout is built, since the texts are fixed at that moment.
 */
#include "nq/wave/ui/PanelLayout.h"

#include <OndrelTranslations.h>
#include <gtest/gtest.h>

namespace
{
using namespace nq::wave::ui;
using nq::wave::engine::ModSource;
using Kind = LayoutControl::Kind;
using R = juce::Rectangle<int>;

TEST (PanelLayout, ReferenceSizeHoldsEveryRecordInOrder)
{
    const auto layout = frontPanelLayout (1270, 516);
    EXPECT_EQ (layout.panels.size(), 13u);
    EXPECT_EQ (layout.controls.size(), 76u);
    EXPECT_EQ (layout.displays.size(), 12u);
    ASSERT_EQ (layout.labels.size(), 2u);
    EXPECT_EQ (layout.labels[0].text, "TYPE");
    EXPECT_EQ (layout.labels[1].text, "CHARACTER");

    // Three control kinds turn like a knob: 53 of the 76 controls. A control that changes kind
    // breaks this count even when the total stays the same.
    const auto rotary = std::count_if (
        layout.controls.begin(), layout.controls.end(),
        [] (const auto& c) { return c.kind == Kind::knob || c.kind == Kind::largeKnob || c.kind == Kind::dial; });
    EXPECT_EQ (rotary, 53);

    // The list holds enum numbers in the order of the handles, which is not enum order: 8 is the
    // amp envelope and comes first, then 1, the filter envelope. Renumbering the enum breaks this
    // test although the panel looks the same.
    std::vector<int> sources;
    for (const auto& s : layout.sources)
        sources.push_back (static_cast<int> (s.source));
    EXPECT_EQ (sources, (std::vector<int> { 8, 1, 2, 3, 9, 10, 11, 12, 4, 5, 6, 7 }));
    EXPECT_EQ (layout.sources[0].caption, "ENV 1  Amp");

    EXPECT_EQ (layout.controls.front().id, "osc1.table");
    EXPECT_EQ (layout.controls.back().id, "macro4.value");
    EXPECT_EQ (layout.matrixButton, R (14, 477, 150, 22));
    EXPECT_EQ (layout.hintArea, R (138, 354, 900, 18));
}

TEST (PanelLayout, BracketedRectanglesAtTheReferenceSize)
{
    const auto layout = frontPanelLayout (1270, 516);
    EXPECT_EQ (layout.panels[static_cast<size_t> (layout.panelIndex ("filter"))].bounds.getWidth(), 426);
    EXPECT_EQ (layout.find (LayoutDisplay::Kind::outputMeter, 0)->bounds, R (1198, 270, 50, 66));

    // The transistor and tube selectors share one rectangle on purpose: the view shows at most one
    // of them, depending on the power mode, so equal bounds here are no overlap on screen.
    const std::vector<std::pair<const char*, R>> controls {
        { "voice.mode", { 1060, 417, 78, 20 } },      { "master.voices", { 1060, 443, 78, 20 } },
        { "voice.glide", { 1142, 399, 58, 86 } },     { "env2.release", { 594, 397, 58, 86 } },
        { "lfo2.shape", { 424, 429, 120, 20 } },      { "macro1.value", { 664, 377, 58, 86 } },
        { "power.transistor", { 212, 308, 96, 20 } }, { "power.tube", { 212, 308, 96, 20 } },
        { "osc3.unison", { 742, 208, 82, 20 } },
    };
    for (const auto& [id, bounds] : controls)
    {
        SCOPED_TRACE (id);
        // The assertion ends the test on an unknown id, so the next line does not read through a
        // null pointer.
        ASSERT_NE (layout.find (id), nullptr);
        EXPECT_EQ (layout.find (id)->bounds, bounds);
    }
    EXPECT_EQ (layout.find (ModSource::Macro1)->bounds.getX(), 666);
    // The four jacks form a grid of two by two, 60 pixels apart across and 30 down.
    const std::vector<std::pair<ModSource, juce::Point<int>>> jacks {
        { ModSource::Velocity, { 920, 391 } },
        { ModSource::ModWheel, { 980, 391 } },
        { ModSource::Key, { 920, 421 } },
        { ModSource::Random, { 980, 421 } },
    };
    for (const auto& [source, at] : jacks)
        EXPECT_EQ (layout.find (source)->bounds.getPosition(), at);

    // Envelope controls sit on their page, macros on every page.
    EXPECT_EQ (layout.find ("env2.attack")->page, LayoutPage::envelope2);
    EXPECT_EQ (layout.find (LayoutDisplay::Kind::matrix, 0)->page, LayoutPage::matrix);
    EXPECT_EQ (layout.find ("macro2.value")->page, LayoutPage::always);
    EXPECT_EQ (layout.find ("env1.decay")->panel, layout.panelIndex ("modulation"));
}

TEST (PanelLayout, KnobCentreAndDiameter)
{
    const auto layout = frontPanelLayout (1270, 516);
    const auto* knob = layout.find ("osc1.pos");
    // Each sum is the corner of the control's box plus half its size: 158 + 29 and 30 + 43 fit a
    // box of 58 by 86, the size other knobs have at the reference size.
    EXPECT_EQ (knob->centre(), juce::Point<float> (158.0f + 29.0f, 30.0f + 43.0f));
    EXPECT_FLOAT_EQ (knob->diameter(), 40.0f);
    const auto* cutoff = layout.find ("vcf1.cutoff");
    EXPECT_EQ (cutoff->centre(), juce::Point<float> (842.0f + 42.0f, 124.0f + 54.0f));
    EXPECT_FLOAT_EQ (cutoff->diameter(), 62.0f);
    const auto* dial = layout.find ("dizo.amount");
    EXPECT_EQ (dial->centre(), juce::Point<float> (456.0f, 300.0f));
    EXPECT_FLOAT_EQ (dial->diameter(), 80.0f);
}

TEST (PanelLayout, FollowsTheSizeAndKeepsTheOutputMeterVisible)
{
    const auto wide = frontPanelLayout (1400, 600);
    // The extra width goes fully into x: 1400 - 1270 = 130, and 1060 + 130 = 1190. Only half the
    // extra height goes into y: (600 - 516) / 2 = 42, and 417 + 42 = 459, which is 392 + 67.
    EXPECT_EQ (wide.find ("voice.mode")->bounds.getPosition(), juce::Point<int> (1190, 392 + 67));
    EXPECT_EQ (wide.find (LayoutDisplay::Kind::envelope, 1)->bounds.getHeight(), 600 - 389);
    EXPECT_EQ (wide.find ("osc2.pos")->bounds.getPosition(), juce::Point<int> (434, 30));

    // The meter gives up one pixel for each pixel of lost width, 50 at 1270, until it reaches its
    // minimum of 10. Width 1229 is the first case past that limit: 50 - 41 would be 9.
    for (const int width : { 1229, 1000, 100 })
    {
        const auto narrow = frontPanelLayout (width, 516);
        EXPECT_EQ (narrow.find (LayoutDisplay::Kind::outputMeter, 0)->bounds.getWidth(), 10) << width;
    }
    // Above the limit the meter still follows the width: 50 - 30 = 20.
    EXPECT_EQ (frontPanelLayout (1240, 516).find (LayoutDisplay::Kind::outputMeter, 0)->bounds.getWidth(), 20);
}

TEST (PanelLayout, LookupsOfUnknownThingsFindNothing)
{
    const auto layout = frontPanelLayout (1270, 516);
    EXPECT_EQ (layout.find ("no.such"), nullptr);
    // Display lookups need both kind and index to match, so a second filter display is not found
    // although the first exists.
    EXPECT_EQ (layout.find (LayoutDisplay::Kind::filter, 1), nullptr);
    EXPECT_EQ (layout.find (ModSource::None), nullptr);
    EXPECT_EQ (layout.panelIndex ("nothing"), -1);
    EXPECT_EQ (layout.titleOf ("no.such"), "");
    // An id without a title gives the same empty text as an unknown id, so callers can't tell the
    // two apart by the title.
    EXPECT_EQ (layout.titleOf ("vcf1.type"), "");
    EXPECT_EQ (layout.titleOf ("vcf1.cutoff"), "Cutoff");
}
} // namespace

namespace
{
TEST (PanelLayout, GermanTextsFromOndrelsTable)
{
    // JUCE takes ownership of the new table. The last argument keeps the lookup case-sensitive, so
    // a key must match the English text exactly.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        juce::String::fromUTF8 (OndrelTranslations::de_txt, OndrelTranslations::de_txtSize), false));
    const auto layout = nq::wave::ui::frontPanelLayout (1270, 516);
    // The global table is cleared before the checks, for two reasons: later tests see English
    // again, and German texts found below must have been translated while the layout was built,
    // not when they are read.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    EXPECT_EQ (layout.panels[0].title, "OSZ 1");
    EXPECT_EQ (layout.panels[static_cast<size_t> (layout.panelIndex ("power"))].title, "ENDSTUFE");
    EXPECT_EQ (layout.panels[static_cast<size_t> (layout.panelIndex ("sub"))].title, "SUB + RAUSCHEN");
    EXPECT_EQ (layout.labels[0].text, "TYP");
    EXPECT_EQ (layout.titleOf ("macro3.value"), "Makro 3");
    EXPECT_EQ (layout.titleOf ("osc1.pan"), "Panorama");
    EXPECT_EQ (layout.titleOf ("osc2.octave"), "Okt");
    // The bytes are the UTF-8 form of one umlaut, so the text has to go through fromUTF8. The
    // escape ends before the r because r is no hexadecimal digit.
    EXPECT_EQ (layout.sources[0].caption, juce::String::fromUTF8 ("ENV 1  Lautst\xc3\xa4rke"));
    EXPECT_EQ (layout.sources[1].caption, "ENV 2  Filter");
}

TEST (PanelLayout, ThePlayViewsModulationHintsHaveGermanTexts)
{
    // This table stays local and is asked directly, so the current language is untouched. A
    // missing entry returns the English key itself, which then differs from the expected German
    // and fails with the key as its message.
    const juce::LocalisedStrings german (
        juce::String::fromUTF8 (OndrelTranslations::de_txt, OndrelTranslations::de_txtSize), false);
    const std::pair<const char*, const char*> cases[] {
        { "No modulation yet. Drag a source by its handle onto a knob",
          "Noch keine Modulation. Eine Quelle am Griff auf einen Regler ziehen" },
        { "Drag a source by its handle onto a knob. Drag the mark under the knob "
          "to set the range, double-click removes it",
          "Eine Quelle am Griff auf einen Regler ziehen. Die Marke unter dem "
          "Regler ziehen stellt den Bereich ein, Doppelklick entfernt sie" },
        { "Remove modulation", "Modulation entfernen" },
    };
    for (const auto& [english, expected] : cases)
        EXPECT_EQ (german.translate (english), juce::String::fromUTF8 (expected)) << english;
}
} // namespace
