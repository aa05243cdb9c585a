#pragma once

#include "nq/ui/window/FileChooserSeam.h"

namespace nq::ui
{
/** The framework's own file dialog, which the file chooser shows where the desktop offers none.
    Unlike the framework's chooser, a full path to a file typed into its file field chooses that
    file on the first Enter; a path to a folder still opens the folder. Asynchronous: the reply
    comes once, when the dialog closes. Message thread only. */
void showFileBrowserDialog (const FileChooserRequest& request, FileChooserReply reply);
} // namespace nq::ui
