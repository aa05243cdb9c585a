#pragma once

#include "nq/te/model/Edit.h"

#include "nq/core/Error.h"

#include <memory>

namespace nq::te
{
/** Limits of what readEditFile accepts; real edits stay far below them. */
constexpr juce::int64 maxEditFileSize = 512 * 1024 * 1024;
constexpr int maxEditNesting = 1000;

/** Reads an edit file. A file that does not exist, cannot be read, is not well-formed
    XML (a truncated file), or whose root is not an edit gives an error and no edit. */
nq::core::Result<std::unique_ptr<Edit>> readEditFile (EngineBase&, const juce::File&,
                                                      Edit::EditRole = Edit::forEditing);

/** The state tree of an edit file's parsed text, after the checks readEditFile makes: more than the
    program can play, or a root that is not an edit, gives an error. Any thread: the tree has no
    listeners until an edit is built on it. */
nq::core::Result<juce::ValueTree> editStateFromXml (const juce::XmlElement&, const juce::File&);

/** readEditFile without the reason: null on failure (the reason goes to the log). */
std::unique_ptr<Edit> loadEditFromFile (EngineBase&, const juce::File&, Edit::EditRole = Edit::forEditing);

/** Writes a state tree as XML atomically (nq::files::writeText). On failure the target is
    untouched and the error's message is the reason (nq::files::reasonOf). */
nq::core::Result<void> writeStateToFileAtomically (const juce::ValueTree& state, const juce::File& target);

/** Saving an edit to its file. */
class EditFileOperations
{
public:
    explicit EditFileOperations (Edit&);

    /** Flushes the state and writes the edit file. True only when the file was written;
        then the edit no longer counts as changed. Without changes and without force,
        nothing is written and the result is true. No dialog is shown by this layer. */
    bool save (bool warnOfFailure, bool forceSaveEvenIfNotModified, bool offerToDiscardChanges);
    /** Writes the edit to another file, which becomes its file on success. */
    bool saveAs (const juce::File& newFile);
    /** The same as save, with the reason of a failure. */
    nq::core::Result<void> writeToFile (const juce::File&);

    const juce::File& getEditFile() const noexcept { return edit.getEditFile(); }

private:
    Edit& edit;
};
} // namespace nq::te
