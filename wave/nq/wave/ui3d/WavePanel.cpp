/*
 * Joins the scene, which owns the content, to the view, which draws it and supplies rays for mouse
 * points. Changes travel from the scene to the view through `onChanged`; camera moves go the other
 * way round, from a button or a chosen panel through `showView` or `showPanel`, which set the
 * selection first and then the framing. A 30 Hz timer polls the scene while the panel is on
 * screen. The callbacks capture `this` and the view holds a pointer to the scene, so the
 * destructor undoes these links in a set order.
 */
#include "nq/wave/ui3d/WavePanel.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/wave/ui3d/ViewSettings.h"

namespace nq::wave::ui3d
{
WavePanel::WavePanel (WaveProcessor& processor, ui::PlayView& playView) : scene (processor, playView)
{
    viewButtons[0].setButtonText (juce::translate ("Whole device"));
    viewButtons[1].setButtonText (juce::translate ("From above"));
    viewButtons[2].setButtonText (juce::translate ("Keyboard"));

    // Pick ranges are joined before the view gets the scene as its interaction, so ids mean the
    // same to both from the first pick.
    view.setQuality (ViewSettings::getQuality());
    scene.usePickRanges (view.getPickRanges());
    view.setInteraction (&scene);
    view.setScene (scene.getScene(), true);
    view.setHomeFraming (scene.getFraming (WaveScene::View::wholeDevice), scene.getCameraLimits(), true);

    scene.onChanged = [this] (bool geometryChanged) { view.setScene (scene.getScene(), geometryChanged); };
    scene.rayForPoint = [this] (juce::Point<float> point) { return view.rayAt (point); };
    scene.onPanelChosen = [this] (int index)
    {
        scene.selectPanel (index);
        view.showFraming (scene.getPanelFraming (index), true);
    };
    // `onStateChanged` is looked up at each call, so the owner may set it after construction.
    view.onStatusChanged = [this]
    {
        if (onStateChanged)
            onStateChanged();
    };

    startTimerHz (30);
    // Clicks land on the view, which covers the whole panel; listening to it is what brings them
    // to `mouseUp`.
    view.addMouseListener (this, false);
    setOpaque (true);
    // Added before the buttons, so they lie in front of it.
    addAndMakeVisible (view);

    const char* viewTips[] = { "Show the whole device (also: double-click the background)",
                               "Look straight down at the panel", "Look across the keys" };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = viewButtons[static_cast<size_t> (i)];
        setUpButton (button, juce::translate (viewTips[i]));
        button.onClick = [this, i] { showView (static_cast<WaveScene::View> (i), true); };
    }
    const auto& panels = scene.getLayout().panels;
    for (size_t i = 0; i < panels.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (panels[i].title);
        setUpButton (*button, juce::translate ("Move close to this section (also: double-click it in the picture)"));
        // The index is captured by value, since the loop variable is gone by the time of a click.
        button->onClick = [this, index = static_cast<int> (i)] { showPanel (index, true); };
        panelButtons.push_back (std::move (button));
    }
}

WavePanel::~WavePanel()
{
    // The view must not reach the scene while the two go.
    stopTimer();
    view.removeMouseListener (this);
    view.setInteraction (nullptr);
    panelButtons.clear();
}

void WavePanel::setUpButton (juce::TextButton& button, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.45f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.85f));
    // Buffered, so the buttons do not repaint with every frame of the view under them.
    button.setBufferedToImage (true);
    addAndMakeVisible (button);
}

void WavePanel::showView (WaveScene::View which, bool animate)
{
    // -1 clears the selection, because these framings belong to no single section.
    scene.selectPanel (-1);
    view.showFraming (scene.getFraming (which), animate);
}

void WavePanel::showPanel (int index, bool animate)
{
    scene.selectPanel (index);
    view.showFraming (scene.getPanelFraming (index), animate);
}

// Selects without moving the camera, unlike `showPanel`.
void WavePanel::clickAt (const Ray& ray) { scene.selectPanel (scene.panelAt (ray)); }

void WavePanel::refresh() { scene.refresh(); }

void WavePanel::resized()
{
    view.setBounds (getLocalBounds());
    auto row = getLocalBounds().reduced (6);
    // The row is at most 20 pixels high inside a 6 pixel margin, and lower if the panel is.
    row = row.removeFromBottom (std::min (20, row.getHeight()));
    const juce::Font font (plugins::ui::FontOptions (12.0f));
    // Each button is as wide as its text plus padding: a 60 pixel text with padding 22 gives 82.
    // Widths and gaps are capped by what is left of the row, so in a narrow window the last
    // buttons shrink to nothing instead of running past the edge.
    const auto place = [&row, &font] (juce::TextButton& button, int padding, int gap)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, button.getButtonText(), 0.0f, 0.0f);
        const auto measured = juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());
        button.setBounds (row.removeFromLeft (std::min (measured + padding, row.getWidth())));
        row.removeFromLeft (std::min (gap, row.getWidth()));
    };
    for (auto& button : viewButtons)
        place (button, 22, 3);
    row.removeFromLeft (std::min (10, row.getWidth()));
    for (auto& button : panelButtons)
        place (*button, 18, 3);
}

void WavePanel::timerCallback()
{
    // The timer keeps running while hidden but does no work; the scene compares against stored
    // state, so the first tick after showing catches up.
    if (isShowing())
        scene.refresh();
}

void WavePanel::mouseUp (const juce::MouseEvent& event)
{
    // The panel's own mouse events arrive here too, and `position` is relative to the event's
    // component, so only those of the view may be turned into a ray. A drag is not a click.
    if (event.eventComponent == &view && !event.mouseWasDraggedSinceMouseDown() && event.mods.isLeftButtonDown())
        clickAt (view.rayAt (event.position));
}
} // namespace nq::wave::ui3d
