/*
 * Shows the piano as a 3D scene with buttons, a parameter dock and a painted overlay on top, and
 * keeps the picture in step with the processor. A 30 Hz timer drives refresh, which rebuilds the
 * scene when its state changes, turns the engine's activity into display levels and hands both to
 * the scene view. Buttons write parameters as host gestures or change camera and selection; the
 * lid in the picture then follows its parameter through refresh. The constructor runs one forced
 * refresh before the timer starts, because later steps rely on the board data and framing it sets
 * up.
 */
#include "nq/piano/ui/GrandPanel.h"

#include "nq/piano/board/BoardFile.h"
#include "nq/piano/ui/GrandIcons.h"
#include "nq/piano/PianoProcessor.h"
#include "nq/plugins/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
namespace icons = ui::grandicons;

namespace
{
struct ViewButton
{
    GrandScene::View view;
    const char* text;
    const char* tooltip;
    juce::Path (*icon)();
};

// The constructor pairs entry i with viewButtons[i], so this order is also the order on screen,
// and there must be an entry for each button.
const ViewButton viewTable[] {
    { GrandScene::View::Overview, "Overview",
      "Show the whole instrument in the room (double-click on the floor does the same)", icons::overview },
    { GrandScene::View::Keyboard, "Keyboard", "Look at the keyboard from the player's seat: click keys to play",
      icons::keyboard },
    { GrandScene::View::Inside, "Inside",
      "Look at strings, frame and soundboard and at what is vibrating right now (opens the lid)", icons::inside },
    { GrandScene::View::Above, "From above", "Look at the instrument from above", icons::fromAbove },
    { GrandScene::View::Microphone, "Microphone",
      "Look at the microphone pair: drag it to move it, the wheel sets the stereo width", icons::microphone },
};

/** 0 for nothing, else the level on a logarithmic scale of `span` decibels above the floor. */
float level (float x, float reference, float decibels, float span) noexcept
{
    // With reference 30, factor 20 and span 50, x = 30 gives 1, x = 3 gives (-20 + 50) / 50 = 0.6,
    // and anything below about 0.095 gives 0. Factor 20 suits amplitudes, 10 energies. The test
    // for x > 0 also keeps not-a-number out of the logarithm.
    return x > 0.0f ? std::clamp ((decibels * std::log10 (x / reference) + span) / span, 0.0f, 1.0f) : 0.0f;
}

/** Rises at once to a higher target, otherwise falls 0.045 per tick but not below it. */
void fallToward (float& value, float target) noexcept
{
    // A full level fades in about 22 ticks, roughly three quarters of a second at 30 Hz.
    value = target >= value ? target : std::max (value - 0.045f, target);
}
} // namespace

// Gives an empty path for Group::None, which has no button of its own look.
juce::Path iconOf (Group group)
{
    switch (group)
    {
        case Group::Body: return icons::instrument();
        case Group::Hammer: return icons::hammer();
        case Group::Strings: return icons::strings();
        case Group::Action: return icons::action();
        case Group::Microphone: return icons::microphone();
        case Group::Room: return icons::room();
        default: return {};
    }
}

juce::String GrandPanel::titleOf (Group group)
{
    switch (group)
    {
        case Group::Body: return juce::translate ("Body and soundboard");
        case Group::Hammer: return juce::translate ("Hammer");
        case Group::Strings: return juce::translate ("Strings");
        case Group::Action: return juce::translate ("Lid, action and touch");
        case Group::Microphone: return juce::translate ("Microphone");
        case Group::Room: return juce::translate ("Room");
        default: return {};
    }
}

// These are parameter ids, not display texts, so they must match the processor's parameter state
// and are not translated.
std::vector<juce::String> GrandPanel::parametersOf (Group group)
{
    switch (group)
    {
        case Group::Body: return { "model", "warmth", "soundboard" };
        case Group::Hammer: return { "hardness", "hammerWidth", "velocityCurve" };
        case Group::Strings: return { "unison", "inharmonicity", "sustain", "trebleDamping" };
        case Group::Action: return { "lid", "actionNoise", "bassLevel", "trebleLevel", "dynamics" };
        case Group::Microphone: return { "micPosition", "micDistance", "width" };
        case Group::Room: return { "roomSize", "roomAmount" };
        default: return {};
    }
}

