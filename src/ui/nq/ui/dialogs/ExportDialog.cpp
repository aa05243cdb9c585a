/*
 * Collects the settings of an export and hands them to a background task. The constructor builds
 * every control hidden, and the selected target and format then decide the default path and which
 * rows are shown and laid out. Starting an export copies the settings and the ticked track ids,
 * asks before existing files are replaced and passes the copies to an ExportTask that keeps no
 * link to the dialog. The target path is the one setting held outside the controls, and both the
 * default logic and the file chooser write it.
 */
#include "nq/ui/dialogs/ExportDialog.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/dialogs/ExportTask.h"
#include "nq/ui/window/FileChooserSeam.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using services::ExportFormat;
using services::ExportService;

namespace exportLayout
{
// One row of the normalise box. Building the box and collecting the options both index this table,
// so a new row needs no other change, but the preselected id 1 relies on Off staying first.
struct NormaliseChoice
{
    // The untranslated text; it goes through TRANS when the box is filled.
    const char* text;
    // Copied as it is into the export options; in the table 0 goes with Off, 1 with the peak rows
    // and 2 with the loudness rows.
    int mode;
    // The unit follows the mode: dBFS for the peak rows, LUFS for the loudness rows. Off carries
    // 0.
    float level;
};

// item id = row number + 1
const NormaliseChoice normaliseChoices[] = {
    { "Off", 0, 0.0f },
    { "Peak 0 dBFS", 1, 0.0f },
    { "Peak -1 dBFS", 1, -1.0f },
    { "Loudness -14 LUFS (Streaming)", 2, -14.0f },
    { "Loudness -16 LUFS (Podcast)", 2, -16.0f },
    { "Loudness -23 LUFS (Broadcast, EBU R128)", 2, -23.0f },
};

// Taken from the table itself, so the fill loop and the clamp in collectOptions follow when rows
// are added.
constexpr int numNormaliseChoices = (int)std::size (normaliseChoices);
// All in pixels. A normal row uses 26 + 4 = 30 of the height; the track toggles are stacked 24
// apart without a gap.
constexpr int rowHeight = 26, rowGap = 4, labelWidth = 110, stemRowHeight = 24;
} // namespace exportLayout

// The window owns the dialog and deletes it on closing, so callbacks that may arrive later have to
// hold a SafePointer. The Services struct holds references, which must outlive the dialog.
void ExportDialog::show (Services services)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Export");
    options.dialogBackgroundColour = theme::backgroundBase;
    options.content.setOwned (new ExportDialog (services));
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    options.launchAsync();
}

ExportDialog::ExportDialog (Services s)
    : services (s), exportButton (Icon::export_, TRANS ("Start export"), TRANS ("Export Now"))
{
    // The controls come first because the next two calls read the selected target and format.
    // updateVisibility is also what makes the controls appear, as buildControls adds them hidden.
    buildControls();
    updateTargetFile();
    updateVisibility();
    setSize (560, 600);
}

ExportDialog::~ExportDialog() = default;

// Adds the label hidden, like the other controls; updateVisibility shows it together with the
// control it belongs to.
void ExportDialog::setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, theme::textSecondary);
    addChildComponent (label);
}

// Asks the settings service on each call and keeps no copy.
double ExportDialog::projectSampleRate() const { return services.projectSettingsService.getSettings().sampleRate; }

