// The board editor: a builder's graph on a board with its palette and inspector, validated after
// every burst of changes, applied live or with the play button, opened and saved as a file.
#include "nq/ampsim/schematic/CircuitBuilderView.h"

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/builders/BuilderFiles.h"
#include "nq/ampsim/editor/RigIcons.h"
#include "nq/ampsim/schematic/ViewIcons.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::ampsim
{
namespace theme = plugins::ui::theme;

namespace
{
// Joins the points in order, the first one starting the path; closed adds the line back to it. The
// icons below use coordinates from 0 to 1.
juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    juce::Path p;
    bool first = true;
    for (const auto& pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    if (closed)
        p.closeSubPath();
    return p;
}

juce::Path backIcon() { return polyline ({ { 0.65f, 0.15f }, { 0.3f, 0.5f }, { 0.65f, 0.85f } }); }

juce::Path expertIcon()
{
    juce::Path p;
    for (const float y : { 0.25f, 0.5f, 0.75f })
        p.addPath (polyline ({ { 0.15f, y }, { 0.85f, y } }));
    // Each point is the top left corner of a circle 0.12 wide, so its centre lies 0.06 further
    // down: 0.19, 0.44 and 0.69 put the centres on the lines at 0.25, 0.5 and 0.75.
    for (const auto& c : { juce::Point<float> (0.28f, 0.19f), { 0.6f, 0.44f }, { 0.38f, 0.69f } })
        p.addEllipse (c.x, c.y, 0.12f, 0.12f);
    return p;
}

juce::Path playIcon() { return polyline ({ { 0.3f, 0.2f }, { 0.8f, 0.5f }, { 0.3f, 0.8f } }, true); }

juce::Path liveIcon()
{
    juce::Path p;
    p.addEllipse (0.4f, 0.4f, 0.2f, 0.2f);
    // Angles are radians clockwise from the top. 0.6 to 2.54 is centred on 1.57, the right side,
    // and 3.74 to 5.68 on 4.71, the left; the wider pair follows the same axes. The final true
    // starts a new subpath for each arc, so no lines join them.
    for (const auto& [r, from, to] : { std::tuple { 0.28f, 0.6f, 2.54f }, std::tuple { 0.28f, 3.74f, 5.68f },
                                       std::tuple { 0.44f, 0.7f, 2.44f }, std::tuple { 0.44f, 3.84f, 5.58f } })
        p.addCentredArc (0.5f, 0.5f, r, r, 0.0f, from, to, true);
    return p;
}
} // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// buttons that read tooltips from d must be declared before domain, which takes d over, and domain
// before the members that are built from it.
CircuitBuilderView::CircuitBuilderView (AmpSimProcessor& p, std::unique_ptr<BuilderDomain> d,
                                        const plugins::ui::AssetLibrary& assets)
    : backButton (backIcon(), juce::translate ("Back to the rig"), false),
      undoButton (rigicons::undo(), juce::translate ("Undo"), false),
      redoButton (rigicons::redo(), juce::translate ("Redo"), false),
      deleteButton (rigicons::remove(), juce::translate ("Delete the selected component or connection"), false),
      expertButton (expertIcon(), juce::translate ("Expert view: all component values"), true),
      openButton (ampsim::folder(), d->openTooltip(), false), saveButton (rigicons::save(), d->saveTooltip(), false),
      playButton (playIcon(), d->applyTooltip(), false),
      liveButton (
          liveIcon(),
          juce::translate ("Live: every valid change plays in the rig at once (off: only with the play button)"), true),
      processor (p), domain (std::move (d)), document (domain->document()), undoManager (domain->undo()),
      documentState (document.getState()), palette (domain->catalog(), assets),
      canvas (document, assets, domain->backgroundAssetId()), inspector (document)
{
    for (auto* b : { &backButton, &undoButton, &redoButton, &deleteButton, &expertButton, &openButton, &saveButton,
                     &playButton, &liveButton })
        addAndMakeVisible (*b);
    nameLabel.setText (juce::translate ("Name"), juce::dontSendNotification);
    nameEditor.setTooltip (juce::translate ("Name"));
    statusLabel.setFont (juce::Font (12.0f));
    statusLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (templateBox);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (statusLabel);
    // False leaves ownership here: palette and canvas are members, so their viewports must not
    // delete them.
    paletteViewport.setViewedComponent (&palette, false);
    paletteViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (paletteViewport);
    canvasViewport.setViewedComponent (&canvas, false);
    addAndMakeVisible (canvasViewport);
    addAndMakeVisible (inspector);

    liveButton.setToggleState (true, juce::dontSendNotification);
    templateBox.setTextWhenNothingSelected (juce::translate ("Start from..."));
    templateBox.setTooltip (juce::translate ("Load a starting point (replaces the board)"));
    const auto templates = domain->templates();
    // A combo box uses id 0 for no selection, so template 0 gets id 1 and onChange subtracts 1
    // again.
    for (size_t i = 0; i < templates.size(); ++i)
        templateBox.addItem (templates[i].name, (int)i + 1);
    nameEditor.setText (document.getName(), false);

    backButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    undoButton.onClick = [this] { undoManager.undo(); };
    redoButton.onClick = [this] { undoManager.redo(); };
    deleteButton.onClick = [this] { canvas.deleteSelection(); };
    expertButton.onClick = [this] { inspector.setExpert (expertButton.getToggleState()); };
    openButton.onClick = [this] { openFile(); };
    saveButton.onClick = [this] { saveFile(); };
    playButton.onClick = [this] { apply(); };
    // Switching live on catches up with changes made while it was off; the update validates them
    // before it applies anything.
    liveButton.onClick = [this]
    {
        if (liveButton.getToggleState() && pending)
            triggerAsyncUpdate();
    };
    templateBox.onChange = [this]
    {
        const int id = templateBox.getSelectedId();
        if (id <= 0)
            return;
        domain->loadTemplate (id - 1);
        // False keeps the text change from being sent back to the document as a rename.
        nameEditor.setText (document.getName(), false);
        // The node shown so far may belong to the graph just replaced.
        inspector.showNode ({});
        // Clearing the selection brings back the prompt and lets the same template be chosen twice
        // in a row. It sends no notification, so this handler does not run again.
        templateBox.setSelectedId (0, juce::dontSendNotification);
    };
    nameEditor.onTextChange = [this] { document.setName (nameEditor.getText()); };
    palette.onTypeDoubleClicked = [this] (const juce::String& type)
    {
        // Starts a new undo step, so that one undo removes the inserted component without also
        // undoing the edit before it.
        undoManager.beginNewTransaction (juce::translate ("Insert component"));
        const auto id = document.addNode (type, canvas.freePosition());
        if (id.isNotEmpty())
            canvas.selectNode (id);
    };
    canvas.nodeSummary = [this] (const plugins::graph::NodeInfo& node) { return domain->describeNode (node.id); };
    canvas.onSelectionChanged = [this] { inspector.showNode (canvas.getSelectedNode()); };

    // Because a callback is passed, the box returns at once and the answer arrives later: false
    // for result 0, which is cancel, and true for any other result.
    askToReplace = [weak = juce::Component::SafePointer<CircuitBuilderView> (this)] (const juce::String& question,
                                                                                     std::function<void (bool)> answer)
    {
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::QuestionIcon, juce::translate ("Save"), question, {}, {}, weak.getComponent(),
            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result != 0); }));
    };

    // Listeners belong to the ValueTree object they were added to, not to the data it shares, so
    // the tree is kept as a member; a temporary would take the registration with it. Listening
    // starts after the setup above, and the direct call then fills in status and buttons for the
    // first time.
    documentState.addListener (this);
    validateNow();
}

