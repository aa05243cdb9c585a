/*
 * Shows the studio in a 3D view, with camera buttons and microphone labels on top. A timer and the
 * grille button lead to refresh(), which reads the current state, compares it with the one the
 * scene was built from, and on a difference rebuilds the scene and hands it to the view. The
 * labels are not part of the 3D scene: each frame repaints the overlay, which projects the
 * microphone points of the last build to the screen and draws there.
 */
#include "nq/ampsim/ui3d/StudioPanel.h"

#include "nq/ampsim/cab/CabModule.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/ampsim/ui3d/ViewSettings.h"

namespace nq::ampsim::ui3d
{
// Tree, library and module are kept as references and must outlive the panel.
StudioPanel::StudioPanel (juce::AudioProcessorValueTreeState& tree, const plugins::ui::AssetLibrary& library,
                          CabModule& module)
    : parameters (tree), assets (library), cab (module)
{
    view.setQuality (ViewSettings::getQuality());
    view.onStatusChanged = [this]
    {
        if (onViewStateChanged)
            onViewStateChanged();
    };
    overlay = std::make_unique<Overlay> (*this);
    // The labels follow the camera, so they are redrawn after each frame. The overlay must exist
    // before this callback is set.
    view.onFrame = [this] { overlay->repaint(); };
    // Holds because paint() fills the whole area.
    setOpaque (true);
    addAndMakeVisible (view);
    // Added after the view so that it lies above it; the buttons follow later and lie above both.
    addAndMakeVisible (*overlay);

    const std::pair<juce::TextButton*, const char*> setUp[] = {
        { &roomButton, "Show the cab and the microphones in the room" },
        { &cabButton, "Move close to the cab" },
        { &mic1Button, "Look at microphone 1 and its distance to the grille cloth" },
        { &mic2Button, "Look at microphone 2 and its distance to the grille cloth" },
        { &aboveButton, "Look at the cab and the microphones from above" },
        { &grilleButton, "Take the grille cloth off to see the speakers (display only, the sound stays the same)" },
    };
    roomButton.setButtonText (juce::translate ("Room"));
    cabButton.setButtonText (juce::translate ("Cab"));
    mic1Button.setButtonText (juce::translate ("Mic {number}").replace ("{number}", "1"));
    mic2Button.setButtonText (juce::translate ("Mic {number}").replace ("{number}", "2"));
    aboveButton.setButtonText (juce::translate ("From above"));
    grilleButton.setButtonText (juce::translate ("Grille cloth"));
    for (const auto& [button, tip] : setUp)
    {
        button->setTooltip (juce::translate (tip));
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.45f));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::white.withAlpha (0.25f));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.85f));
        // Buffered, so the buttons do not repaint with every frame of the view under them.
        button->setBufferedToImage (true);
        addAndMakeVisible (*button);
    }
    const std::pair<juce::TextButton*, StudioScene::View> views[] = { { &roomButton, StudioScene::View::room },
                                                                      { &cabButton, StudioScene::View::cab },
                                                                      { &mic1Button, StudioScene::View::mic1 },
                                                                      { &mic2Button, StudioScene::View::mic2 },
                                                                      { &aboveButton, StudioScene::View::above } };
    // The view is copied into the lambda under a name of its own, because the loop variable is
    // gone by the time of a click and C++17 cannot capture a structured binding directly.
    for (const auto& [button, which] : views)
        button->onClick = [this, which = which] { showView (which, true); };
    grilleButton.setClickingTogglesState (true);
    grilleButton.setToggleState (true, juce::dontSendNotification);
    grilleButton.onClick = [this]
    {
        grilleVisible = grilleButton.getToggleState();
        grilleButton.setToggleState (grilleVisible, juce::dontSendNotification);
        refresh();
    };

    // Builds the first scene at once, so the buttons and labels have positions to work with before
    // the first timer tick.
    refresh();
    startTimerHz (12);
}

StudioPanel::~StudioPanel()
{
    // The overlay is declared after the view and so is destroyed before it. With the callbacks
    // cleared, a late frame cannot reach an overlay that is gone.
    stopTimer();
    view.onFrame = nullptr;
    view.onStatusChanged = nullptr;
}

void StudioPanel::refresh()
{
    auto state = readStudioState (parameters, cab, assets, -1);
    // The grille flag belongs to the panel, not to the parameters. It is set before the comparison
    // so that both the check and the build see it.
    state.grille = grilleVisible;
    // A reference into the scene, which build() overwrites. Everything that compares old and new
    // must be done before that call.
    const auto& old = scene.state;
    if (sceneBuilt && state.sameGeometry (old))
        return;
    // The camera returns to the home view for a new cabinet or a room switched on, off or changed
    // in length. Moving a microphone keeps the view the user has chosen.
    const bool resetCamera = !sceneBuilt || state.cabId != old.cabId || state.roomEnabled != old.roomEnabled ||
                             state.room.length != old.room.length;
    scene.build (state);
    view.setScene (scene.scene, true);
    if (resetCamera)
        view.setHomeFraming (scene.getFraming (StudioScene::View::room), scene.getCameraLimits(), true);
    sceneBuilt = true;
    overlay->repaint();
}

