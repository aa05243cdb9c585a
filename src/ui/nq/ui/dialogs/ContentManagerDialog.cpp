/*
 * Lets the user install and remove content packages and keep a list of their own library folders.
 * An install runs on a worker thread; a timer on the message thread polls its progress and
 * finished flag, then takes the result, drops the worker and refreshes the rows. Whether a worker
 * exists is the dialog's download state, and the status texts, buttons and progress bar follow
 * from it. Removals and folder changes call the service directly and then update the rows. Closing
 * the dialog during a download signals the worker and passes it to the keeper if it does not stop
 * in time.
 */
#include "nq/ui/dialogs/ContentManagerDialog.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/content/ContentService.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/ThreadKeeper.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace contentLayout
{
constexpr int margin = 16, rightColumnWidth = 150, introHeight = 40, introGap = 4, packageRowHeight = 70,
              headingHeight = 34, emptyHintHeight = 40, folderRowHeight = 44, footerHeight = 28, cancelWidth = 100,
              pollHz = 10;
} // namespace contentLayout

namespace
{
// The message holds UTF-8 bytes, so it is converted explicitly to keep characters outside ASCII
// intact.
juce::String contentErrorText (const core::Error& error) { return juce::String::fromUTF8 (error.message.c_str()); }
} // namespace

ContentManagerDialog::UserFolderRow::UserFolderRow()
    : removeButton (Icon::trash, TRANS ("Take the folder off the list; the files stay on disk"), TRANS ("Remove"))
{
}

// The id is the worker's own copy, but the service is held by reference: it must outlive the
// worker, even one that the keeper has taken over from a closed dialog.
ContentManagerDialog::Worker::Worker (services::ContentService& service, juce::String id)
    : juce::Thread ("Content-Download"), packageId (std::move (id)), content (service)
{
}

ContentManagerDialog::Worker::~Worker()
{
    // only ever deleted once run has ended or is about to: never killed
    waitForThreadToExit (-1);
}

void ContentManagerDialog::Worker::run()
{
    // The second callback is how a stop request reaches the install: it has to ask, since the
    // thread is not interrupted.
    result = content.install (
        packageId, [this] (float value) { progress.store (value); }, [this] { return threadShouldExit(); });
    // Set last, after the result is stored: the timer reads the result only once it has seen this
    // flag.
    finished.store (true);
}

void ContentManagerDialog::show (services::ContentService& content, ThreadKeeper& keeper,
                                 std::function<void()> onChanged)
{
    auto dialog = std::make_unique<ContentManagerDialog> (content, keeper);
    dialog->onChanged = std::move (onChanged);
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Content Manager");
    options.dialogBackgroundColour = theme::backgroundBase;
    // The window owns the dialog from here on, so closing the window runs the dialog's destructor
    // and with it the stop of a running download.
    options.content.setOwned (dialog.release());
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    options.launchAsync();
}

// Runs from the end of the window list because each deleted window leaves it, which would shift
// the indexes still to be visited.
void ContentManagerDialog::closeAll()
{
    // the windows own themselves through their modal state, which lets go of a deleted window
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (dynamic_cast<ContentManagerDialog*> (window->getContentComponent()) != nullptr)
                delete window;
}