// Cancels a queued update and stops listening before the members go, so neither can call into a
// view being destroyed. Dropping the chooser also ends a file dialog that is still open.
CircuitBuilderView::~CircuitBuilderView()
{
    cancelPendingUpdate();
    documentState.removeListener (this);
    chooser.reset();
}

// Notifies, so that a change of state runs the button's onClick and picks up pending changes just
// as a user's click does.
void CircuitBuilderView::setLive (bool live) { liveButton.setToggleState (live, juce::sendNotification); }
bool CircuitBuilderView::isLive() const { return liveButton.getToggleState(); }

void CircuitBuilderView::showStatus (const juce::String& text, juce::Colour colour)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, colour);
}

// Brings everything that mirrors the document up to date: issue marks, undo and redo buttons, name
// and status line. It applies nothing.
void CircuitBuilderView::validateNow()
{
    auto issues = domain->validate();
    canvas.setIssues (issues);
    undoButton.setEnabled (undoManager.canUndo());
    redoButton.setEnabled (undoManager.canRedo());
    // A name changed elsewhere is copied into the field, but not while the field has the focus,
    // where replacing the text would disturb typing.
    if (nameEditor.getText() != document.getName() && !nameEditor.hasKeyboardFocus (true))
        nameEditor.setText (document.getName(), false);
    // Only the first issue is spelled out, after the total and the name of its node: two issues
    // might read "2 problems: Bass pot: " and then the message. An issue whose id matches no node
    // goes without a name.
    if (!issues.empty())
    {
        juce::String text = plugins::i18n::plural ((int)issues.size(), "{count} problem", "{count} problems") + ": ";
        if (const auto node = document.findNode (issues.front().nodeId))
            text << node->name << ": ";
        text << issues.front().message;
        showStatus (text, theme::meterHigh);
        return;
    }
    showStatus (isLive() ? juce::translate ("Circuit is valid. Live: every change plays in the rig at once.")
                         : juce::translate ("Circuit is valid: press play to hear it in the rig."),
                theme::meterLow);
}