// Creates the controls once, with their defaults. Selections are set without notification, so the
// onChange handlers don't run on a half-built dialog; the constructor makes the needed updates
// afterwards.
void ExportDialog::buildControls()
{
    setUpLabel (targetLabel, TRANS ("Export"));
    // The item ids are the Target values themselves, which lets currentTarget cast the selected id
    // back.
    targetBox.addItem (TRANS ("Mixdown (master, one file)"), (int)Target::mixdown);
    targetBox.addItem (TRANS ("Stems (one file per track or group)"), (int)Target::stems);
    targetBox.addItem (TRANS ("MIDI file (all MIDI clips, with tempo)"), (int)Target::midiFile);
    targetBox.setSelectedId ((int)Target::mixdown, juce::dontSendNotification);
    targetBox.setTooltip (
        TRANS ("Mixdown: the sum as you hear it. Stems: each selected track on its own, without master effects, "
               "for mixing elsewhere. MIDI: notes and tempo as a standard MIDI file."));
    // Default path and visible rows both depend on the target. The quality list depends on the
    // format alone and is left as it is.
    targetBox.onChange = [this]
    {
        updateTargetFile();
        updateVisibility();
    };
    addChildComponent (targetBox);

    setUpLabel (destinationLabel, TRANS ("Destination"));
    // A long path is squeezed to 60 % of its width before it gets cut off.
    pathLabel.setMinimumHorizontalScale (0.6f);
    addChildComponent (pathLabel);
    changeButton.setButtonText (TRANS ("Change..."));
    changeButton.setTooltip (TRANS ("Choose file or folder"));
    changeButton.onClick = [this] { chooseFile(); };
    addChildComponent (changeButton);

    setUpLabel (formatLabel, TRANS ("Format"));
    // Ids are the format value plus one, because a ComboBox reserves id 0 for "nothing selected".
    // currentFormat takes the one off again.
    formatBox.addItem ("WAV", (int)ExportFormat::wav + 1);
    formatBox.addItem (TRANS ("FLAC (lossless, smaller)"), (int)ExportFormat::flac + 1);
    formatBox.addItem ("AIFF", (int)ExportFormat::aiff + 1);
    formatBox.addItem ("OGG Vorbis", (int)ExportFormat::oggVorbis + 1);
    formatBox.addItem ("MP3", (int)ExportFormat::mp3 + 1);
    // The entry stays in the list but can't be picked; the note at the bottom of the dialog gives
    // the reason.
    if (!services.exportService.isFormatAvailable (ExportFormat::mp3))
        formatBox.setItemEnabled ((int)ExportFormat::mp3 + 1, false);
    formatBox.setSelectedId ((int)ExportFormat::wav + 1, juce::dontSendNotification);
    formatBox.setTooltip (TRANS (
        "WAV/AIFF/FLAC are lossless; OGG and MP3 are lossy and small. MP3 needs the libmp3lame system library."));
    // A new format brings its own quality choices and file extension, and may swap the bit depth
    // row for the quality row.
    formatBox.onChange = [this]
    {
        fillQualityChoices();
        updateTargetFile();
        updateVisibility();
    };
    addChildComponent (formatBox);

    setUpLabel (rangeLabel, TRANS ("Range"));
    rangeBox.addItem (TRANS ("Entire project"), 1);
    rangeBox.addItem (TRANS ("Loop range"), 2);
    rangeBox.setSelectedId (1, juce::dontSendNotification);
    addChildComponent (rangeBox);

    setUpLabel (bitDepthLabel, TRANS ("Bit depth"));
    // The ids are the bit counts, so collectOptions and the dither check use the selected id as a
    // number.
    bitDepthBox.addItem (TRANS ("16 bit (CD)"), 16);
    bitDepthBox.addItem (TRANS ("24 bit"), 24);
    bitDepthBox.addItem (TRANS ("32 bit float"), 32);
    bitDepthBox.setSelectedId (24, juce::dontSendNotification);
    // Only the dither toggle depends on the depth; updateVisibility enables or disables it.
    bitDepthBox.onChange = [this] { updateVisibility(); };
    addChildComponent (bitDepthBox);

    setUpLabel (qualityLabel, TRANS ("Quality"));
    qualityBox.setTooltip (TRANS ("Higher bitrate = better sound, larger file. 320 kbit/s for MP3 is "
                                  "practically indistinguishable from the original."));
    // Has to come after the format box has its selection, since the choices are looked up for the
    // current format.
    fillQualityChoices();
    addChildComponent (qualityBox);

    setUpLabel (sampleRateLabel, TRANS ("Sample rate"));
    // Id 1 stands for the project's rate. The fixed rates below use the rate in Hz as their id, so
    // the two can't collide.
    sampleRateBox.addItem (
        plugins::i18n::format (TRANS ("Same as project ({rate} Hz)"),
                               { { "rate", juce::String (juce::roundToInt (projectSampleRate())) } }),
        1);
    for (int rate : { 44100, 48000, 88200, 96000 })
        sampleRateBox.addItem (juce::String (rate) + " Hz", rate);
    sampleRateBox.setSelectedId (1, juce::dontSendNotification);
    sampleRateBox.setTooltip (TRANS ("44100 Hz for CD and most streaming services, 48000 Hz for video. The "
                                     "project is rendered directly at the target rate."));
    addChildComponent (sampleRateBox);

    setUpLabel (normaliseLabel, TRANS ("Normalize"));
    // Id is the table index plus one, again to keep clear of id 0.
    for (int i = 0; i < exportLayout::numNormaliseChoices; ++i)
        normaliseBox.addItem (TRANS (exportLayout::normaliseChoices[i].text), i + 1);
    normaliseBox.setSelectedId (1, juce::dontSendNotification);
    normaliseBox.setTooltip (TRANS ("Peak: loudest point to the value. Loudness: measured loudness (LUFS) "
                                    "to the value, the peak stays below -1 dBTP."));
    addChildComponent (normaliseBox);

    ditherToggle.setButtonText (TRANS ("Dither"));
    ditherToggle.setTooltip (TRANS (
        "Fine noise when reducing to 16 or 24 bit; prevents distortion in quiet tails. Always switch on for 16 bit."));
    ditherToggle.setToggleState (true, juce::dontSendNotification);
    addChildComponent (ditherToggle);
    tailToggle.setButtonText (TRANS ("Let tails ring out"));
    tailToggle.setTooltip (
        TRANS ("Let reverb and echo keep running after the end until silence (10 seconds at most)."));
    tailToggle.setToggleState (true, juce::dontSendNotification);
    addChildComponent (tailToggle);

    setUpLabel (tracksLabel, TRANS ("Tracks"));
    allButton.setButtonText (TRANS ("All"));
    allButton.setTooltip (TRANS ("Select all tracks"));
    // The buttons merely set the ticks. The selection is read from the toggles when the export
    // starts, so nothing needs to be notified.
    allButton.onClick = [this]
    {
        for (auto& row : stemRows)
            row->toggle.setToggleState (true, juce::dontSendNotification);
    };
    addChildComponent (allButton);
    noneButton.setButtonText (TRANS ("None"));
    noneButton.setTooltip (TRANS ("Select no tracks"));
    noneButton.onClick = [this]
    {
        for (auto& row : stemRows)
            row->toggle.setToggleState (false, juce::dontSendNotification);
    };
    addChildComponent (noneButton);

    addStemRows();
    // False leaves ownership with the dialog: stemList is a member and must not be deleted by the
    // viewport.
    stemViewport.setViewedComponent (&stemList, false);
    stemViewport.setScrollBarsShown (true, false);
    addChildComponent (stemViewport);

    noteLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    noteLabel.setJustificationType (juce::Justification::topLeft);
    addChildComponent (noteLabel);

    exportButton.onClick = [this] { startExport(); };
    addChildComponent (exportButton);
}

