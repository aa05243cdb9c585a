#include "LanguageFixture.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/piano/ui/PianoEditor.h"
#include "nq/plugins/ui/CaptionTip.h"
#include "nq/plugins/ui/TextPainter.h"
#include "nq/test/Snapshots.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/WaveEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace productlabels
{
/** A page of a window that no tab leads to, and how to show it. */
struct Page
{
    const char* name;
    std::function<void (juce::AudioProcessorEditor&)> show;
};

template <typename Editor>
std::function<void (juce::AudioProcessorEditor&)> on (std::function<void (Editor&)> show)
{
    return [show] (juce::AudioProcessorEditor& editor)
    {
        auto* own = dynamic_cast<Editor*> (&editor);
        ASSERT_NE (own, nullptr);
        show (*own);
    };
}

struct Maker
{
    const char* name;
    std::function<std::unique_ptr<nq::products::ProductProcessor>()> make;
    std::vector<Page> pages;
};

const Maker makers[] = {
    { "Brasko",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::ampsim::AmpSimProcessor>()); },
      { { "Row", on<nq::ampsim::AmpSimEditor> (
                     [] (auto& e)
                     {
                         e.setRoomShown (false);
                         e.setRoutingShown (false);
                     }) },
        { "Nodes", on<nq::ampsim::AmpSimEditor> (
                       [] (auto& e)
                       {
                           e.setRoomShown (false);
                           e.setRoutingShown (true);
                       }) } } },
    { "Ondrel",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::wave::WaveProcessor>()); },
      { { "Library", on<nq::wave::WaveEditor> ([] (auto& e) { e.showBrowser (true); }) } } },
    { "Kettavo",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::drums::DrumsProcessor>()); },
      { { "Drawn kit", on<nq::drums::DrumsEditor> (
                           [] (auto& e)
                           {
                               e.setShow3D (false, false);
                               e.showPage (nq::drums::DrumsEditor::Page::kitPage);
                           }) },
        { "Drawn room",
          on<nq::drums::DrumsEditor> ([] (auto& e) { e.showPage (nq::drums::DrumsEditor::Page::roomPage); }) } } },
    { "Sostavo",
      [] { return std::unique_ptr<nq::products::ProductProcessor> (std::make_unique<nq::piano::PianoProcessor>()); },
      { { "Studio", on<nq::piano::PianoEditor> ([] (auto& e) { e.setStudioShown (true, false); }) } } },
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

/** Whether a label's box is so much lower than its font that the letters are cut off at the top and
    bottom (a value box squeezed into a collapsed fader). */
bool cutInHeight (juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    return (float)area.getHeight() < 0.75f * label.getLookAndFeel().getLabelFont (label).getHeight();
}

/** A text on screen, in the window's coordinates: a label's, or one a component paints itself. */
struct ShownText
{
    juce::String text;
    juce::Rectangle<int> area;
    juce::Component* owner = nullptr;
    bool cut = false;
};

/** Every shown text of the window: the labels with a text, and the texts of each component that says
    where it paints them. */
std::vector<ShownText> shownTexts (juce::Component& window)
{
    std::vector<ShownText> texts;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (!visibleUpTo (c, window) || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().trim().isNotEmpty())
            texts.push_back ({ label->getText(), window.getLocalArea (label, label->getLocalBounds()), label,
                               nq::plugins::ui::isShortened (*label) || cutInHeight (*label) });
        if (auto* painter = dynamic_cast<nq::plugins::ui::TextPainter*> (&c))
            for (const auto& drawn : painter->getDrawnTexts())
                if (drawn.text.trim().isNotEmpty())
                {
                    const auto area = drawn.area.getIntersection (c.getLocalBounds().toFloat());
                    const bool cut = drawn.font.getStringWidthFloat (drawn.text) > area.getWidth() + 0.5f ||
                                     area.getHeight() < 0.75f * drawn.font.getHeight();
                    texts.push_back ({ drawn.text, window.getLocalArea (&c, area.toNearestInt()), &c, cut });
                }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (window);
    return texts;
}

/** The texts the window shows cut, with no tooltip that shows them whole (a choice box shows its
    text in a label of its own, so choices are covered too). */
juce::StringArray cutTexts (juce::Component& window)
{
    juce::StringArray cut;
    for (const auto& shown : shownTexts (window))
        if (shown.cut && !inATooltip (*shown.owner, shown.text))
            cut.add (shown.text);
    return cut;
}

/** The pairs of shown texts that lie over each other, such as the value boxes of two strips squeezed
    into one place or a heading a component paints under a label. */
juce::StringArray overlappingTexts (juce::Component& window)
{
    const auto shown = shownTexts (window);
    juce::StringArray overlaps;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (const auto both = shown[i].area.getIntersection (shown[j].area);
                both.getWidth() > 1 && both.getHeight() > 1)
                overlaps.add (shown[i].text + " / " + shown[j].text);
    return overlaps;
}