// The parameter pointers are looked up once and kept. readState and setLid use them without a null
// check, so all four ids must exist in the processor.
GrandPanel::GrandPanel (PianoProcessor& p)
    : processor (p), micPositionParameter (p.getParameterState().getParameter ("micPosition")),
      micDistanceParameter (p.getParameterState().getParameter ("micDistance")),
      widthParameter (p.getParameterState().getParameter ("width")),
      lidParameter (p.getParameterState().getParameter ("lid"))
{
    liveMotion.lid = 1.0f;
    setOpaque (true);
    sceneView.setQuality (plugins::ui3d::Quality::medium);
    addPickRanges (sceneView.getPickRanges());
    sceneView.setInteraction (this);
    sceneView.onStatusChanged = [this]
    {
        // The overlay paints a spinner, a legend or nothing depending on the view's status, so a
        // change of status needs a repaint.
        if (onViewStatusChanged)
            onViewStatusChanged();
        overlay->repaint();
    };
    addAndMakeVisible (sceneView);
    overlay = std::make_unique<Overlay> (*this);
    // The overlay covers the whole scene view; clicks have to pass through it to reach the keys
    // and parts beneath.
    overlay->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*overlay);

    for (std::size_t i = 0; i < viewButtons.size(); ++i)
    {
        const auto& entry = viewTable[i];
        auto& button = viewButtons[i];
        styleButton (button, juce::translate (entry.text), entry.icon(), juce::translate (entry.tooltip));
        const auto view = entry.view;
        button.onClick = [this, view]
        {
            // The inside is seen through the open lid, so a closed or half open one (0 or 1) is
            // opened fully first. This changes the parameter, and with it the sound.
            if (view == GrandScene::View::Inside && lidState() < 2)
                setLid (2);
            showView (view, true);
            if (view == GrandScene::View::Microphone)
                selectGroup (Group::Microphone);
        };
        // Has to follow styleButton, which sets the same colour id to the darker default.
        button.setColour (juce::TextButton::buttonColourId, plugins::ui::theme::accent.withAlpha (0.28f));
    }

    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        const auto group = groups[i];
        styleButton (groupButtons[i], titleOf (group), iconOf (group),
                     juce::translate (
                         "Show these controls in the picture (a click on the part of the instrument does the same)"));
        // The selection is compared at the time of the click, so pressing the button of the open
        // group closes its dock.
        groupButtons[i].onClick = [this, group] { selectGroup (selectedGroup == group ? Group::None : group); };
    }

    styleButton (lidButton, {}, {},
                 juce::translate ("Lid: click to switch between closed, half open and open. It changes "
                                  "the sound; open also shows strings, frame and soundboard and what is "
                                  "vibrating right now."));
    // Steps 0, 1, 2 and back to 0.
    lidButton.onClick = [this] { setLid ((lidState() + 1) % 3); };

    refresh (true);
    updateButtons();
    startTimerHz (30);
}

GrandPanel::~GrandPanel()
{
    // The timer goes first so that no refresh runs during the teardown, and a key still held by
    // the mouse is released so that its note does not stay down.
    stopTimer();
    if (playingKey >= 0)
        releaseKey();
    // The panel goes with every rebuild of the editor, possibly in the middle of a drag.
    if (micGestureActive)
    {
        // A drag moves both microphone parameters, so both gestures are closed; a host would
        // otherwise take the controls as still being held.
        micPositionParameter->endChangeGesture();
        micDistanceParameter->endChangeGesture();
        micGestureActive = false;
    }
    // The scene view is a member and outlives this body, so it must let go of the panel and of the
    // callback that uses the overlay.
    sceneView.setInteraction (nullptr);
    sceneView.onStatusChanged = nullptr;
}

void GrandPanel::styleButton (plugins::ui::IconTextButton& button, const juce::String& text, const juce::Path& icon,
                              const juce::String& tooltip)
{
    button.setButtonText (text);
    button.setIcon (icon);
    button.setTooltip (tooltip);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.45f));
    button.setColour (juce::TextButton::buttonOnColourId, grandColour.withAlpha (0.55f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.85f));
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    // The picture behind is refreshed up to 30 times a second; the cached image spares redrawing
    // text and icon unless the button itself changes.
    button.setBufferedToImage (true);
    addAndMakeVisible (button);
}