// Makes one ticked row per audio track. It runs once, from buildControls, so the list shows the
// tracks as they were when the dialog was created.
void ExportDialog::addStemRows()
{
    auto& tracks = services.trackService;
    for (auto* track : tracks.getAudioTracks())
    {
        auto info = tracks.getTrackInfo (*track);
        auto text = info.name;
        // Groups and FX tracks are marked in the text only; they can be selected like the others.
        if (info.kind == services::TrackKind::group)
            text = plugins::i18n::format (TRANS ("{name} (group)"), { { "name", info.name } });
        else if (info.kind == services::TrackKind::fx)
            text = plugins::i18n::format (TRANS ("{name} (FX)"), { { "name", info.name } });
        // On the heap because stemList keeps a pointer to the toggle, whose address must not
        // change when the vector grows.
        auto row = std::make_unique<StemRow>();
        // The row keeps the id and not the track pointer, so it doesn't depend on the track object
        // staying alive.
        row->trackId = tracks.getTrackId (*track);
        row->toggle.setButtonText (text);
        row->toggle.setToggleState (true, juce::dontSendNotification);
        stemList.addAndMakeVisible (row->toggle);
        stemRows.push_back (std::move (row));
    }
}

// Notifies synchronously, so when the target changes, path and visibility are up to date on
// return.
void ExportDialog::setTarget (Target target) { targetBox.setSelectedId ((int)target, juce::sendNotificationSync); }

