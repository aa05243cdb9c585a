/*
 * Connects a folder chooser, a file tree read on a background thread, the preview service and a
 * waveform. A choice in the chooser goes to setRoot, and a selection in the tree goes to
 * selectionChanged, which sets currentFile, the drag text, the thumbnail and the label together.
 * Audition and painting then work from currentFile, while insertion leaves through onInsertFiles
 * with paths read afresh from the tree.
 */
#include "nq/ui/window/MediaBrowser.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/services/clips/WaveformService.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
const juce::String dragPrefix ("nq-media:");

bool isMidiFile (const juce::File& file) { return file.hasFileExtension ("mid;midi"); }
} // namespace

MediaBrowser::MediaBrowser (services::PreviewService& previewService, services::WaveformService& waveformService)
    : preview (previewService), waveforms (waveformService),
      audition (Icon::play, TRANS ("Audition the selected file (Space in the browser)"), {}),
      insert (Icon::addAudio, TRANS ("Insert at the cursor on the selected track (double-click)"), {})
{
    // The thread must run before a folder is set, since the directory list is read on it.
    fileThread.startThread();

    rootChooser.addItem (TRANS ("Home folder"), 1);
    rootChooser.addItem (TRANS ("Music"), 2);
    rootChooser.addItem (TRANS ("Desktop"), 3);
    rootChooser.setTooltip (TRANS ("Start folder of the file tree"));
    rootChooser.onChange = [this]
    {
        const auto id = rootChooser.getSelectedId();
        const auto where = id == 2   ? juce::File::userMusicDirectory
                           : id == 3 ? juce::File::userDesktopDirectory
                                     : juce::File::userHomeDirectory;
        setRoot (juce::File::getSpecialLocation (where));
    };

    tree.setItemHeight (20);
    tree.setMultiSelectEnabled (true);
    tree.setDragAndDropDescription (dragPrefix);
    tree.addListener (this);

    info.setFont (12.0f);
    info.setColour (juce::Label::textColourId, theme::textSecondary);
    info.setText (TRANS ("Choose a file (audio or MIDI): waveform and audition appear here. "
                         "Dragging drops the file into the arrangement."),
                  juce::dontSendNotification);

    audition.setOnColour (theme::meterLow);
    audition.onClick = [this] { togglePreview(); };
    insert.onClick = [this] { insertSelection(); };

    addAndMakeVisible (rootChooser);
    addAndMakeVisible (tree);
    addAndMakeVisible (info);
    addAndMakeVisible (audition);
    addAndMakeVisible (insert);

    // Sent synchronously so that onChange, assigned above, runs now and fills the tree with the
    // home folder.
    rootChooser.setSelectedId (1, juce::sendNotificationSync);
    startTimerHz (10);
}

MediaBrowser::~MediaBrowser()
{
    // The timer and the listener go first so that neither calls back during the teardown. Clearing
    // the directory list ends its scan before the thread is stopped, which is given up to 2000 ms.
    stopTimer();
    tree.removeListener (this);
    thumbnail.reset();
    directory.clear();
    fileThread.stopThread (2000);
}

juce::StringArray MediaBrowser::getSelectedAudioFiles() const
{
    juce::StringArray paths;
    for (int i = 0; i < tree.getNumSelectedFiles(); ++i)
        if (const auto file = tree.getSelectedFile (i); file.existsAsFile())
            paths.add (file.getFullPathName());
    return paths;
}

void MediaBrowser::setRoot (const juce::File& folder)
{
    const auto shown = folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    directory.setDirectory (shown, true, true);
    // setDirectory does not read a folder again that is already shown; the refresh does.
    directory.refresh();
}

void MediaBrowser::selectionChanged()
{
    // The first selected file becomes the current one for waveform and audition; dragging and
    // inserting take them all. Folders alone leave currentFile empty, so the thumbnail is dropped
    // and the label keeps its last text.
    const auto files = getSelectedAudioFiles();
    currentFile = files.isEmpty() ? juce::File() : juce::File (files[0]);
    tree.setDragAndDropDescription (dragPrefix + files.joinIntoString ("\n"));

    const bool midi = isMidiFile (currentFile);
    thumbnail = currentFile.existsAsFile() && !midi ? waveforms.createThumbnail (currentFile, *this) : nullptr;
    audition.setEnabled (!midi);

    if (currentFile.existsAsFile())
    {
        const auto more = files.size() < 2 ? juce::String()
                                           : plugins::i18n::format (TRANS ("   (+{count} more)"),
                                                                    { { "count", juce::String (files.size() - 1) } });
        const auto text = midi ? currentFile.getFileName() +
                                     TRANS ("   MIDI file: inserting creates one clip per track of the file") + more
                               : currentFile.getFileName() + "   " +
                                     juce::String (preview.getFileLengthSeconds (currentFile), 1) + " s" + more;
        info.setText (text, juce::dontSendNotification);
    }
    repaint();
}

