#include "LanguageFixture.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/ui/CaptionTip.h"
#include "nq/test/Snapshots.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace productlabels
{
struct Maker
{
    const char* name;
    std::function<std::unique_ptr<nq::products::ProductProcessor>()> make;
};

const Maker makers[] = {
    { "Brasko", []
      { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::ampsim::AmpSimProcessor>()); } },
    { "Ondrel",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::wave::WaveProcessor>()); } },
    { "Kettavo",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::drums::DrumsProcessor>()); } },
    { "Sostavo",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::piano::PianoProcessor>()); } },
};

bool visibleUpTo (const juce::Component& c, const juce::Component& top)
{
    for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
        if (!p->isVisible())
            return false;
    return true;
}

/** Whether the text can be read whole in a tooltip of the component or of one that holds it. */
bool inATooltip (juce::Component& c, const juce::String& text)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (auto* tip = dynamic_cast<juce::TooltipClient*> (p); tip != nullptr && tip->getTooltip().contains (text))
            return true;
    return false;
}

/** The texts the window shows cut, with no tooltip that shows them whole (a choice box shows its
    text in a label of its own, so choices are covered too). */
juce::StringArray cutTexts (juce::Component& window)
{
    juce::StringArray cut;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (visibleUpTo (c, window) && c.getWidth() > 0 && c.getHeight() > 0)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c);
                label != nullptr && nq::plugins::ui::isShortened (*label) && !inATooltip (*label, label->getText()))
                cut.add (label->getText());
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (window);
    return cut;
}

/** The pairs of shown labels with a text that lie over each other, such as the value boxes of two
    strips squeezed into one place. */
juce::StringArray overlappingLabels (juce::Component& window)
{
    std::vector<juce::Label*> shown;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (!visibleUpTo (c, window) || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().trim().isNotEmpty())
            shown.push_back (label);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (window);
    juce::StringArray overlaps;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
        {
            const auto a = window.getLocalArea (shown[i], shown[i]->getLocalBounds());
            const auto b = window.getLocalArea (shown[j], shown[j]->getLocalBounds());
            if (const auto both = a.getIntersection (b); both.getWidth() > 1 && both.getHeight() > 1)
                overlaps.add (shown[i]->getText() + " / " + shown[j]->getText());
        }
    return overlaps;
}

/** The shown labels with a text whose place in the window's picture is all one colour: drawn blank. */
juce::StringArray blankLabels (juce::Component& window, const juce::Image& picture)
{
    juce::StringArray blank;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (visibleUpTo (c, window) && c.getWidth() > 0 && c.getHeight() > 0)
        {
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().trim().isNotEmpty())
            {
                const auto area =
                    window.getLocalArea (label, label->getLocalBounds()).getIntersection (picture.getBounds());
                if (!area.isEmpty() && nq::test::inkShare (picture, area) == 0.0)
                    blank.add (label->getText());
            }
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (window);
    return blank;
}

/** Keeps the window's picture as "snapshots/<name>.png" beside the test program, for a person to look at,
    and returns it. */
juce::Image snapshotOf (juce::Component& window, const juce::String& name)
{
    const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (nq::test::saveSnapshot (picture, name)) << name;
    return picture;
}

class ProductLabelsTest : public nq::test::LanguageFixture
{
};

/** On a 1920 x 1080 screen and on one of 1366 x 768 (less a panel), every label and choice of each
    product's window shows its whole text, or the whole text in its tooltip, and no two lie over each other. */
TEST_F (ProductLabelsTest, EveryLabelFitsOrShowsWholeInItsTooltipAndNoneOverlapsAtBothScreenSizes)
{
    for (const auto& maker : makers)
    {
        const auto processor = maker.make();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (editor, nullptr) << maker.name;
        const auto natural = editor->getBounds();
        for (const auto& screen : { juce::Rectangle<int> (1920, 1080), juce::Rectangle<int> (1366, 768) })
        {
            editor->setSize (std::min (natural.getWidth(), screen.getWidth()),
                             std::min (natural.getHeight(), screen.getHeight() - 60));
            const auto cut = cutTexts (*editor);
            const auto picture =
                snapshotOf (*editor, juce::String (maker.name) + "-" + juce::String (screen.getWidth()) + "x" +
                                         juce::String (screen.getHeight()));
            EXPECT_TRUE (blankLabels (*editor, picture).isEmpty())
                << maker.name << ": labels drawn blank: " << blankLabels (*editor, picture).joinIntoString (" | ");
            const auto overlaps = overlappingLabels (*editor);
            EXPECT_TRUE (overlaps.isEmpty()) << maker.name << " at " << screen.getWidth() << "x" << screen.getHeight()
                                             << ", over each other: " << overlaps.joinIntoString (" | ");
            EXPECT_TRUE (cut.isEmpty()) << maker.name << " at " << screen.getWidth() << "x" << screen.getHeight()
                                        << ": " << cut.joinIntoString (" | ");
        }
        editor.reset();
    }
}
/** On a 1920 x 1080 screen the piano's window has the room for every caption without an ellipsis,
    with no tooltip needed to read one. */
TEST_F (ProductLabelsTest, ThePianosCaptionsAreWholeAtFullSize)
{
    nq::piano::PianoProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    editor->setSize (editor->getWidth(), std::min (editor->getHeight(), 1080 - 60));
    juce::StringArray shortened;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (!visibleUpTo (c, *editor) || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        // squeezed as far as the label allows and still wider than its place: drawn with an ellipsis
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().isNotEmpty())
        {
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            const auto scale = label->getMinimumHorizontalScale() > 0.0f
                                   ? label->getMinimumHorizontalScale()
                                   : juce::Font::getDefaultMinimumHorizontalScaleFactor();
            if (font.getStringWidthFloat (label->getText()) * scale > (float)area.getWidth() + 0.5f)
                shortened.add (label->getText());
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (*editor);
    EXPECT_TRUE (shortened.isEmpty()) << shortened.joinIntoString (" | ");
}
} // namespace productlabels