// With nothing selected the id is 0, which is no Target value; updateTargetFile treats that like a
// mixdown.
ExportDialog::Target ExportDialog::currentTarget() const { return (Target)targetBox.getSelectedId(); }

// Undoes the plus one of the format box's ids. The clamp maps an empty selection to 0: id 0 gives
// -1, which becomes 0.
ExportFormat ExportDialog::currentFormat() const
{
    return (ExportFormat)juce::jlimit (0, 4, formatBox.getSelectedId() - 1);
}

// Replaces the list with the choices for the current format and selects that format's default, so
// a quality picked for another format is not carried over.
void ExportDialog::fillQualityChoices()
{
    qualityBox.clear (juce::dontSendNotification);
    const auto format = currentFormat();
    for (const auto& choice : services.exportService.getQualityChoices (format))
        qualityBox.addItem (choice.label, choice.index + 1);
    // A format without choices leaves the box empty, and collectOptions then gets 0 - 1 = -1 as
    // the quality.
    if (qualityBox.getNumItems() > 0)
        qualityBox.setSelectedId (ExportService::getDefaultQuality (format) + 1, juce::dontSendNotification);
}

// Sets targetFile from target and format. Stems and MIDI get their fixed default each time, so a
// path chosen for them lasts until the target or format changes.
void ExportDialog::updateTargetFile()
{
    auto& project = services.projectService;
    const auto exportFolder = project.getProjectFolder().getChildFile ("Export");
    switch (currentTarget())
    {
        case Target::stems: targetFile = exportFolder.getChildFile ("Stems"); break;
        case Target::midiFile: targetFile = exportFolder.getChildFile (project.getProjectName() + ".mid"); break;
        case Target::mixdown:
        default:
        {
            // A name chosen in the export folder survives a format change: Take2.wav becomes Take2
            // with the new extension. "Stems" is excluded because it is the folder left over from
            // the stems target. At construction targetFile is empty, so the project name is used.
            const bool keep = targetFile.getParentDirectory() == exportFolder && targetFile.getFileName() != "Stems";
            const auto base = keep ? targetFile : exportFolder.getChildFile (project.getProjectName());
            targetFile = base.withFileExtension (ExportService::extensionFor (currentFormat()));
            break;
        }
    }
    pathLabel.setText (targetFile.getFullPathName(), juce::dontSendNotification);
}