// Clears pending only on success. After an error the change still counts as unheard, so in live
// mode the next valid change tries again, as does switching live off and on.
void CircuitBuilderView::apply()
{
    const auto result = domain->apply();
    if (result)
    {
        pending = false;
        showStatus (juce::translate ("Playing in Brasko."), theme::meterLow);
    }
    else
        showStatus (juce::String::fromUTF8 (result.error().message.c_str()), theme::meterHigh);
}

// Runs for each change in the tree, yet the asynchronous update merges calls: ten edits within one
// message lead to one validation. Pending records that the rig does not play the current board
// yet.
void CircuitBuilderView::documentChanged()
{
    pending = true;
    triggerAsyncUpdate();
}

void CircuitBuilderView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { documentChanged(); }
void CircuitBuilderView::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { documentChanged(); }
void CircuitBuilderView::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { documentChanged(); }

void CircuitBuilderView::handleAsyncUpdate()
{
    // Must come first: it hands the canvas the fresh issues that the next test reads. If the apply
    // goes ahead, its message replaces the status written here.
    validateNow();
    if (isLive() && pending && canvas.getIssues().empty())
        apply();
}

void CircuitBuilderView::openFile()
{
    const auto folder = domain->folder();
    (void)folder.createDirectory();
    // Held in a member because launchAsync returns at once and the chooser must live until its
    // callback has run.
    chooser =
        std::make_unique<juce::FileChooser> (juce::translate ("Open"), folder, "*" + domain->fileExtension(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [weak = juce::Component::SafePointer<CircuitBuilderView> (this)] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();
                              // The view may be gone when the dialog closes, and a cancelled
                              // dialog yields an empty file; in both cases nothing is opened.
                              if (auto* view = weak.getComponent(); view != nullptr && file != juce::File())
                                  view->openChosenFile (file);
                          });
}

void CircuitBuilderView::openChosenFile (const juce::File& file)
{
    // A failure shows its text in the label's present colour; a success writes no status here. The
    // name and the inspector are reset in both cases.
    if (const auto opened = builders::openBuilderFile (document, file); !opened)
        showStatus (juce::String::fromUTF8 (opened.error().message.c_str()),
                    statusLabel.findColour (juce::Label::textColourId));
    nameEditor.setText (document.getName(), false);
    inspector.showNode ({});
}

// Drops characters that a file name cannot hold, then adds the builder's extension: an amp named
// "A/B" is proposed as "AB.nqamp".
juce::File CircuitBuilderView::proposedSaveFile() const
{
    return domain->folder().getChildFile (juce::File::createLegalFileName (document.getName()) +
                                          domain->fileExtension());
}

void CircuitBuilderView::saveFile()
{
    (void)domain->folder().createDirectory();
    // Replaces an earlier chooser and must stay alive until the callback, as in openFile.
    chooser = std::make_unique<juce::FileChooser> (juce::translate ("Save"), proposedSaveFile(),
                                                   "*" + domain->fileExtension(), true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [weak = juce::Component::SafePointer<CircuitBuilderView> (this)] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();
                              if (auto* view = weak.getComponent(); view != nullptr && file != juce::File())
                                  view->saveToChosenFile (file);
                          });
}