void StudioPanel::showView (StudioScene::View which, bool animate)
{
    // The framing is worked out from the last build at the moment of the call; the camera does not
    // follow a microphone that moves later.
    view.showFraming (scene.getFraming (which), animate);
}

void StudioPanel::setGrilleVisible (bool visible)
{
    grilleVisible = visible;
    grilleButton.setToggleState (visible, juce::dontSendNotification);
    refresh();
}

void StudioPanel::timerCallback()
{
    // A hidden panel does no work; the next tick after it is shown again catches up.
    if (isShowing())
        refresh();
}

void StudioPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void StudioPanel::resized()
{
    view.setBounds (getLocalBounds());
    overlay->setBounds (getLocalBounds());
    // The row is 22 high with 8 below it, and shrinks to nothing rather than going negative in a
    // very low panel.
    const int h = std::max (0, std::min (22, getHeight() - 16));
    const int top = getHeight() - 8 - h;
    const int right = getWidth() - 8;
    int x = 8;
    const auto place = [&] (juce::TextButton& button, int width)
    {
        // Each button takes what is left up to the right margin, so late ones shrink to zero
        // width. With enough room x ends at 8 + 4 * 70 + 88 = 376.
        const int w = std::max (0, std::min (width, right - x));
        button.setBounds (x, top, w, h);
        x += w;
        x += std::max (0, std::min (4, right - x));
    };
    place (roomButton, 66);
    place (cabButton, 66);
    place (mic1Button, 66);
    place (mic2Button, 66);
    place (aboveButton, 84);
    // The grille button ends 124 before the right margin and is up to 104 wide, giving way to the
    // row on its left. A width of 800 gives 564 to 668; a width of 560 gives 376 to 428, only 52
    // wide.
    const int grilleRight = std::max (8, right - 124);
    const int grilleLeft = std::max (std::min (x, grilleRight), grilleRight - 104);
    grilleButton.setBounds (grilleLeft, top, grilleRight - grilleLeft, h);
}

juce::String StudioPanel::labelText (int mic) const
{
    auto text = juce::translate ("Mic {number}").replace ("{number}", juce::String (mic + 1)) + "  ";
    const auto userFile = cab.getUserImpulseResponseName (mic);
    // With an impulse response of the user's own, its name replaces distance and angle.
    if (userFile.isNotEmpty())
        return text + userFile;
    const auto& id = cab.getInfo().id;
    for (const char* suffix : { "Distance", "Angle" })
        if (auto* parameter = parameters.getParameter (micParameter (id, mic, suffix)))
        {
            const auto value = parameter->getCurrentValueAsText();
            const auto unit = parameter->getLabel();
            text << value;
            // The unit is added only when the value's text lacks it. "5" with "cm" becomes "5 cm",
            // "30" with the degree sign becomes "30°" without a space.
            if (unit.isNotEmpty() && !value.endsWith (unit))
                text << (unit == juce::String (juce::CharPointer_UTF8 ("\xc2\xb0")) ? unit : " " + unit);
            text << "   ";
        }
    return text;
}

void StudioPanel::paintLabels (juce::Graphics& g)
{
    if (!view.isReady())
        return;
    const juce::Font font (plugins::ui::FontOptions (12.0f, juce::Font::bold));
    g.setFont (font);
    for (int k = 0; k < 2; ++k)
    {
        juce::Point<float> capsule, aim;
        // Both ends of the line must project to the screen; otherwise this microphone gets no mark
        // and no label, while the other is still drawn.
        if (!view.project (scene.micPositions[static_cast<size_t> (k)], capsule) ||
            !view.project (scene.micAims[static_cast<size_t> (k)], aim))
            continue;
        const auto colour = juce::Colour (k == 0 ? StudioScene::mic1Colour : StudioScene::mic2Colour);
        g.setColour (colour.withAlpha (0.9f));
        g.drawLine ({ aim, capsule }, 1.5f);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (aim));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (capsule));

        const auto text = labelText (k);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // The cap of the panel width minus 8 matches the margin of 4 on each side used below, so
        // the box can always be moved fully inside.
        const int width =
            std::min (juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth()) + 14, getWidth() - 8);
        const int height = std::min (20, getHeight() - 8);
        if (width <= 0 || height <= 0)
            continue;
        // Label 1 is centred 24 above its capsule and label 2 the same distance below, which keeps
        // them apart when the capsules are close. For a capsule at y = 200 the boxes start at 166
        // and 214.
        const int top = juce::roundToInt (capsule.y) + (k == 0 ? -24 : 24) - 10;
        juce::Rectangle<int> box (juce::roundToInt (capsule.x) - width / 2, top, width, height);
        box = box.constrainedWithin (getLocalBounds().reduced (4));
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (colour.brighter (0.3f));
        g.drawText (text, box, juce::Justification::centred, true);
    }
}
} // namespace nq::ampsim::ui3d
