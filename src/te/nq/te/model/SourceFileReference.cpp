/*
 * Converts between a file and the text stored for it in a tree property. Nothing is cached, so an
 * undo or a moved edit file shows at the next getFile().
 */
#include "nq/te/model/SourceFileReference.h"

#include "nq/te/model/Edit.h"

namespace nq::te
{
SourceFileReference::SourceFileReference (Edit& e, const juce::ValueTree& v, const juce::Identifier& p)
    : edit (e), state (v), property (p)
{
}

juce::File SourceFileReference::getFile() const { return findFileFromString (edit, state[property].toString()); }

void SourceFileReference::setToFile (const juce::File& f, bool useRelativePath, bool)
{
    state.setProperty (property, makeSourceText (edit, f, useRelativePath), edit.getUndoManagerPtr());
}

bool SourceFileReference::isEmpty() const { return state[property].toString().isEmpty(); }

juce::File SourceFileReference::findFileFromString (const Edit& edit, const juce::String& text)
{
    if (text.isEmpty())
        return {};
    if (juce::File::isAbsolutePath (text))
        return juce::File (text);
    // A relative text has no base until the edit has a file, so it resolves to no file.
    if (edit.getEditFile() == juce::File())
        return {};
    return edit.getSourceFolder().getChildFile (text);
}

juce::String SourceFileReference::makeSourceText (const Edit& edit, const juce::File& f, bool useRelativePath)
{
    // No file is stored as empty text, which is what isEmpty() tests for.
    if (f == juce::File())
        return {};
    auto folder = edit.getProjectFolder();
    // With the edit in /songs/a, /songs/a/audio/x.wav is stored as "audio/x.wav", while
    // /other/x.wav keeps its full path.
    if (useRelativePath && edit.getEditFile() != juce::File() && f.isAChildOf (folder))
        return f.getRelativePathFrom (folder);
    return f.getFullPathName();
}
} // namespace nq::te