void CircuitBuilderView::saveToChosenFile (const juce::File& chosen)
{
    // Forces the builder's extension: "lead.txt" chosen for an amp becomes "lead.nqamp". If that
    // file exists, the user is asked before it is replaced. A choice that already has the
    // extension is written directly, as the dialog has asked about it.
    const auto target = chosen.withFileExtension (domain->fileExtension());
    // The dialog warned about the name it was given; a file the forced extension names was never asked about.
    if (target != chosen && target.exists())
    {
        // The answer comes after this method has returned, so the callback holds its own copy of
        // the target and a weak pointer to the view. A refusal writes nothing.
        askToReplace (plugins::i18n::format (juce::translate ("Replace {file}?"), { { "file", target.getFileName() } }),
                      [weak = juce::Component::SafePointer<CircuitBuilderView> (this), target] (bool ok)
                      {
                          if (auto* view = weak.getComponent(); view != nullptr && ok)
                              view->writeFile (target);
                      });
        return;
    }
    writeFile (target);
}

void CircuitBuilderView::writeFile (const juce::File& file)
{
    // Read before and set again after, so only the text changes. A successful save carries the
    // text to show in its result.
    const auto colour = statusLabel.findColour (juce::Label::textColourId);
    const auto saved = builders::saveBuilderFile (document, file);
    statusLabel.setText (saved ? *saved : juce::String::fromUTF8 (saved.error().message.c_str()),
                         juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, colour);
}

// Lays out a toolbar row 36 high, with the palette on the left below it, the inspector on the
// right and the board between. Widths are capped at what is left: a view 400 wide gives the
// palette 200, the inspector the other 200 and the board none.
void CircuitBuilderView::resized()
{
    auto bar = getLocalBounds()
                   .removeFromTop (std::min (36, getHeight()))
                   .withTrimmedLeft (4)
                   .withTrimmedTop (4)
                   .withHeight (28);
    // Leaves a margin of 4 on the right; the maximum keeps a very narrow view from giving the bar
    // a negative width.
    bar.setRight (std::max (bar.getX(), getWidth() - 4));
    // Cuts each component off the left end of the bar, so the order of the calls is the order on
    // screen. The back button covers 4 to 32, and after its gap of 8 the template box starts at
    // 40. A full bar leaves later components with width 0.
    const auto place = [&bar] (juce::Component& c, int width, int gap)
    {
        c.setBounds (bar.removeFromLeft (std::min (width, bar.getWidth())));
        bar.removeFromLeft (std::min (gap, bar.getWidth()));
    };
    place (backButton, 28, 8);
    place (templateBox, 220, 8);
    for (auto* b :
         { &undoButton, &redoButton, &deleteButton, &expertButton, &openButton, &saveButton, &playButton, &liveButton })
        place (*b, 28, 0);
    bar.removeFromLeft (std::min (8, bar.getWidth()));
    place (nameLabel, 44, 0);
    place (nameEditor, 180, 8);
    // The status text gets whatever the fixed widths have left over.
    statusLabel.setBounds (bar);

    auto content = getLocalBounds().withTrimmedTop (std::min (36, getHeight()));
    paletteViewport.setBounds (content.removeFromLeft (std::min (content.getWidth(), 200)));
    inspector.setBounds (content.removeFromRight (std::min (content.getWidth(), 270)));
    canvasViewport.setBounds (content);
    // Leaves room for the scroll bar and takes the full height of the content, which the viewport
    // then scrolls.
    palette.setSize (200 - paletteViewport.getScrollBarThickness(), palette.getContentHeight());
    // The board only grows here: it fills a larger viewport, but keeps its size and scrolls when
    // the view shrinks, so parts placed far out stay reachable.
    canvas.setSize (std::max ({ canvas.getWidth(), canvasViewport.getWidth() }),
                    std::max ({ canvas.getHeight(), canvasViewport.getHeight() }));
}

void CircuitBuilderView::paint (juce::Graphics& g) { g.fillAll (theme::backgroundPanel); }
} // namespace nq::ampsim