ContentManagerDialog::ContentManagerDialog (services::ContentService& service, ThreadKeeper& threadKeeper)
    : content (service), keeper (threadKeeper),
      addButton (Icon::folder,
                 TRANS ("Add a folder with your own SFZ libraries; its instruments appear in the Instrument Browser"),
                 TRANS ("Add folder"))
{
    cancelButton.setButtonText (TRANS ("Cancel"));
    cancelButton.setTooltip (TRANS ("Cancel the download, partial files are deleted"));
    // This only asks for the stop. The worker stays in place until the timer sees it finished, so
    // a cancelled download is cleared away by the same path as a completed one.
    cancelButton.onClick = [this]
    {
        if (worker != nullptr)
            worker->signalThreadShouldExit();
    };
    addChildComponent (progressBar);
    addChildComponent (cancelButton);

    for (const auto& package : content.packages)
    {
        auto row = std::make_unique<PackageRow>();
        row->packageId = package.id;
        row->nameLabel.setText (package.name, juce::dontSendNotification);
        row->nameLabel.setFont (juce::Font (14.0f, juce::Font::bold));
        // The escaped bytes are a middle dot in UTF-8, hence the explicit character pointer. The
        // placeholders are filled after translation, so a translation may put them in another
        // order.
        const auto details = plugins::i18n::format (
            juce::translate (juce::String (juce::CharPointer_UTF8 ("{license} \xc2\xb7 approx. {size}"))),
            { { "license", package.license }, { "size", juce::File::descriptionOfSizeInBytes (package.sizeBytes) } });
        row->detailsLabel.setText (juce::translate (package.description) + "\n" + details, juce::dontSendNotification);
        row->detailsLabel.setColour (juce::Label::textColourId, theme::textSecondary);
        row->detailsLabel.setJustificationType (juce::Justification::topLeft);
        row->statusLabel.setJustificationType (juce::Justification::centredRight);
        // One button both installs and removes. It asks the service at the moment of the click
        // instead of relying on the label last shown.
        row->actionButton.onClick = [this, id = package.id]
        {
            if (content.isInstalled (id))
                removePackage (id);
            else
                startInstall (id);
        };
        // The row only holds the parts. They are children of the dialog itself, so resized places
        // them in the dialog's coordinates.
        for (auto* part : std::initializer_list<juce::Component*> { &row->nameLabel, &row->detailsLabel,
                                                                    &row->statusLabel, &row->actionButton })
            addAndMakeVisible (part);
        packageRows.push_back (std::move (row));
    }

    introLabel.setText (TRANS ("The libraries come directly from their makers (GitHub) and play in "
                               "the Plendra. Afterwards their instruments "
                               "appear under Track > Instrument from Library and in the Instrument Browser."),
                        juce::dontSendNotification);
    introLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (introLabel);

    headingLabel.setText (TRANS ("Your own libraries"), juce::dontSendNotification);
    headingLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    addAndMakeVisible (headingLabel);

    emptyHintLabel.setText (TRANS ("No folder added yet. Add folder takes any folder with SFZ "
                                   "instruments, including its subfolders; the files "
                                   "stay where they are."),
                            juce::dontSendNotification);
    emptyHintLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    emptyHintLabel.setJustificationType (juce::Justification::topLeft);
    addChildComponent (emptyHintLabel);

    addButton.onClick = [this] { chooseUserFolder(); };
    addAndMakeVisible (addButton);

    // Both calls come last: rebuilding the folder rows sets the dialog's size from the number of
    // package rows and lays out the parts created above.
    refreshRows();
    rebuildUserRows();
}

ContentManagerDialog::~ContentManagerDialog()
{
    // Timer callbacks arrive on the message thread, so once the timer is stopped none can run
    // against a dialog that is being taken down.
    stopTimer();
    stopWorker();
}

void ContentManagerDialog::stopWorker()
{
    if (worker == nullptr)
        return;
    worker->signalThreadShouldExit();
    // a read blocked in the network outlives the wait: the keeper deletes it once it ends,
    // and the install removes its partial files when it sees the stop
    if (!worker->waitForThreadToExit (stopTimeoutMs))
        keeper.keep (std::move (worker));
    // Deletes a worker that ended within the wait; its destructor then returns at once.
    worker.reset();
}

juce::String ContentManagerDialog::getStatusText (const juce::String& packageId) const
{
    // The running download is checked before the disk state, so its package reads as downloading
    // whatever the service reports meanwhile.
    if (worker != nullptr && worker->packageId == packageId)
        return TRANS ("downloading ...");
    return content.isInstalled (packageId) ? TRANS ("installed") : TRANS ("not installed");
}

void ContentManagerDialog::refreshRows()
{
    for (auto& row : packageRows)
    {
        row->statusLabel.setText (getStatusText (row->packageId), juce::dontSendNotification);
        auto& button = row->actionButton;
        if (content.isInstalled (row->packageId))
        {
            row->statusLabel.setColour (juce::Label::textColourId, theme::meterLow);
            button.setIcon (Icon::trash);
            button.setLabel (TRANS ("Remove"));
            button.setTooltip (TRANS ("Delete the package from disk"));
        }
        else
        {
            row->statusLabel.setColour (juce::Label::textColourId, theme::textSecondary);
            button.setIcon (Icon::export_);
            button.setLabel (TRANS ("Install"));
            button.setTooltip (TRANS ("Download and install"));
        }
        // With no download every button is enabled; during one, only the button of the package
        // being fetched is, because there is room for a single worker.
        button.setEnabled (worker == nullptr || worker->packageId == row->packageId);
    }
    progressBar.setVisible (worker != nullptr);
    cancelButton.setVisible (worker != nullptr);
}

