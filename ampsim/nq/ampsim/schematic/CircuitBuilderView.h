#pragma once

#include "nq/ampsim/schematic/BuilderDomain.h"
#include "nq/plugins/graph/GraphCanvas.h"
#include "nq/plugins/graph/NodeInspector.h"
#include "nq/plugins/graph/NodePalette.h"
#include "nq/plugins/ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::plugins::ui
{
class AssetLibrary;
}

namespace nq::ampsim
{
class AmpSimProcessor;

/**
    The board editor of a builder: blocks from a palette wired on a board and set in an inspector. The
    graph is validated after every burst of changes, applied to the rig at once in live mode (or with
    the play button), and opened and saved as a file. Everything that differs between amp and pedal is
    the domain's. Message thread.
*/
class CircuitBuilderView
    : public juce::Component
    , public juce::DragAndDropContainer
    , private juce::ValueTree::Listener
    , private juce::AsyncUpdater
{
public:
    CircuitBuilderView (AmpSimProcessor& processor, std::unique_ptr<BuilderDomain> domain,
                        const plugins::ui::AssetLibrary& assets);
    ~CircuitBuilderView() override;

    /** Called by the back button. */
    std::function<void()> onClose;

    /** Asks for a file and loads it (asynchronous). */
    void openFile();
    /** Asks for a file and writes the graph to it (asynchronous). */
    void saveFile();
    void apply();
    void validateNow();
    void documentChanged();

    /** The steps after the dialogs, for a chosen file. */
    void openChosenFile (const juce::File& file);
    /** Writes to the chosen file with the domain's extension; when forcing the extension names
        another file that exists, asks first and writes only on OK. */
    void saveToChosenFile (const juce::File& chosen);
    /** The file a save proposes: the document's name made legal, in the domain's folder. */
    juce::File proposedSaveFile() const;

    void setLive (bool live);
    bool isLive() const;

    plugins::graph::GraphCanvas& getCanvas() noexcept { return canvas; }
    BuilderDomain& getDomain() noexcept { return *domain; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    juce::Colour getStatusColour() const { return statusLabel.findColour (juce::Label::textColourId); }
    juce::ComboBox& getTemplateBox() noexcept { return templateBox; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    plugins::graph::NodeInspector& getInspector() noexcept { return inspector; }
    plugins::graph::NodePalette& getPalette() noexcept { return palette; }
    /** Asks the user an OK/Cancel question and answers asynchronously; a message box by default. */
    std::function<void (const juce::String& question, std::function<void (bool ok)> answer)> askToReplace;

    void paint (juce::Graphics&) override;
    void resized() override;

    plugins::ui::IconButton backButton;
    juce::ComboBox templateBox;
    plugins::ui::IconButton undoButton, redoButton, deleteButton, expertButton, openButton, saveButton, playButton,
        liveButton;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void handleAsyncUpdate() override;
    void writeFile (const juce::File& file);
    void showStatus (const juce::String& text, juce::Colour colour);

    AmpSimProcessor& processor;
    std::unique_ptr<BuilderDomain> domain;
    plugins::graph::GraphDocument& document;
    juce::UndoManager& undoManager;
    juce::ValueTree documentState; // listeners belong to a tree handle, so the editor keeps its own
    bool pending = false;
    juce::Label nameLabel;
    juce::TextEditor nameEditor;
    juce::Label statusLabel;
    plugins::graph::NodePalette palette;
    juce::Viewport paletteViewport;
    plugins::graph::GraphCanvas canvas;
    juce::Viewport canvasViewport;
    plugins::graph::NodeInspector inspector;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CircuitBuilderView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircuitBuilderView)
};
} // namespace nq::ampsim