/** The first shown button of a radio group (a page tab, a piece's button) not in the list. */
juce::Button* tabNotIn (juce::Component& window, const std::vector<juce::Component::SafePointer<juce::Button>>& done)
{
    juce::Button* found = nullptr;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (found != nullptr || !visibleUpTo (c, window))
            return;
        if (auto* button = dynamic_cast<juce::Button*> (&c);
            button != nullptr && button->getRadioGroupId() != 0 &&
            std::none_of (done.begin(), done.end(), [button] (auto& d) { return d.getComponent() == button; }))
        {
            found = button;
            return;
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (window);
    return found;
}

/** Checks the window as it opens, then after pressing each of its tabs (radio-group buttons) once,
    as a user would (a tab its own page hides is reached again through the tabs pressed before), then
    on each of the pages no tab leads to. */
void forEachView (juce::AudioProcessorEditor& window, const std::vector<Page>& pages,
                  const std::function<void (const juce::String& view)>& check)
{
    check ("first");
    std::vector<juce::Component::SafePointer<juce::Button>> pressed;
    const auto press = [] (juce::Button& tab) { tab.setToggleState (true, juce::sendNotificationSync); };
    for (;;)
    {
        auto* next = tabNotIn (window, pressed);
        for (size_t i = 0; next == nullptr && i < pressed.size(); ++i)
            if (auto* back = pressed[i].getComponent(); back != nullptr && visibleUpTo (*back, window))
            {
                press (*back);
                next = tabNotIn (window, pressed);
            }
        if (next == nullptr)
            break;
        pressed.emplace_back (next);
        press (*next);
        check (next->getButtonText().isNotEmpty() ? next->getButtonText() : juce::String (pressed.size()));
    }
    for (const auto& page : pages)
    {
        page.show (window);
        check (page.name);
    }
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

/** On a 1920 x 1080 screen and on one of 1366 x 768 (less a panel), on every page of each product's
    window, every label and choice and every text a view paints shows its whole text, or the whole text
    in its tooltip, and no two lie over each other. */
TEST_F (ProductLabelsTest, EveryLabelFitsOrShowsWholeInItsTooltipAndNoneOverlapsAtBothScreenSizes)
{
    for (const auto& maker : makers)
    {
        const auto processor = maker.make();
        for (const auto& screen : { juce::Rectangle<int> (1920, 1080), juce::Rectangle<int> (1366, 768) })
        {
            // Kettavo keeps its last view: each size starts from the 3D studio, as on a first start.
            nq::drums::DrumsEditor::viewSettingsFile().deleteFile();
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
            ASSERT_NE (editor, nullptr) << maker.name;
            // A page can size the window anew for what it shows; the screen still bounds it.
            const auto fitToScreen = [&]
            {
                editor->setSize (std::min (editor->getWidth(), screen.getWidth()),
                                 std::min (editor->getHeight(), screen.getHeight() - 60));
            };
            const auto where = juce::String (maker.name) + "-" + juce::String (screen.getWidth()) + "x" +
                               juce::String (screen.getHeight());
            forEachView (*editor, maker.pages,
                         [&] (const juce::String& view)
                         {
                             fitToScreen();
                             const auto place = where + "-" + view;
                             const auto picture = snapshotOf (*editor, place);
                             const auto blank = blankLabels (*editor, picture);
                             EXPECT_TRUE (blank.isEmpty())
                                 << place << ": labels drawn blank: " << blank.joinIntoString (" | ");
                             const auto overlaps = overlappingTexts (*editor);
                             EXPECT_TRUE (overlaps.isEmpty())
                                 << place << ", over each other: " << overlaps.joinIntoString (" | ");
                             const auto cut = cutTexts (*editor);
                             EXPECT_TRUE (cut.isEmpty()) << place << ": " << cut.joinIntoString (" | ");
                         });
        }
    }
}
/** A view that paints the texts it is given. */
class PaintedTexts
    : public juce::Component
    , public nq::plugins::ui::TextPainter
{
public:
    std::vector<nq::plugins::ui::DrawnText> texts;
    std::vector<nq::plugins::ui::DrawnText> getDrawnTexts() const override { return texts; }
};

/** The sweep finds a painted text lying over a label or over another painted text, a painted text
    wider than its place and a label lower than its letters, and nothing in a tidy window. */
TEST_F (ProductLabelsTest, TheSweepSeesPaintedTextsAndLabelsCutInHeight)
{
    struct Case
    {
        const char* what;
        std::vector<nq::plugins::ui::DrawnText> painted;
        juce::Rectangle<int> label;
        bool cut, overlap;
    };
    const juce::Font font (12.0f);
    const Case cases[] = {
        { "side by side", { { "Heading", { 0, 0, 100, 20 }, font } }, { 200, 0, 100, 20 }, false, false },
        { "painted over a label", { { "Heading", { 0, 0, 100, 20 }, font } }, { 50, 0, 100, 20 }, false, true },
        { "painted over painted",
          { { "One", { 0, 40, 100, 20 }, font }, { "Two", { 50, 40, 100, 20 }, font } },
          { 200, 0, 100, 20 },
          false,
          true },
        { "painted text too wide",
          { { "A heading far too long for its place", { 0, 0, 40, 20 }, font } },
          { 200, 0, 100, 20 },
          true,
          false },
        { "label lower than its letters", {}, { 200, 100, 100, 4 }, true, false },
    };
    for (const auto& c : cases)
    {
        juce::Component window;
        window.setSize (400, 200);
        PaintedTexts painter;
        painter.texts = c.painted;
        painter.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (painter);
        juce::Label label ({}, "Label");
        label.setBounds (c.label);
        window.addAndMakeVisible (label);
        EXPECT_EQ (!cutTexts (window).isEmpty(), c.cut) << c.what;
        EXPECT_EQ (!overlappingTexts (window).isEmpty(), c.overlap) << c.what;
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