void ContentManagerDialog::startInstall (const juce::String& packageId)
{
    // Replacing a running worker would block here, as its destructor waits without limit for the
    // thread to end.
    if (worker != nullptr)
        return;
    worker = std::make_unique<Worker> (content, packageId);
    worker->startThread();
    // Clears the value left by the previous download until the first poll brings a new one.
    progress = 0.0;
    startTimerHz (contentLayout::pollHz);
    refreshRows();
}

void ContentManagerDialog::timerCallback()
{
    if (worker == nullptr)
    {
        stopTimer();
        return;
    }
    progress = worker->progress.load();
    if (!worker->finished.load())
        return;

    stopTimer();
    // Copied before the reset, which destroys the worker and the result inside it.
    const auto outcome = worker->result;
    worker.reset();
    // Must follow the reset: while a worker exists, the row would still read as downloading and
    // the progress bar would stay visible.
    refreshRows();
    // Success informs the owner through the callback. A cancel ends quietly, since the user asked
    // for it, and other errors are shown.
    if (outcome)
    {
        if (onChanged)
            onChanged();
    }
    else if (outcome.error().code != core::ErrorCode::cancelled)
        showError (outcome.error());
}

void ContentManagerDialog::removePackage (const juce::String& packageId)
{
    const auto removed = content.remove (packageId);
    if (removed)
    {
        if (onChanged)
            onChanged();
    }
    else
        showError (removed.error());
    // Runs after a failure too, so the row shows what the service now reports and not what the
    // click intended.
    refreshRows();
}

void ContentManagerDialog::showError (const core::Error& error)
{
    // Returns at once without waiting for the user, so the callers go on to update their rows
    // while the message is open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Content Manager"),
                                            contentErrorText (error));
}

void ContentManagerDialog::chooseUserFolder()
{
    FileChooserRequest request;
    request.title = TRANS ("Folder with your own SFZ libraries");
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    // The dialog may be closed before the chooser answers; the weak reference is then null and the
    // answer is dropped. An empty choice, as after a cancel, changes nothing.
    chooseFiles (request,
                 [self = juce::WeakReference<ContentManagerDialog> (this)] (juce::Array<juce::File> chosen)
                 {
                     if (self != nullptr && !chosen.isEmpty() && chosen.getFirst() != juce::File())
                         self->addUserFolder (chosen.getFirst());
                 });
}

void ContentManagerDialog::addUserFolder (const juce::File& folder) { report (content.addUserFolder (folder)); }

void ContentManagerDialog::removeUserFolder (const juce::File& folder) { report (content.removeUserFolder (folder)); }

// The common end of adding and removing a folder. The rows are rebuilt on either outcome, so the
// list matches the service even after an error.
void ContentManagerDialog::report (const core::Result<void>& outcome)
{
    if (!outcome)
        showError (outcome.error());
    else if (onChanged)
        onChanged();
    rebuildUserRows();
}

