/*
 * Loads an edit from its XML file and saves it back. Loading goes from guarded parsing through the
 * content limits and the root type to a state tree, and an Edit is constructed only once these
 * have passed; the first failure is handed on as the error. Saving flushes the edit into its state
 * tree, writes that tree as XML and then clears the changed status. The variants returning a
 * pointer or a bool log the error's message instead of passing it on.
 */
#include "nq/te/model/EditFileOperations.h"

#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"
#include "nq/te/model/EditContents.h"

namespace nq::te
{
using nq::core::ErrorCode;
using nq::core::fail;

nq::core::Result<std::unique_ptr<Edit>> readEditFile (EngineBase& engine, const juce::File& file, Edit::EditRole role)
{
    auto path = file.getFullPathName().toStdString();
    if (!file.existsAsFile())
        return fail (ErrorCode::notFound, "Edit file not found: " + path);

    // A FIFO or a device is refused before anything waits on it, and the framework's parser, which
    // recurses per element, only sees text whose depth has been counted.
    auto xml = nq::files::readGuardedXml (file, { maxEditFileSize, "Edit file", maxEditNesting });
    if (!xml)
        return std::unexpected (xml.error());

    auto state = editStateFromXml (**xml, file);
    if (!state)
        return std::unexpected (state.error());
    return std::make_unique<Edit> (engine, *state, role, file);
}

nq::core::Result<juce::ValueTree> editStateFromXml (const juce::XmlElement& xml, const juce::File& file)
{
    // More than the program can play is refused before a single track or plug-in is built.
    if (auto fits = checkEditContents (xml, file.getFullPathName()); !fits)
        return std::unexpected (fits.error());

    // The root type is tested on the converted tree, so well-formed XML with another root is
    // refused here and not by the parser.
    auto state = juce::ValueTree::fromXml (xml);
    if (!state.isValid() || !state.hasType (IDs::EDIT))
        return fail (ErrorCode::unsupportedContent, "Not an edit file: " + file.getFullPathName().toStdString());
    return state;
}

std::unique_ptr<Edit> loadEditFromFile (EngineBase& engine, const juce::File& file, Edit::EditRole role)
{
    auto result = readEditFile (engine, file, role);
    if (!result)
    {
        juce::Logger::writeToLog (juce::String (result.error().message));
        return {};
    }
    // The pointer has to be moved out of the result, since a unique_ptr cannot be copied.
    return std::move (*result);
}

nq::core::Result<void> writeStateToFileAtomically (const juce::ValueTree& state, const juce::File& target)
{
    auto path = target.getFullPathName().toStdString();
    // An invalid tree has no XML form and gives null, which is reported before the target is
    // touched.
    auto xml = state.createXml();
    if (xml == nullptr)
        return fail (ErrorCode::failed, "Nothing to write: " + path);

    return nq::files::writeText (target, xml->toString());
}

//==============================================================================
EditFileOperations::EditFileOperations (Edit& e) : edit (e) {}

nq::core::Result<void> EditFileOperations::writeToFile (const juce::File& file)
{
    if (file == juce::File())
        return fail (ErrorCode::invalidRequest, "The edit has no file.");
    // Flushing comes first because the state tree is what gets written; changes still held outside
    // it would be missing from the file.
    edit.flushState();
    auto result = writeStateToFileAtomically (edit.state, file);
    // A failed write leaves the changed status alone, so a later save without force does not take
    // the edit for saved.
    if (result)
        edit.resetChangedStatus();
    return result;
}

bool EditFileOperations::save (bool, bool forceSaveEvenIfNotModified, bool)
{
    // An unchanged edit is still written when its file no longer exists.
    if (!forceSaveEvenIfNotModified && !edit.hasChangedSinceSaved() && edit.getEditFile().existsAsFile())
        return true;
    auto result = writeToFile (edit.getEditFile());
    if (!result)
        juce::Logger::writeToLog (juce::String (result.error().message));
    return result.has_value();
}

bool EditFileOperations::saveAs (const juce::File& newFile)
{
    auto result = writeToFile (newFile);
    if (!result)
    {
        juce::Logger::writeToLog (juce::String (result.error().message));
        return false;
    }
    // The edit takes the new file only after the write succeeded; on failure it keeps its previous
    // one.
    edit.setEditFile (newFile);
    return true;
}
} // namespace nq::te