// Single place that decides what is shown, from target, format and bit depth. It must run after a
// change to any of them.
void ExportDialog::updateVisibility()
{
    const auto target = currentTarget();
    const bool midi = target == Target::midiFile;
    const bool stems = target == Target::stems;
    const bool lossless = ExportService::isLossless (currentFormat());

    for (auto* c : std::initializer_list<juce::Component*> { &targetLabel, &targetBox, &destinationLabel, &pathLabel,
                                                             &changeButton, &noteLabel, &exportButton })
        c->setVisible (true);
    // These rows concern rendered audio, so they apply to mixdown and stems but not to MIDI.
    for (auto* c :
         std::initializer_list<juce::Component*> { &formatLabel, &formatBox, &rangeLabel, &rangeBox, &sampleRateLabel,
                                                   &sampleRateBox, &normaliseLabel, &normaliseBox, &tailToggle })
        c->setVisible (!midi);
    // Bit depth with dither and quality exclude each other: a lossless format shows the first, a
    // lossy one the second, MIDI neither.
    for (auto* c : std::initializer_list<juce::Component*> { &bitDepthLabel, &bitDepthBox, &ditherToggle })
        c->setVisible (!midi && lossless);
    // Greyed out at 32 bit float but not unticked, so the user's choice returns with 16 or 24 bit.
    ditherToggle.setEnabled (bitDepthBox.getSelectedId() < 32);
    qualityLabel.setVisible (!midi && !lossless);
    qualityBox.setVisible (!midi && !lossless);
    for (auto* c : std::initializer_list<juce::Component*> { &tracksLabel, &allButton, &noneButton, &stemViewport })
        c->setVisible (stems);

    juce::String note;
    if (stems)
        note = TRANS ("Each selected track is rendered on its own with its inserts, without "
                      "master effects. Groups contain their tracks; "
                      "sidechain sources run along silently.");
    else if (midi)
        note = TRANS ("Type 1 MIDI file: tempo and time signature in the first track, then "
                      "one track per instrument track. Muted clips are left out.");
    else if (!services.exportService.isFormatAvailable (ExportFormat::mp3))
        note = TRANS ("MP3 is off: the libmp3lame library is missing (install the package libmp3lame0).");
    noteLabel.setText (note, juce::dontSendNotification);
    // Showing or hiding children doesn't trigger a layout, so it is called here to close the gaps
    // of hidden rows.
    resized();
}

// Stems need a folder, the other targets a file to save. The chosen path replaces targetFile when
// the chooser answers, not when this method returns.
void ExportDialog::chooseFile()
{
    FileChooserRequest request;
    request.initialFileOrDirectory = targetFile;
    if (currentTarget() == Target::stems)
    {
        request.title = TRANS ("Choose folder for the stems");
        request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    }
    else
    {
        const auto extension =
            currentTarget() == Target::midiFile ? juce::String (".mid") : ExportService::extensionFor (currentFormat());
        request.title = TRANS ("Save as");
        // Proposes the current name with the extension that fits the filter set below.
        request.initialFileOrDirectory = targetFile.withFileExtension (extension);
        request.filePatterns = "*" + extension;
        request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                        juce::FileBrowserComponent::warnAboutOverwriting;
    }
    // The dialog may be closed while the chooser is still open; the SafePointer is null by then
    // and the answer is dropped.
    chooseFiles (request,
                 [self = juce::Component::SafePointer<ExportDialog> (this)] (juce::Array<juce::File> chosen)
                 {
                     // An empty answer means no choice was made, and the previous target stays.
                     if (self == nullptr || chosen.isEmpty() || chosen.getFirst() == juce::File())
                         return;
                     self->targetFile = chosen.getFirst();
                     self->pathLabel.setText (self->targetFile.getFullPathName(), juce::dontSendNotification);
                 });
}