// Also called directly by updateButtons and selectGroup, when the lid button's text or the dock
// changes without a change of size. The clamps keep sizes from going negative in a very small
// panel.
void GrandPanel::resized()
{
    const auto bounds = getLocalBounds();
    sceneView.setBounds (bounds);
    overlay->setBounds (bounds);
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const int row = std::max (0, w - 16);
    const int buttonHeight = std::min (24, std::max (0, h - 12));

    // The lid button takes its width first, at the right end, and the view buttons share the rest:
    // in a panel 800 wide with a lid button of 100, they get 684 and stop at x = 692.
    const int lidWidth = std::min (lidButton.getIdealWidth (24), row);
    lidButton.setBounds (x + 8 + row - lidWidth, y + 6, lidWidth, buttonHeight);

    // Lays buttons from left to right and uses up the room as it goes. When it runs out, a button
    // is cut to what is left and those after it get width 0 instead of overlapping.
    const auto lay = [&] (auto& buttons, int room, int top)
    {
        int left = x + 8;
        for (auto& button : buttons)
        {
            const int width = std::min (button.getIdealWidth (24), room);
            button.setBounds (left, top, width, buttonHeight);
            left += width;
            room -= width;
            const int gap = std::min (4, room);
            left += gap;
            room -= gap;
        }
    };
    lay (viewButtons, row - lidWidth, y + 6);
    lay (groupButtons, row, y + 6 + std::max (0, h - 12) - buttonHeight);

    // The dock keeps 8 pixels from the right edge (294 - 286) and leaves 38 free above and below
    // for the two button rows. Five rows want 25 * 5 + 40 = 165 pixels, less if the panel is lower
    // than 241.
    if (dock != nullptr)
        dock->setBounds (x + w - 294, y + 38, 286, std::max (0, std::min (25 * dock->getNumRows() + 40, h - 76)));
}

// The microphone, width and room values are normalised, 0 to 1. They serve as they are for the
// comparison in refresh; a missing roomSize leaves the default of GrandState.
GrandState GrandPanel::readState() const
{
    GrandState s;
    s.model = processor.getEffectiveModel();
    s.micPosition = micPositionParameter->getValue();
    s.micDistance = micDistanceParameter->getValue();
    s.width = widthParameter->getValue();
    if (auto* room = processor.getParameterState().getParameter ("roomSize"))
        s.roomSize = room->getValue();
    s.lettering = "SOSTAVO";
    return s;
}

