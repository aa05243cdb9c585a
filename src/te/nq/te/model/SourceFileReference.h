#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class Edit;

/** The file a clip plays, kept in its `source` property: a path relative to the
    project folder (the edit file's folder) when the file lies inside it, else a full path. */
class SourceFileReference
{
public:
    SourceFileReference (Edit&, const juce::ValueTree& itemState, const juce::Identifier& property);

    /** The file the reference names (it need not exist). */
    juce::File getFile() const;
    /** Points the reference at a file; relative to the project folder when asked and possible.
        `asynchronous` is accepted for callers; the write always happens at once. */
    void setToFile (const juce::File&, bool useRelativePath = true, bool asynchronous = false);
    bool isEmpty() const;

    /** Resolves a stored source text for an edit: full paths as they are, others against the project folder. */
    static juce::File findFileFromString (const Edit&, const juce::String& text);
    /** The text stored for a file. */
    static juce::String makeSourceText (const Edit&, const juce::File&, bool useRelativePath);

private:
    Edit& edit;
    juce::ValueTree state;
    juce::Identifier property;
};
} // namespace nq::te
