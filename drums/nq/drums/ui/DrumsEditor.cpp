/*
 * Builds the plug-in's window, lays its parts out and keeps them in step with one another. The
 * current page and show3D decide what is on screen, and a change to either takes effect through
 * showPage, which sets visibility and then runs resized. Choosing a piece rebuilds the inspector
 * and the piece's strips; choosing an effects strip rebuilds the effects panel, the switch's
 * attachment and the curve. A 30 Hz timer refreshes one array of levels, which the strips read
 * through callbacks.
 */
#include "nq/drums/ui/DrumsEditor.h"

#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui/RoomIcon.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::drums
{
namespace
{
namespace theme = plugins::ui::theme;

// Indexed by the value of Piece, so the order has to follow that enum: a name moved here puts the
// wrong text on a button.
constexpr std::array<const char*, pieceCount> shortNames { "Kick",   "Snare",   "Tom 1",   "Tom 2", "Tom 3", "Tom 4",
                                                           "Hi-Hat", "Crash 1", "Crash 2", "FX",    "Ride",  "Perc" };

juce::Path kitIcon()
{
    juce::Path p;
    p.addEllipse (0.14f, 0.34f, 0.72f, 0.24f);
    p.startNewSubPath (0.14f, 0.46f);
    p.lineTo (0.14f, 0.74f);
    p.cubicTo (0.14f, 0.92f, 0.86f, 0.92f, 0.86f, 0.74f);
    p.lineTo (0.86f, 0.46f);
    p.startNewSubPath (0.08f, 0.10f);
    p.lineTo (0.42f, 0.42f);
    p.startNewSubPath (0.92f, 0.10f);
    p.lineTo (0.58f, 0.42f);
    return p;
}

// Drawn in a unit square, like kitIcon. The knobs sit on their lines because a circle's top is its
// line's y less the radius of 0.06: 0.25 - 0.06 = 0.19, 0.5 - 0.06 = 0.44 and 0.75 - 0.06 = 0.69.
juce::Path mixerIcon()
{
    juce::Path p;
    for (const float y : { 0.25f, 0.5f, 0.75f })
    {
        p.startNewSubPath (0.15f, y);
        p.lineTo (0.85f, y);
    }
    p.addEllipse (0.28f, 0.19f, 0.12f, 0.12f);
    p.addEllipse (0.60f, 0.44f, 0.12f, 0.12f);
    p.addEllipse (0.38f, 0.69f, 0.12f, 0.12f);
    return p;
}

void setUpViewport (juce::Viewport& viewport) { viewport.setScrollBarsShown (true, false); }

/** Sizes a panel inside its viewport: the viewport's width (less the scroll bar) or its own, if wider. */
void sizePanel (plugins::ui::PanelView* panel, const juce::Viewport& viewport)
{
    // The viewports scroll vertically only: the panel takes the viewport's width and flows its
    // groups into as many rows as that needs.
    if (panel != nullptr)
    {
        const int width = std::max (viewport.getWidth() - 12, panel->getWidestGroupWidth());
        panel->setSize (width, panel->getHeightForWidth (width));
    }
}
} // namespace

// The lambdas hold this, so they see show3D and levels as they are when called. Both members are
// declared ahead of the views and are set even if a view calls back while it is being built.
// show3D decides which kit view reads the hits; the other is handed 0. Slot 16 of levels is the
// master's.
DrumsEditor::DrumsEditor (DrumsProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner), midiPlayer (owner.getMidiPlayback()),
      presetBar (owner.getPresetManager()), kitView (owner.getParameterState(), [this] (Piece piece)
                                                     { return show3D ? 0.0f : processor.getKit().readHit (piece); }),
      kit3DView (owner.getParameterState(),
                 [this] (Piece piece) { return show3D ? processor.getKit().readHit (piece) : 0.0f; }),
      mixerView (
          owner.getParameterState(), [this] (Channel c) { return levelDb (c); }, [this] { return levels[16]; },
          [this] (std::size_t strip) { showEffects (strip); },
          [this] (std::size_t strip) { return processor.hasActiveEffects (strip); }),
      roomView ([this] { return processor.getEffectiveRoom(); }, [this] { return processor.getEffectiveMicSetup(); }),
      startCard (*this, owner), stateNotice (owner)
{
    addChildComponent (stateNotice);
    levels.fill (-100.0f);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (logo);
    addAndMakeVisible (midiPlayer);
    addAndMakeVisible (presetBar);
    logo.onClick = [this] { startCard.show (false); };
    midiPlayer.onPreferredHeightChanged = [this] { updateSize(); };

    const char* tabTexts[] = { "Kit", "Mixer", "Room" };
    const char* tabTips[] = { "Drum kit: choose pieces, audition and adjust", "All microphone channels and the master",
                              "Room, overheads, room mics and play" };
    const juce::Path icons[] = { kitIcon(), mixerIcon(), roomIcon() };
    for (std::size_t i = 0; i < pageTabs.size(); ++i)
    {
        auto& tab = pageTabs[i];
        tab.setButtonText (juce::translate (tabTexts[i]));
        tab.setIcon (icons[i]);
        tab.setTooltip (juce::translate (tabTips[i]));
        tab.setClickingTogglesState (true);
        // Tabs use group 1 and piece buttons group 2. Both sets are children of this editor, and
        // JUCE switches off siblings that share a group, so one common number would let a piece
        // button turn off the page tab.
        tab.setRadioGroupId (1);
        // A radio button turned off by its neighbour's click reports a click too: only the tab
        // that ends up on shows its page.
        tab.onClick = [this, i]
        {
            if (pageTabs[i].getToggleState())
                showPage (static_cast<Page> (i));
        };
        addAndMakeVisible (tab);
    }

    addAndMakeVisible (kitView);
    kitView.onPieceSelected = [this] (Piece piece) { selectPiece (piece); };
    kitView.onAudition = [this] (int note, float velocity) { processor.audition (note, velocity); };

    kit3DView.onPieceSelected = [this] (Piece piece) { selectPiece (piece); };
    kit3DView.onAudition = [this] (int note, float velocity) { processor.audition (note, velocity); };
    kit3DView.onFailed = [this]
    {
        // For good, and without touching the settings: the next editor tries 3D again.
        show3D = available3D = false;
        showPage (page);
    };
    kit3DView.onShow2D = [this]
    {
        // available3D stays true here, unlike after a failure, so the 3D button appears and offers
        // the way back.
        show3D = false;
        showPage (page);
        saveViewSettings();
    };
    addChildComponent (kit3DView);
    addChildComponent (kit3DView.browser);

    toggle3D.setTooltip (juce::translate ("Show the kit as a 3D studio"));
    toggle3D.onClick = [this]
    {
        show3D = available3D;
        showPage (page);
        saveViewSettings();
    };
    addChildComponent (toggle3D);

    // Loaded before onViewChanged is connected, so restoring the quality and camera cannot write
    // the file back. It also has to precede the environment test, which overrides the loaded
    // show3D.
    loadViewSettings();
    kit3DView.onViewChanged = [this] { saveViewSettings(); };
    // 3D switched off for this process ("NQ_UI3D" = "0"): the drawn kit, as after a view that
    // cannot render, with the settings left for an editor that can.
    if (!plugins::ui3d::SceneView::isAllowedByEnvironment())
    {
        show3D = available3D = false;
        kit3DView.stopTimer();
    }

    for (const Piece piece : allPieces)
    {
        auto& button = pieceButtons[static_cast<std::size_t> (piece)];
        button.setButtonText (juce::translate (shortNames[static_cast<std::size_t> (piece)]));
        button.setTooltip (juce::translate ("Choose a piece; a click in the picture chooses and plays it"));
        button.setClickingTogglesState (true);
        button.setRadioGroupId (2);
        button.onClick = [this, piece, &button]
        {
            if (button.getToggleState())
                selectPiece (piece);
        };
        addAndMakeVisible (button);
    }

    setUpViewport (inspectorViewport);
    addAndMakeVisible (inspectorViewport);
    addChildComponent (mixerView);

    effectsLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    effectsLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addChildComponent (effectsLabel);
    setUpViewport (effectsViewport);
    addChildComponent (effectsViewport);

    equalizerSwitch.setClickingTogglesState (true);
    equalizerSwitch.setColour (juce::TextButton::buttonOnColourId, theme::accent);
    equalizerSwitch.setTooltip (juce::translate ("Equalizer on or off; the curve sets it"));
    addChildComponent (equalizerSwitch);
    addChildComponent (roomView);
    setUpViewport (roomViewport);
    addChildComponent (roomViewport);

    roomPanel = std::make_unique<plugins::ui::PanelView> (processor.getParameterState(), processor.describePanel());
    roomPanel->setJustified (true);
    // The false here and in the other setViewedComponent calls leaves ownership with the
    // unique_ptr; with true the viewport would delete the panel as well.
    roomViewport.setViewedComponent (roomPanel.get(), false);

    if (juce::JUCEApplicationBase::isStandaloneApp())
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);

    // These two calls build the parts that start out null: the effects panel and curve, then the
    // inspector. The first runs resized while the inspector is still missing, which sizePanel's
    // null test allows for. showPage follows so that its visibility pass reaches the new parts.
    setEffectsStrip (0);
    selectPiece (Piece::snare);
    pageTabs[0].setToggleState (true, juce::dontSendNotification);
    showPage (Page::kitPage);
    updateSize();
    startTimerHz (30);
}

