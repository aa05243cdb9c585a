#include "nq/ui/window/FileChooserSeam.h"

#include "nq/ui/window/FileBrowserDialog.h"

#include <memory>
#include <utility>

namespace nq::ui
{
namespace
{
void showNativeFileChooser (const FileChooserRequest& request, FileChooserReply reply)
{
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        showFileBrowserDialog (request, std::move (reply));
        return;
    }
    auto chooser =
        std::make_shared<juce::FileChooser> (request.title, request.initialFileOrDirectory, request.filePatterns);
    auto& shown = *chooser;
    // The callback keeps the chooser alive while it is open; it is still inside its own call
    // when it answers, so it is let go only from the message queue afterwards.
    shown.launchAsync (
        request.flags,
        [keepAlive = std::move (chooser), reply = std::move (reply)] (const juce::FileChooser& done) mutable
        {
            auto files = done.getResults();
            juce::MessageManager::callAsync ([finished = std::move (keepAlive)] {});
            if (reply)
                reply (std::move (files));
        });
}

FileChooserHandler& currentFileChooser()
{
    static FileChooserHandler handler = showNativeFileChooser;
    return handler;
}
} // namespace

void chooseFiles (const FileChooserRequest& request, FileChooserReply reply)
{
    // A copy: a handler may end its own scope while it runs.
    const auto handler = currentFileChooser();
    handler (request, std::move (reply));
}

ScopedFileChooserHandler::ScopedFileChooserHandler (FileChooserHandler handler)
    : ScopedReplacement (currentFileChooser(), std::move (handler))
{
    jassert (currentFileChooser() != nullptr);
}
} // namespace nq::ui