// Forcing does not rebuild the scene by itself: it puts the lid at its target without animation
// and sends the motion on even if nothing moves.
void GrandPanel::refresh (bool force)
{
    const auto next = readState();
    const auto& last = grandScene.getState();
    bool rebuilt = false;
    // Another model needs new board data, key norms and a new home framing. The other changes
    // below rebuild the geometry but leave the home framing alone and update just the camera
    // limits.
    if (!sceneBuilt || next.model != last.model)
    {
        normBoard = &boardData (next.model);
        keyNorms.assign (88, 1e-9f);
        for (std::size_t k = 0; k < 88; ++k)
        {
            float sum = 0.0f;
            for (std::size_t m = 0; m < normBoard->modeCount; ++m)
                sum += std::abs (normBoard->keyShape[k * normBoard->modeCount + m]);
            // The norm divides the projected level further down; the floor keeps that division
            // defined for a key whose shape is zero in every mode.
            keyNorms[k] = std::max (sum, 1e-9f);
        }
        grandScene.build (next);
        sceneView.setHomeFraming (grandScene.getFraming (GrandScene::View::Overview), grandScene.getCameraLimits(),
                                  true);
        rebuilt = true;
    }
    else if (next.micPosition != last.micPosition || next.micDistance != last.micDistance || next.width != last.width ||
             next.roomSize != last.roomSize || next.lettering != last.lettering)
    {
        grandScene.build (next);
        sceneView.setCameraLimits (grandScene.getCameraLimits());
        rebuilt = true;
    }
    if (rebuilt)
        sceneBuilt = true;

    const auto* activity = processor.getEngine().getActivity();
    const std::size_t modes = normBoard->modeCount;
    const std::size_t used = std::min<std::size_t> (modes, 128);
    std::array<float, 128> modeLevels {};
    // Copied once, so that the 88 keys are weighed against the same values.
    for (std::size_t m = 0; m < used; ++m)
        modeLevels[m] = activity->modeLevel[m];

    bool active = false;
    for (std::size_t k = 0; k < 88; ++k)
    {
        fallToward (liveMotion.stringLevel[k], level (activity->keyLevel[k], 30.0f, 20.0f, 50.0f));
        fallToward (liveMotion.resonance[k], level (activity->sympatheticLevel[k], 0.5f, 10.0f, 45.0f));
        // The mean of the mode levels, weighted by how strongly each mode moves at the key,
        // whatever its sign. Shapes 1 and -3 with levels 0.2 and 0.4 give (0.2 + 1.2) / 4 = 0.35.
        float projected = 0.0f;
        for (std::size_t m = 0; m < used; ++m)
            projected += std::abs (normBoard->keyShape[k * modes + m]) * modeLevels[m];
        projected = modes > 0 ? projected / keyNorms[k] : 0.0f;
        fallToward (liveMotion.boardLevel[k], level (projected, 1e-5f, 20.0f, 45.0f));

        // Keys and dampers are shown as they are, without a fall, so they count as activity when
        // they change and not while they are held.
        const float held = activity->keyVelocity[k], lift = activity->damperLift[k];
        if (held != liveMotion.keyDown[k] || lift != liveMotion.damperLift[k])
            active = true;
        liveMotion.keyDown[k] = held;
        liveMotion.damperLift[k] = lift;

        // A changed count lights the strike fully, after which it fades in five ticks. Several
        // strikes between two ticks make one flash.
        const auto count = (float)activity->strikeCount[k].load (std::memory_order_relaxed);
        if (count != lastStrikes[k])
        {
            lastStrikes[k] = count;
            liveMotion.strike[k] = 1.0f;
        }
        else
            liveMotion.strike[k] = std::max (0.0f, liveMotion.strike[k] - 0.2f);
    }
    // Levels up to 0.01 count as dark, so a decaying sound stops causing updates before it has
    // reached zero.
    for (std::size_t k = 0; k < 88 && !active; ++k)
        active = liveMotion.stringLevel[k] > 0.01f || liveMotion.resonance[k] > 0.01f ||
                 liveMotion.boardLevel[k] > 0.01f || liveMotion.strike[k] > 0.0f;

    fallToward (liveMotion.boardGlow, level (activity->frameLevel, 0.015f, 20.0f, 40.0f));
    // The pedals are compared before they are copied below; the other way round a change would go
    // unnoticed.
    if (liveMotion.boardGlow > 0.01f || activity->sustain != liveMotion.sustain ||
        activity->unaCorda != liveMotion.unaCorda || activity->sostenuto != liveMotion.sostenuto)
        active = true;
    liveMotion.sustain = activity->sustain;
    liveMotion.unaCorda = activity->unaCorda;
    liveMotion.sostenuto = activity->sostenuto;

    const float target = lidOpenness[(std::size_t)lidState()];
    const float gap = target - liveMotion.lid;
    bool moving = active;
    // A small allowance lets twenty single-precision steps of 0.05 land on the target.
    if (!force && std::abs (gap) > 0.05f + 1e-6f)
    {
        // The full way from 0 to 1 takes 20 ticks, about two thirds of a second. Once the gap is
        // within one step, the lid is set exactly on the target.
        liveMotion.lid += gap > 0.0f ? 0.05f : -0.05f;
        moving = true;
    }
    else
        liveMotion.lid = target;

    // animating still holds the previous tick's result, which allows one more update after
    // movement ends. Without it the lid's last step, which does not set moving, would not reach
    // the scene.
    if (!rebuilt && !force && !moving && !animating)
    {
        animating = false;
        // The lid parameter may have been changed from outside, so the buttons are checked even
        // when the picture rests.
        updateButtons();
        return;
    }
    const bool lidMoved = grandScene.setMotion (liveMotion);
    sceneView.setScene (grandScene.scene, rebuilt || lidMoved);
    overlay->repaint();
    animating = moving;
    updateButtons();
}

void GrandPanel::timerCallback()
{
    spinnerAngle += 0.2f;
    if (!sceneView.isReady() && !sceneView.hasFailed())
        overlay->repaint();
    // While hidden the panel does no scene work; strikes made meanwhile show as a single flash on
    // return.
    if (isShowing())
        refresh (false);
}

int GrandPanel::lidState() const
{
    const auto* raw = processor.getParameterState().getRawParameterValue ("lid");
    // The raw value is the choice itself, 0 to 2, not the normalised one. The result indexes
    // lidOpenness, hence the clamp.
    return std::clamp (raw != nullptr ? juce::roundToInt (raw->load()) : 0, 0, 2);
}

