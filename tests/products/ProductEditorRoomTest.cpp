#include "LanguageFixture.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/editor/AmpSimEditor.h"
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/piano/ui/PianoEditor.h"
#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace productroom
{
/** A product, and what makes its editor size itself anew (as a change of view or of language
    does); nothing for an editor of one fixed size. */
struct Product
{
    const char* name;
    std::function<std::unique_ptr<nq::products::ProductProcessor>()> make;
    std::function<void (juce::AudioProcessorEditor&)> sizeAgain;
};

template <typename Editor>
void sizeAgainAs (juce::AudioProcessorEditor& editor)
{
    if (auto* own = dynamic_cast<Editor*> (&editor))
        own->updateSize();
    else
        ADD_FAILURE() << "not the product's own editor";
}

const Product products[] = {
    { "Brasko", [] { return std::unique_ptr<nq::products::ProductProcessor> (new nq::ampsim::AmpSimProcessor()); },
      sizeAgainAs<nq::ampsim::AmpSimEditor> },
    { "Ondrel", [] { return std::unique_ptr<nq::products::ProductProcessor> (new nq::wave::WaveProcessor()); }, {} },
    { "Kettavo", [] { return std::unique_ptr<nq::products::ProductProcessor> (new nq::drums::DrumsProcessor()); },
      sizeAgainAs<nq::drums::DrumsEditor> },
    { "Sostavo", [] { return std::unique_ptr<nq::products::ProductProcessor> (new nq::piano::PianoProcessor()); },
      sizeAgainAs<nq::piano::PianoEditor> },
};

bool showingUpTo (const juce::Component& c, const juce::Component& top)
{
    for (auto* p = &c; p != nullptr && p != &top; p = p->getParentComponent())
        if (!p->isVisible())
            return false;
    return true;
}

/** Whether all of the control can be brought into the editor's area: at each level it lies
    inside its parent, or inside a scrolling view's content that the view can show it whole in. */
bool reachable (const juce::Component& control, const juce::Component& editor)
{
    auto area = control.getLocalBounds();
    for (auto* node = &control; node != &editor;)
    {
        auto* parent = node->getParentComponent();
        if (parent == nullptr)
            return false;
        if (auto* view = dynamic_cast<const juce::Viewport*> (parent->getParentComponent());
            view != nullptr && view->getViewedComponent() == node)
        {
            // scrolled to, the part shows whole in the view's visible area
            if (!node->getLocalBounds().contains (area) || area.getWidth() > view->getMaximumVisibleWidth() ||
                area.getHeight() > view->getMaximumVisibleHeight())
                return false;
            node = view;
            area = { view->getMaximumVisibleWidth(), view->getMaximumVisibleHeight() };
            continue;
        }
        area += node->getPosition();
        if (!parent->getLocalBounds().contains (area))
            return false;
        node = parent;
    }
    return true;
}

/** The showing controls (buttons, sliders, choice boxes, text fields) that cannot be brought
    into view. */
juce::StringArray unreachableControls (juce::Component& editor)
{
    juce::StringArray unreachable;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (!showingUpTo (c, editor) || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        const bool control =
            dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::Slider*> (&c) != nullptr ||
            dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr;
        if (control)
        {
            if (!reachable (c, editor))
                unreachable.add (c.getName() + " " + c.getTitle() + " at " +
                                 editor.getLocalArea (&c, c.getLocalBounds()).toString());
            return;
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (editor);
    return unreachable;
}

class ProductEditorRoomTest : public nq::test::LanguageFixture
{
};

// 1366 x 768 below a 27-pixel panel, less a usual window frame's title bar and borders.
constexpr int laptopRoom = 768 - 27 - 44;

TEST_F (ProductEditorRoomTest, EachEditorKeepsToTheRoomItsHostGivesItWithEveryControlReachable)
{
    for (const auto& product : products)
    {
        SCOPED_TRACE (product.name);
        const auto processor = product.make();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (editor, nullptr);
        const auto natural = editor->getBounds();
        if (natural.getHeight() > laptopRoom)
        {
            ASSERT_TRUE (editor->isResizable()) << "a host may make it less tall";
            ASSERT_NE (editor->getConstrainer(), nullptr);
            EXPECT_LE (editor->getConstrainer()->getMinimumHeight(), laptopRoom);
        }

        // the host's window fitted to the work area gives the editor what is left (as the
        // framework's plug-in wrapper does), then the editor sizes itself again
        editor->setSize (natural.getWidth(), std::min (natural.getHeight(), laptopRoom));
        nq::test::deliverPendingMessages();
        if (product.sizeAgain)
            product.sizeAgain (*editor);
        nq::test::deliverPendingMessages();
        EXPECT_LE (editor->getHeight(), laptopRoom) << "it keeps to the room";
        EXPECT_GE (editor->getWidth(), natural.getWidth());
        const auto unreachable = unreachableControls (*editor);
        EXPECT_TRUE (unreachable.isEmpty()) << unreachable.joinIntoString (" | ");
        nq::test::saveSnapshot (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                                juce::String (product.name) + "-in-a-laptop-room");

        // a larger room again: it grows back as far as it wants
        editor->setSize (editor->getWidth(), natural.getHeight());
        nq::test::deliverPendingMessages();
        if (product.sizeAgain)
            product.sizeAgain (*editor);
        EXPECT_EQ (editor->getHeight(), natural.getHeight());
        editor.reset();
    }
}
} // namespace productroom