// Turns the selected ids back into values. Hidden controls are read too, so the options for an MP3
// still carry a bit depth; changes nothing in the dialog.
services::ExportOptions ExportDialog::collectOptions() const
{
    services::ExportOptions o;
    o.file = targetFile;
    o.format = currentFormat();
    // Id 2 is the loop range; everything else, even no selection, exports the whole project.
    o.range = rangeBox.getSelectedId() == 2 ? services::ExportRange::loopRange : services::ExportRange::wholeProject;
    o.bitDepth = bitDepthBox.getSelectedId();
    o.quality = qualityBox.getSelectedId() - 1;
    // Id 1 fetches the project's rate, any other id is the rate: 48000 gives 48000.0.
    o.sampleRate = sampleRateBox.getSelectedId() == 1 ? projectSampleRate() : (double)sampleRateBox.getSelectedId();
    // The depth is checked again because the disabled toggle keeps its tick at 32 bit.
    o.dither = ditherToggle.getToggleState() && o.bitDepth < 32;
    o.renderTail = tailToggle.getToggleState();
    // The clamp keeps the index inside the table. Id 4 reads index 3, mode 2 at -14; no selection
    // (0) is raised to 1 and reads Off.
    const auto& choice = exportLayout::normaliseChoices[juce::jlimit (1, exportLayout::numNormaliseChoices,
                                                                      normaliseBox.getSelectedId()) -
                                                        1];
    o.normaliseMode = choice.mode;
    o.normaliseLevel = choice.level;
    return o;
}

// Keeps the order of the rows; an empty result is what makes startExport refuse a stems export.
std::vector<juce::String> ExportDialog::getSelectedStemTrackIds() const
{
    std::vector<juce::String> ids;
    for (const auto& row : stemRows)
        if (row->toggle.getToggleState())
            ids.push_back (row->trackId);
    return ids;
}

// Settings and ids are copied before any question is asked, so the export uses the state at the
// click. It goes on to runExport at once if nothing would be replaced, otherwise from the answer
// to the question.
void ExportDialog::startExport()
{
    const auto target = currentTarget();
    auto options = collectOptions();
    auto ids = getSelectedStemTrackIds();
    if (target == Target::stems && ids.empty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Export"),
                                                TRANS ("No track selected for stems."));
        return;
    }
    // A file written before is replaced only when the user says so.
    const auto existingStems = target == Target::stems ? services.exportService.getExistingStemFiles (options, ids)
                                                       : juce::Array<juce::File>();
    // Stems are checked file by file through the service, the other targets by their single path.
    // existsAsFile is false for a folder.
    if ((target != Target::stems && targetFile.existsAsFile()) || !existingStems.isEmpty())
    {
        // For a mixdown or MIDI file existingStems is empty, so the target's name is shown. One
        // existing stem is named itself; with several, say 3, the text gives the count and the
        // folder.
        const auto question =
            existingStems.isEmpty() ? plugins::i18n::format (TRANS ("\"{name}\" already exists. Replace it?"),
                                                             { { "name", targetFile.getFileName() } })
            : existingStems.size() == 1
                ? plugins::i18n::format (TRANS ("\"{name}\" already exists. Replace it?"),
                                         { { "name", existingStems[0].getFileName() } })
                : plugins::i18n::format (
                      TRANS ("{count} stems already exist in \"{folder}\". Replace them?"),
                      { { "count", juce::String (existingStems.size()) }, { "folder", targetFile.getFileName() } });
        auto box = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (existingStems.size() > 1 ? TRANS ("Replace files?") : TRANS ("Replace file?"))
                       .withMessage (question)
                       .withButton (TRANS ("Replace"))
                       .withButton (TRANS ("Cancel"))
                       .withAssociatedComponent (this);
        // Returns at once. The lambda owns copies of target, options and ids and is mutable so
        // that it can move them on.
        juce::AlertWindow::showAsync (
            box,
            [self = juce::Component::SafePointer<ExportDialog> (this), target, options, ids] (int answer) mutable
            {
                // 1 is the first button, Replace. With any other answer, or if the dialog has
                // gone, nothing is written.
                if (self != nullptr && answer == 1)
                    self->runExport (target, std::move (options), std::move (ids));
            });
        return;
    }
    runExport (target, std::move (options), std::move (ids));
}

// The task gets its own copies plus a reference to the export service, so the dialog may close
// during the export but the service has to stay alive.
void ExportDialog::runExport (Target target, services::ExportOptions options, std::vector<juce::String> ids)
{
    // deletes itself once it has shown its outcome
    auto* task = new ExportTask (services.exportService, target, std::move (options), std::move (ids));
    // Doesn't wait for the export: the task shows its progress window and reports the outcome
    // itself.
    task->launchThread (juce::Thread::Priority::normal);
}