void MediaBrowser::togglePreview()
{
    // A running preview is stopped whatever file it plays, so after selecting another file one
    // press stops and the next one starts it.
    if (preview.isPlaying())
    {
        preview.stop();
        return;
    }
    if (!currentFile.existsAsFile())
        return;
    if (auto started = preview.play (currentFile, 0.0); !started)
        juce::Logger::writeToLog ("Vorschau: " + juce::String::fromUTF8 (started.error().message.c_str()));
}

void MediaBrowser::insertSelection()
{
    const auto files = getSelectedAudioFiles();
    if (onInsertFiles && !files.isEmpty())
        onInsertFiles (files);
}

void MediaBrowser::fileDoubleClicked (const juce::File& file)
{
    if (file.existsAsFile() && onInsertFiles)
        onInsertFiles (juce::StringArray (file.getFullPathName()));
}

void MediaBrowser::poll()
{
    const bool playing = preview.isPlaying();
    // No notification here: JUCE would treat the change as a click, and togglePreview would run
    // from the poll.
    audition.setToggleState (playing, juce::dontSendNotification);
    if (playing)
        repaint (bottomStrip);
}

void MediaBrowser::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (waveformBox.toFloat(), 4.0f);

    // Written as a negation so that a NaN length also ends here, before it reaches drawChannels.
    if (thumbnail == nullptr || !(thumbnail->getTotalLength() > 0.0))
        return;
    g.setColour (theme::accent.withAlpha (0.8f));
    thumbnail->drawChannels (g, waveformBox.reduced (2), 0.0, thumbnail->getTotalLength(), 1.0f);

    const auto length = preview.getLengthSeconds();
    // The cursor shows only while the file playing is the selected one, and the length check keeps
    // the division valid. At 2 s of 8 s in a box 528 wide from x = 64 it stands at 64 + 132 = 196.
    if (preview.isPlaying() && preview.getCurrentFile() == currentFile && length > 0.0)
    {
        const auto x = waveformBox.getX() + (int)(preview.getPositionSeconds() / length * waveformBox.getWidth());
        g.setColour (theme::textPrimary);
        g.drawVerticalLine (x, (float)waveformBox.getY(), (float)waveformBox.getBottom());
    }
}

void MediaBrowser::resized()
{
    const auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const int width = juce::jmax (0, w - 16);

    // The bottom strip is taken first, so a low panel loses the tree and the top row before the
    // buttons. At 600 by 300 the strip starts at y = 228, the buttons take 48 pixels from x = 8,
    // the waveform box is 528 wide from x = 64, and the tree gets 200 pixels from y = 28. The
    // lower limits of 0 keep a tiny panel from making negative sizes.
    const int s = juce::jmin (h, 72);
    bottomStrip = { x, y + h - s, w, s };
    const juce::Rectangle<int> inner (x + 8, y + h - s + 4, width, juce::jmax (0, s - 8));
    auto buttons = inner.withWidth (juce::jmin (width, 48));
    const auto upper = buttons.removeFromTop (inner.getHeight() / 2);
    audition.setBounds (upper.reduced (2));
    insert.setBounds (buttons.reduced (2));
    waveformBox = inner.withTrimmedLeft (juce::jmin (width, 56));

    const int t = juce::jmin (h - s, 28);
    auto top = juce::Rectangle<int> (x + 8, y + 4, width, juce::jmax (0, t - 8));
    rootChooser.setBounds (top.removeFromLeft (juce::jmin (width, 180)));
    top.removeFromLeft (juce::jmin (8, top.getWidth()));
    info.setBounds (top);

    tree.setBounds (x + 8, y + t, width, juce::jmax (0, h - s - t));
}
} // namespace nq::ui