DrumsEditor::~DrumsEditor()
{
    stopTimer();
    // The panels are declared after their viewports and are therefore destroyed first. Clearing
    // the viewports keeps them from holding a panel that is already gone.
    inspectorViewport.setViewedComponent (nullptr, false);
    effectsViewport.setViewedComponent (nullptr, false);
    roomViewport.setViewedComponent (nullptr, false);
    // lookAndFeel is a member and dies before the Component base class, so the base has to let go
    // of it here.
    setLookAndFeel (nullptr);
}

void DrumsEditor::timerCallback()
{
    auto& mixer = processor.getMixer();
    for (int c = 0; c < channelCount; ++c)
    {
        auto& level = levels[static_cast<std::size_t> (c)];
        // At 30 steps a second, 0.8 dB makes a fall of 24 dB a second. A level at -10 goes to
        // -10.8 if the new peak is lower, and straight to -5 if that is the peak. channelCount may
        // be at most 16, since the next slot belongs to the master.
        level = std::max (level - 0.8f, mixer.readPeakDb (static_cast<Channel> (c)));
    }
    const float right = mixer.readMasterPeakDb (1);
    const float left = mixer.readMasterPeakDb (0);
    levels[16] = std::max (right, left);
}

void DrumsEditor::updateSize()
{
    // The bar and the player take a; the page below gets 892 pixels where the screen has room, and
    // no less than 500. With a 60-pixel player a is 100: a user area 1100 high gives 992, one of
    // 900 gives 840, and one of 600 gives 600, where the lower limit wins over the screen.
    const int a = midiPlayer.getPreferredHeight() + 40;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display =
        isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    const int usable = display != nullptr ? static_cast<int> (display->userArea.getHeight() - 60) : a + 892;
    setSize (1180, std::max (a + 500, std::min (a + 892, usable)));
    // setSize runs resized when the size has changed. If the screen limit holds the height while
    // the player's own height changes, this call still moves the pages.
    resized();
}

void DrumsEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    const int bar = std::min (getHeight(), 40);
    g.setColour (theme::backgroundPanel);
    g.fillRect (0, 0, getWidth(), bar);
    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (bar - 1, 0.0f, static_cast<float> (getWidth()));
}

void DrumsEditor::resized()
{
    stateNotice.placeIn (getLocalBounds());
    auto area = getLocalBounds();
    auto barArea = area.removeFromTop (std::min (area.getHeight(), 40));
    const int b = barArea.getHeight();
    auto bar = barArea.reduced (16, 0);
    const auto take = [] (juce::Rectangle<int>& from, int width)
    { return from.removeFromLeft (std::min (width, from.getWidth())); };
    logo.setBounds (take (bar, 104));
    take (bar, 80);
    for (auto& tab : pageTabs)
        tab.setBounds (take (bar, 90).reduced (2, 7));
    take (bar, 16);
    const auto presetArea = bar.removeFromRight (std::min (bar.getWidth(), 300));
    const int presetWidth = std::min (300, presetArea.getWidth());
    presetBar.setBounds (presetArea.getX() + (presetArea.getWidth() - presetWidth) / 2, (b - 26) / 2, presetWidth, 26);

    midiPlayer.setBounds (area.removeFromTop (std::min (midiPlayer.getPreferredHeight(), area.getHeight())));

    // The three pages share one rectangle and are laid out whether visible or not. The kit page
    // has to be among them even while the room page shows, because it places the 3D view and
    // browser that the room page uses too.
    layoutKitPage (area);
    layoutMixerPage (area);
    layoutRoomPage (area);
}

