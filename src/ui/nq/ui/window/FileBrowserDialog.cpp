#include "nq/ui/window/FileBrowserDialog.h"

#include <memory>
#include <utility>

namespace nq::ui
{
namespace
{
bool has (int flags, int flag) { return (flags & flag) != 0; }

class FileBrowserDialog
{
public:
    explicit FileBrowserDialog (const FileChooserRequest& request)
        : filter (has (request.flags, juce::FileBrowserComponent::canSelectFiles) ? patternsOf (request) : "",
                  has (request.flags, juce::FileBrowserComponent::canSelectDirectories) ? "*" : "", {}),
          browser (request.flags, request.initialFileOrDirectory, &filter, nullptr),
          box (request.title, {}, browser, has (request.flags, juce::FileBrowserComponent::warnAboutOverwriting),
               browser.findColour (juce::AlertWindow::backgroundColourId), nullptr)
    {
        chooseTypedFileOnEnter();
    }

    static void launch (std::shared_ptr<FileBrowserDialog> dialog, FileChooserReply reply)
    {
        auto& box = dialog->box;
        box.centreWithDefaultSize (nullptr);
        auto* callback = juce::ModalCallbackFunction::create (
            [keepAlive = std::move (dialog), reply = std::move (reply)] (int result) mutable
            {
                juce::Array<juce::File> files;
                if (result != 0)
                    for (int i = 0; i < keepAlive->browser.getNumSelectedFiles(); ++i)
                        files.add (keepAlive->browser.getSelectedFile (i));
                // The dialog is still inside its own modal callback: it goes from the queue afterwards.
                juce::MessageManager::callAsync ([finished = std::move (keepAlive)] {});
                if (reply)
                    reply (std::move (files));
            });
        box.enterModalState (true, callback, false);
    }

private:
    static juce::String patternsOf (const FileChooserRequest& request)
    {
        return request.filePatterns.containsNonWhitespaceChars() ? request.filePatterns : juce::String ("*");
    }

    /** The framework answers a typed path to a file by only opening its folder and putting the
        file's name in the field; a second Enter would then choose it. One Enter does it here. */
    void chooseTypedFileOnEnter()
    {
        for (auto* child : browser.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            {
                field->onReturnKey = [this, field, frameworks = field->onReturnKey]
                {
                    const bool typedPath = field->getText().containsChar (juce::File::getSeparatorChar());
                    if (frameworks)
                        frameworks();
                    const auto chosen = browser.getSelectedFile (0);
                    if (typedPath && !chosen.isDirectory() && browser.currentFileIsValid())
                        browser.fileDoubleClicked (chosen); // what a double click on the file does
                };
                return;
            }
    }

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;
};
} // namespace

void showFileBrowserDialog (const FileChooserRequest& request, FileChooserReply reply)
{
    FileBrowserDialog::launch (std::make_shared<FileBrowserDialog> (request), std::move (reply));
}
} // namespace nq::ui
