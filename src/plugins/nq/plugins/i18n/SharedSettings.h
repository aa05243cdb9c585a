#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::plugins::i18n
{

/**
    The settings file that every program of the suite shares ("common.json"): a JSON object of texts.

    Nothing is cached; every call reads the file again, so a change made by another program is seen at once.
    Writing rewrites the whole object and keeps members this program does not know.
*/
class SharedSettings
{
public:
    explicit SharedSettings (juce::File file);

    /** A larger file reads as no settings at all. */
    static constexpr std::int64_t maxFileSize = 1024 * 1024;

    /** "common.json" in the suite's folder "Tolvane" of the user's application-data folder. */
    static juce::File defaultFile();

    /** The parsed file; void when it is missing, not a regular file, too large, nested too deeply or not valid JSON. */
    juce::var load() const;

    /** The member as text; empty when the file is missing, not an object or lacks the key. */
    juce::String getValue (const juce::String& key) const;

    /** Sets the member and replaces the file (temporary file, CRLF); a fileAccess error when it cannot be written. */
    core::Result<void> setValue (const juce::String& key, const juce::String& value) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};

} // namespace nq::plugins::i18n