int DrumsEditor::kitPictureHeight (int available, bool withBrowser)
{
    // The picture gives way before the parameters do: below it the browser, the piece row and at
    // least one row of the inspector's sections stay in sight.
    const int below = (withBrowser ? kitBrowserHeight : 0) + 34 + plugins::ui::PanelView::sectionHeight() + 12;
    // The 34 above covers the 30-pixel button row and 4-pixel gap of layoutKitPage, so they change
    // together. Supposing a section row of 200, a page of 700 with the browser has 358 below and a
    // picture of 342; a page of 900 would give 542 and stops at 400. The picture keeps 160 pixels,
    // or the whole page if that is less.
    return std::clamp (available - below, std::min (available, 160), 400);
}

void DrumsEditor::layoutKitPage (juce::Rectangle<int> area)
{
    const auto picture = area.removeFromTop (std::min (area.getHeight(), kitPictureHeight (area.getHeight(), show3D)));
    kitView.setBounds (picture);
    kit3DView.setBounds (picture);
    toggle3D.setBounds (picture.reduced (8).removeFromRight (40).removeFromTop (22));
    if (show3D)
        kit3DView.browser.setBounds (area.removeFromTop (std::min (area.getHeight(), kitBrowserHeight)));

    auto row = area.removeFromTop (std::min (area.getHeight(), 30)).reduced (8, 0);
    const int buttonWidth = row.getWidth() / pieceCount;
    for (auto& button : pieceButtons)
        button.setBounds (row.removeFromLeft (std::min (buttonWidth, row.getWidth())).reduced (2, 3));

    area.removeFromTop (std::min (area.getHeight(), 4));
    const int h = area.getHeight();
    // The strips are cut off the right before the inspector gets the rest: two strips take 2 * 70
    // + 8 = 148 pixels, and a piece without one leaves just the 8.
    auto strips = area.removeFromRight (std::min (area.getWidth(), static_cast<int> (pieceStrips.size()) * 70 + 8));
    for (auto& strip : pieceStrips)
        strip->setBounds (
            strips.removeFromLeft (std::min (70, strips.getWidth())).reduced (2, 0).withHeight (std::max (0, h - 8)));
    inspectorViewport.setBounds (area.reduced (8, 0));
    sizePanel (inspector.get(), inspectorViewport);
}

void DrumsEditor::layoutMixerPage (juce::Rectangle<int> area)
{
    const int h = area.getHeight();
    // The effects area takes what is left beyond 330 pixels, within 150 to 300. A page of 892
    // gives it 300 and the mixer 584 after the 8-pixel gap; 500 gives 170 and 322; 400 falls to
    // the minimum of 150 and leaves the mixer 242.
    const int e = std::min (h, std::clamp (h - 330, 150, 300));
    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    mixerView.setBounds (x, y + 8, w, std::max (0, h - e - 8));

    auto effects = juce::Rectangle<int> (x, y + h - e, w, e).reduced (8, 0);
    const int width = effects.getWidth();
    const int r = std::min (e, 22);
    const int top = effects.getY();
    effectsLabel.setBounds (x + 8, top, 436, r);
    const int c = std::min (width, 500);
    const int switchWidth = std::min (56, width);
    equalizerSwitch.setBounds (x + 8 + c - switchWidth, top + 1, switchWidth, r - 2);

    const int bodyTop = top + r;
    const int bodyHeight = std::max (0, e - r - 4);
    if (equalizerCurve != nullptr)
        equalizerCurve->setBounds (x + 8, bodyTop, c, bodyHeight);
    // Capped at the right edge so that the viewport's width cannot turn negative. In a window 1180
    // wide the panel starts at 516 and gets 656 pixels.
    const int panelLeft = std::min (x + 8 + c + 8, effects.getRight());
    effectsViewport.setBounds (panelLeft, bodyTop, effects.getRight() - panelLeft, bodyHeight);
    sizePanel (effectsPanel.get(), effectsViewport);
}

