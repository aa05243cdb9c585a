#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace nq::services
{

/** Unpacks every entry of a ZIP archive into a folder, refusing what could write elsewhere or
    fill the disk: link entries, absolute or escaping paths, writes through a link already in
    the folder, declared sizes adding up to more than maxTotalBytes and an entry yielding more
    (or, damaged, less) than it declared. shouldCancel is asked before every entry and between chunks of one;
    onEntryDone gets the number of entries finished. What was written stays for the caller to
    clean up. A cancel fails with the code cancelled; a refusal says why in the reader's words
    (English), with unsupportedContent for what the archive holds and fileAccess for a write
    that failed. Any thread; blocks. */
core::Result<void> extractArchive (juce::ZipFile& archive, const juce::File& targetFolder, juce::int64 maxTotalBytes,
                                   const std::function<bool()>& shouldCancel,
                                   const std::function<void (int)>& onEntryDone);
} // namespace nq::services