// Begin and end frame the single change, so the host can record it as one complete user action.
void GrandPanel::setParameterAsGesture (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void GrandPanel::setLid (int choice)
{
    setParameterAsGesture (lidParameter, lidParameter->convertTo0to1 ((float)std::clamp (choice, 0, 2)));
    // The button changes at once, while the lid in the picture moves with the following refreshes.
    updateButtons();
}

void GrandPanel::showView (GrandScene::View view, bool animate)
{
    sceneView.showFraming (grandScene.getFraming (view), animate);
}

void GrandPanel::updateButtons()
{
    for (std::size_t i = 0; i < groups.size(); ++i)
        groupButtons[i].setToggleState (groups[i] == selectedGroup, juce::dontSendNotification);

    const auto* raw = processor.getParameterState().getRawParameterValue ("lid");
    const int r = raw != nullptr ? juce::roundToInt (raw->load()) : 0;
    const auto text = juce::translate (r > 1 ? "Lid open" : r == 1 ? "Lid half open" : "Lid closed");
    // The shown text doubles as a memory of the last state. This runs on each refresh, and leaving
    // here avoids a new layout 30 times a second; the group toggles above are set regardless.
    if (text == lidButton.getButtonText())
        return;
    lidButton.setButtonText (text);
    lidButton.setIcon (icons::lid (std::clamp (r, 0, 2)));
    lidButton.setToggleState (r > 0, juce::dontSendNotification);
    // The new text changes the button's ideal width, and with it the room left for the view
    // buttons.
    resized();
}

void GrandPanel::selectGroup (Group group)
{
    if (group == selectedGroup)
        return;
    if (dock != nullptr)
        removeChildComponent (dock.get());
    dock.reset();
    selectedGroup = group;
    if (group != Group::None)
    {
        dock = std::make_unique<ParameterDock> (processor.getParameterState(), group, titleOf (group));
        addAndMakeVisible (*dock);
        // The dock was built without a parent; now that it has one, its controls are told to take
        // up the look they inherit.
        dock->sendLookAndFeelChange();
    }
    updateButtons();
    // updateButtons lays out only when the lid text changes, so the new dock gets its bounds here.
    resized();
}

void GrandPanel::paintOverlay (juce::Graphics& g)
{
    const auto h = (float)getHeight();
    if (sceneView.isReady() && !sceneView.hasFailed())
    {
        if (liveMotion.lid <= 0.5f)
            return;
        // The legend fades in over the upper half of the lid's travel: at 0.75 open it is half
        // opaque.
        const float alpha = (liveMotion.lid - 0.5f) * 2.0f;
        const std::pair<const char*, juce::Colour> entries[] { { "struck", struckColour },
                                                               { "resonating", resonatingColour },
                                                               { "soundboard moving", boardColour },
                                                               { "frame ringing", frameColour } };
        const juce::Font font (11.0f);
        g.setFont (font);
        // Each entry takes its text plus 26 pixels: 15 for the dot and its margin, 11 as a gap.
        // The box ends 40 pixels above the bottom, clear of the group buttons.
        float total = 14.0f;
        for (const auto& entry : entries)
            total += font.getStringWidthFloat (juce::translate (entry.first)) + 26.0f;
        g.setColour (juce::Colours::black.withAlpha (0.5f * alpha));
        g.fillRoundedRectangle (8.0f, h - 60.0f, total, 20.0f, 5.0f);
        float x = 16.0f, left = total - 8.0f;
        for (const auto& [text, colour] : entries)
        {
            const auto label = juce::translate (text);
            const float width = std::min (font.getStringWidthFloat (label) + 26.0f, left);
            g.setColour (colour.withMultipliedAlpha (alpha));
            g.fillEllipse (x + 2.0f, h - 54.0f, 8.0f, 8.0f);
            g.setColour (juce::Colours::white.withAlpha (0.8f * alpha));
            g.drawText (label, juce::Rectangle<float> (x + 15.0f, h - 60.0f, std::max (0.0f, width - 15.0f), 20.0f),
                        juce::Justification::centredLeft, false);
            x += width;
            left -= width;
        }
        return;
    }
    if (sceneView.hasFailed())
        return;

    const auto centre = getLocalBounds().toFloat().getCentre();
    juce::Path arc;
    // The arc spans 4.4 radians, so the gap makes the turning visible. At 0.2 radians a tick it
    // goes round about once a second.
    arc.addCentredArc (centre.x, centre.y - 10.0f, 13.0f, 13.0f, spinnerAngle, 0.0f, 4.4f, true);
    g.setColour (grandColour);
    g.strokePath (arc, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (plugins::ui::theme::textSecondary);
    g.setFont (juce::Font (12.0f));
    g.drawText (juce::translate ("Loading 3D view"),
                juce::Rectangle<float> (centre.x - 120.0f, centre.y + 13.0f, 240.0f, 18.0f),
                juce::Justification::centred, false);
}
} // namespace nq::piano::ui3d