void DrumsEditor::layoutRoomPage (juce::Rectangle<int> area)
{
    if (!show3D)
    {
        roomView.setBounds (area.removeFromTop (std::min (area.getHeight(), 400)));
        area.removeFromTop (std::min (area.getHeight(), 8));
        roomViewport.setBounds (area.reduced (8, 0));
    }
    else
    {
        // The 512 pixels left free are the picture's most of 400 plus the browser's 112, both
        // placed by layoutKitPage. The drawn room then becomes a 290-pixel column beside the panel
        // instead of a picture above it.
        area.removeFromTop (std::min (area.getHeight(), 512));
        area.removeFromTop (std::min (area.getHeight(), 4));
        roomView.setBounds (area.removeFromLeft (std::min (area.getWidth(), 290)));
        area.removeFromLeft (std::min (area.getWidth(), 8));
        area.removeFromRight (std::min (area.getWidth(), 8));
        roomViewport.setBounds (area);
    }
    sizePanel (roomPanel.get(), roomViewport);
}

// May be called again for the page already shown, which is how a change of show3D reaches the
// screen. The tab is set without a notification, since a click message would lead back here.
void DrumsEditor::showPage (Page p)
{
    page = p;
    pageTabs[static_cast<std::size_t> (p)].setToggleState (true, juce::dontSendNotification);

    using Preset = ui3d::Kit3DView::CameraPreset;
    if (show3D && p == Page::roomPage)
    {
        // The flag lets the camera be saved once, on entry. Without it a second call on the room
        // page would store the room preset as the one to go back to.
        if (!roomCameraActive)
        {
            savedCamera = kit3DView.getCameraPreset();
            kit3DView.setCameraPreset (Preset::room, false);
            kit3DView.browser.setCategory (3);
            roomCameraActive = true;
        }
    }
    else if (roomCameraActive)
    {
        // Reached on leaving the room page and also when 3D goes off while on it. The old camera
        // returns if the room preset is still set; a different camera chosen meanwhile is kept.
        if (kit3DView.getCameraPreset() == Preset::room)
            kit3DView.setCameraPreset (savedCamera, false);
        kit3DView.browser.setCategory (0);
        roomCameraActive = false;
    }

    const bool kit = p == Page::kitPage, mixer = p == Page::mixerPage, room = p == Page::roomPage;
    kitView.setVisible (kit && !show3D);
    kit3DView.setVisible (show3D && (kit || room));
    kit3DView.browser.setVisible (show3D && (kit || room));
    toggle3D.setVisible (kit && !show3D && available3D);
    for (auto& button : pieceButtons)
        button.setVisible (kit);
    inspectorViewport.setVisible (kit);
    for (auto& strip : pieceStrips)
        strip->setVisible (kit);
    for (juce::Component* c :
         { static_cast<juce::Component*> (&mixerView), static_cast<juce::Component*> (&effectsLabel),
           static_cast<juce::Component*> (&effectsViewport), static_cast<juce::Component*> (&equalizerSwitch) })
        c->setVisible (mixer);
    if (equalizerCurve != nullptr)
        equalizerCurve->setVisible (mixer);
    roomView.setVisible (room);
    roomViewport.setVisible (room);

    roomView.setCompact (show3D);
    resized();
}

void DrumsEditor::setShow3D (bool show, bool save)
{
    show3D = show && available3D;
    showPage (page);
    if (save)
        saveViewSettings();
}