void ContentManagerDialog::rebuildUserRows()
{
    for (auto& row : folderRows)
        for (auto* part :
             std::initializer_list<juce::Component*> { &row->pathLabel, &row->infoLabel, &row->removeButton })
            removeChildComponent (part);
    // Frees the old rows with their buttons, so no caller may still be inside a click of one of
    // them.
    folderRows.clear();

    for (const auto& folder : content.getUserFolders())
    {
        auto row = std::make_unique<UserFolderRow>();
        row->folder = folder;
        row->pathLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
        row->pathLabel.setTooltip (folder.getFullPathName());
        // A folder that cannot be found keeps its row, with a warning in place of the instrument
        // count, so it can still be taken off the list.
        if (folder.isDirectory())
        {
            row->infoLabel.setText (
                plugins::i18n::plural (content.getNumInstruments (folder), "{count} instrument", "{count} instruments"),
                juce::dontSendNotification);
            row->infoLabel.setColour (juce::Label::textColourId, theme::textSecondary);
        }
        else
        {
            row->infoLabel.setText (TRANS ("Folder not found (drive not connected?)"), juce::dontSendNotification);
            row->infoLabel.setColour (juce::Label::textColourId, theme::meterHigh);
        }
        // the call rebuilds the rows, this button with them: it must not run inside its own click
        row->removeButton.onClick = [self = juce::WeakReference<ContentManagerDialog> (this), folder]
        {
            juce::MessageManager::callAsync (
                [self, folder]
                {
                    if (self != nullptr)
                        self->removeUserFolder (folder);
                });
        };
        for (auto* part :
             std::initializer_list<juce::Component*> { &row->pathLabel, &row->infoLabel, &row->removeButton })
            addAndMakeVisible (part);
        folderRows.push_back (std::move (row));
    }
    emptyHintLabel.setVisible (folderRows.empty());

    // The hint stands in for the rows when there are none, so an empty list still takes 40 pixels.
    const int folderPart =
        folderRows.empty() ? contentLayout::emptyHintHeight : contentLayout::folderRowHeight * (int)folderRows.size();
    // The 154 covers the fixed parts: margins 32, introduction 40 + 4, heading 34, footer 28 and
    // 16 spare. Two packages and one folder give 154 + 140 + 44 = 338.
    setSize (620, 154 + contentLayout::packageRowHeight * (int)packageRows.size() + folderPart);
    // Setting an unchanged size does not trigger a layout, yet the rows are new components without
    // bounds, for example after a failed add. Hence the direct call.
    resized();
}

void ContentManagerDialog::paint (juce::Graphics& g) { g.fillAll (theme::backgroundBase); }

void ContentManagerDialog::resized()
{
    auto area = getLocalBounds().reduced (contentLayout::margin);
    // At the normal width of 620 the margins leave 588, of which the right column takes 150; a
    // narrower area caps it.
    const int rightWidth = juce::jmin (contentLayout::rightColumnWidth, area.getWidth());

    introLabel.setBounds (area.removeFromTop (contentLayout::introHeight));
    area.removeFromTop (contentLayout::introGap);

    for (auto& row : packageRows)
    {
        // Of the 70 pixels the name takes 20 on the left and the details the other 50; the button
        // and the status stack to 50 on the right.
        auto strip = area.removeFromTop (contentLayout::packageRowHeight);
        auto right = strip.removeFromRight (rightWidth);
        row->actionButton.setBounds (right.removeFromTop (30).reduced (0, 2));
        row->statusLabel.setBounds (right.removeFromTop (20));
        row->nameLabel.setBounds (strip.removeFromTop (20));
        row->detailsLabel.setBounds (strip);
    }

    auto heading = area.removeFromTop (contentLayout::headingHeight);
    heading.removeFromTop (4);
    addButton.setBounds (heading.removeFromRight (rightWidth).reduced (0, 1));
    headingLabel.setBounds (heading);

    if (folderRows.empty())
        emptyHintLabel.setBounds (area.removeFromTop (contentLayout::emptyHintHeight));
    // The two labels use 40 of the 44 pixels, which leaves 4 between one folder and the next.
    for (auto& row : folderRows)
    {
        auto strip = area.removeFromTop (contentLayout::folderRowHeight);
        auto right = strip.removeFromRight (rightWidth);
        row->removeButton.setBounds (right.removeFromTop (30).reduced (0, 2));
        strip.removeFromRight (juce::jmin (4, strip.getWidth()));
        row->pathLabel.setBounds (strip.removeFromTop (20));
        row->infoLabel.setBounds (strip.removeFromTop (20));
    }

    // Taken from the bottom, so the spare height falls between the last row and the footer. At the
    // normal width the bar gets 588 - 100 - 4 = 484 pixels.
    auto footer = area.removeFromBottom (contentLayout::footerHeight);
    cancelButton.setBounds (footer.removeFromRight (juce::jmin (contentLayout::cancelWidth, footer.getWidth())));
    footer.removeFromRight (juce::jmin (4, footer.getWidth()));
    progressBar.setBounds (footer);
}
} // namespace nq::ui