// Cuts rows off the top of one shrinking area, so the order of the calls is the order on screen.
// The export button is taken from the bottom first, and the note gets whatever remains.
void ExportDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    auto bottom = area.removeFromBottom (juce::jmin (32, area.getHeight()));
    exportButton.setBounds (bottom.removeFromRight (juce::jmin (150, bottom.getWidth())));

    const auto nextRow = [&area]
    {
        auto row = area.removeFromTop (juce::jmin (exportLayout::rowHeight, area.getHeight()));
        area.removeFromTop (juce::jmin (exportLayout::rowGap, area.getHeight()));
        return row;
    };
    // Takes the next row, puts the label in its left 110 pixels and returns the rest for the
    // control.
    const auto labelled = [&nextRow] (juce::Label& label)
    {
        auto row = nextRow();
        label.setBounds (row.removeFromLeft (juce::jmin (exportLayout::labelWidth, row.getWidth())));
        return row;
    };
    // A hidden control uses up no row, so the rows below move up.
    const auto place = [&labelled] (juce::Label& label, juce::Component& control)
    {
        if (control.isVisible())
            control.setBounds (labelled (label));
    };

    place (targetLabel, targetBox);
    if (pathLabel.isVisible())
    {
        auto row = labelled (destinationLabel);
        changeButton.setBounds (row.removeFromRight (juce::jmin (90, row.getWidth())));
        row.removeFromRight (juce::jmin (4, row.getWidth()));
        pathLabel.setBounds (row);
    }
    place (formatLabel, formatBox);
    place (rangeLabel, rangeBox);
    place (bitDepthLabel, bitDepthBox);
    place (qualityLabel, qualityBox);
    place (sampleRateLabel, sampleRateBox);
    place (normaliseLabel, normaliseBox);
    // The dither slot is cut off even when a lossy format hides the toggle, so the tail toggle
    // keeps its position.
    if (ditherToggle.isVisible() || tailToggle.isVisible())
    {
        auto row = nextRow();
        row.removeFromLeft (juce::jmin (exportLayout::labelWidth, row.getWidth()));
        ditherToggle.setBounds (row.removeFromLeft (juce::jmin (120, row.getWidth())));
        tailToggle.setBounds (row.removeFromLeft (juce::jmin (200, row.getWidth())));
    }
    if (stemViewport.isVisible())
    {
        auto row = labelled (tracksLabel);
        allButton.setBounds (row.removeFromLeft (juce::jmin (70, row.getWidth())));
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
        noneButton.setBounds (row.removeFromLeft (juce::jmin (70, row.getWidth())));

        // Leaves at least 40 pixels for the note where there is room. At 560 x 600 with WAV stems,
        // 536 minus nine rows of 30 leaves 266; the list gets min (200, 226) = 200 and the note
        // 66.
        auto list = area.removeFromTop (juce::jmin (200, juce::jmax (0, area.getHeight() - 40)));
        list.removeFromLeft (juce::jmin (exportLayout::labelWidth, list.getWidth()));
        stemViewport.setBounds (list);
        // the list's height decides whether the scroll bar takes part of the width
        stemList.setSize (list.getWidth(), exportLayout::stemRowHeight * (int)stemRows.size());
        // Ten tracks need 240 pixels in a list 200 high, so a scroll bar appears and the toggles
        // must be narrower than the viewport to stay clear of it.
        const int width = stemViewport.getMaximumVisibleWidth();
        for (size_t i = 0; i < stemRows.size(); ++i)
            stemRows[i]->toggle.setBounds (0, (int)i * exportLayout::stemRowHeight, width, exportLayout::stemRowHeight);
        stemList.setSize (width, exportLayout::stemRowHeight * (int)stemRows.size());
    }
    noteLabel.setBounds (area);
}
} // namespace nq::ui