// Both kit views and the piece buttons lead here, so the choice is passed on to all of them. The
// button is set silently because its onClick calls this method.
void DrumsEditor::selectPiece (Piece p)
{
    selectedPiece = p;
    kitView.setSelected (p);
    kit3DView.setSelected (p);
    pieceButtons[static_cast<std::size_t> (p)].setToggleState (true, juce::dontSendNotification);

    // The viewport lets go of the old panel before that is destroyed. The new one is built and
    // swapped in first, so inspector points to a live panel when the old one goes.
    inspectorViewport.setViewedComponent (nullptr, false);
    auto next = std::make_unique<plugins::ui::PanelView> (processor.getParameterState(), processor.describePiece (p));
    std::swap (inspector, next);
    next.reset();
    inspector->setJustified (true);
    inspectorViewport.setViewedComponent (inspector.get(), false);

    // Destroying the strips also takes them off the editor. The loop then makes one for each close
    // channel that belongs to the piece, so there may be several or none.
    pieceStrips.clear();
    for (int c = 0; c < closeChannelCount; ++c)
    {
        const auto channel = static_cast<Channel> (c);
        if (pieceForChannel (channel) != p)
            continue;
        auto strip = MixerView::makeStrip (
            processor.getParameterState(), channel, [this] (Channel ch) { return levelDb (ch); },
            [this] (std::size_t index) { showEffects (index); },
            [this] (std::size_t index) { return processor.hasActiveEffects (index); });
        addChildComponent (*strip);
        strip->setVisible (page == Page::kitPage);
        pieceStrips.push_back (std::move (strip));
    }
    resized();
}

void DrumsEditor::setEffectsStrip (std::size_t strip)
{
    // Index 16 is the last strip, so 20 becomes 16. This method leaves pieceStrips alone, and has
    // to: a strip's own callback leads here through showEffects, and must not destroy the strip it
    // came from.
    effectsStrip = std::min<std::size_t> (strip, 16);

    effectsViewport.setViewedComponent (nullptr, false);
    auto next = std::make_unique<plugins::ui::PanelView> (processor.getParameterState(),
                                                          processor.describeEffects (effectsStrip));
    std::swap (effectsPanel, next);
    next.reset();
    effectsPanel->setJustified (true);
    effectsViewport.setViewedComponent (effectsPanel.get(), false);

    // Released before the new one is made: a new attachment puts its parameter's state on the
    // switch and sends a click, which the old attachment would write into the previous strip's
    // parameter.
    equalizerAttachment.reset();
    if (auto* eq = processor.getParameterState().getParameter (parameterIds::effect (effectsStrip, "eq")))
        equalizerAttachment = std::make_unique<juce::ButtonParameterAttachment> (*eq, equalizerSwitch);

    // The curve is bound to its strip at construction, so a change of strip needs a new one. The
    // sample rate comes through a callback because it can change while the window is open.
    auto curve = std::make_unique<EqCurve> (processor.getParameterState(), effectsStrip,
                                            [this] { return processor.getSampleRate(); });
    std::swap (equalizerCurve, curve);
    curve.reset();
    addChildComponent (*equalizerCurve);
    equalizerCurve->setVisible (page == Page::mixerPage);

    effectsLabel.setText (juce::translate ("Effects") + ": " + effectStripName (effectsStrip),
                          juce::dontSendNotification);
    mixerView.setEffectsShown (effectsStrip);
    resized();
}

void DrumsEditor::showEffects (std::size_t strip)
{
    setEffectsStrip (strip);
    if (page != Page::mixerPage)
        showPage (Page::mixerPage);
}

bool DrumsEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return midiPlayer.isInterestedInFileDrag (files);
}

void DrumsEditor::filesDropped (const juce::StringArray& files, int x, int y) { midiPlayer.filesDropped (files, x, y); }

void DrumsEditor::loadViewSettings()
{
    const auto settings = readViewSettings (viewSettingsFile());
    if (!settings)
        return;
    // Without settings the early return keeps the defaults. The values just go into the member and
    // the view, so a showPage has to follow to bring the screen in line.
    show3D = settings->show3d;
    kit3DView.setQuality (static_cast<plugins::ui3d::Quality> (settings->quality));
    kit3DView.setCameraPreset (static_cast<ui3d::Kit3DView::CameraPreset> (settings->camera), false);
}

void DrumsEditor::saveViewSettings() const
{
    const auto written = writeViewSettings (viewSettingsFile(), { show3D, static_cast<int> (kit3DView.getQuality()),
                                                                  static_cast<int> (kit3DView.getCameraPreset()) });
    if (!written)
        juce::Logger::writeToLog ("Ansichtseinstellungen nicht gespeichert: " +
                                  juce::String::fromUTF8 (written.error().message.c_str()));
}
} // namespace nq::drums
