#pragma once

#include "nq/ui/window/ScopedReplacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::ui
{
/** What the views ask of a file chooser. */
struct FileChooserRequest
{
    juce::String title;
    juce::File initialFileOrDirectory;
    juce::String filePatterns; // e.g. "*.wav;*.aif"; empty shows every file
    int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
};

/** Called once with the chosen files; an empty list means the user cancelled. */
using FileChooserReply = std::function<void (juce::Array<juce::File>)>;
using FileChooserHandler = std::function<void (const FileChooserRequest&, FileChooserReply)>;

/** The one way the views choose files: by default the desktop's chooser, or our framework dialog
    where the desktop has none (FileBrowserDialog.h), shown asynchronously. A handler put in
    place may reply before this returns. Message thread only. */
void chooseFiles (const FileChooserRequest& request, FileChooserReply reply);

/** Puts a handler in place of the current one for its lifetime (tests script the answer with
    it); the one before comes back when it ends. Scopes end in the reverse order of creation. */
class ScopedFileChooserHandler : private ScopedReplacement<FileChooserHandler>
{
public:
    explicit ScopedFileChooserHandler (FileChooserHandler handler);
};
} // namespace nq::ui
