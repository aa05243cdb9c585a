#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace nq::services
{
/** How an extraction ended. */
struct ExtractionOutcome
{
    enum class Kind
    {
        done,
        cancelled,
        refused
    };
    Kind kind = Kind::done;
    juce::String error; // why it was refused, in the reader's words (English)
};

/** Unpacks every entry of a ZIP archive into a folder, refusing what could write elsewhere or
    fill the disk: link entries, absolute or escaping paths, writes through a link already in
    the folder, declared sizes adding up to more than maxTotalBytes and an entry yielding more
    (or, damaged, less) than it declared. shouldCancel is asked before every entry and between chunks of one;
    onEntryDone gets the number of entries finished. What was written stays for the caller to
    clean up. Any thread; blocks. */
ExtractionOutcome extractArchive (juce::ZipFile& archive, const juce::File& targetFolder, juce::int64 maxTotalBytes,
                                  const std::function<bool()>& shouldCancel,
                                  const std::function<void (int)>& onEntryDone);
} // namespace nq::services
