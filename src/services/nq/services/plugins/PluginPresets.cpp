// User presets (".nqpreset" snapshots of a hosted plug-in's state) and the plug-ins' own programs.
#include "nq/services/plugins/PluginService.h"

#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"
#include "nq/engine/EngineContext.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/KnownPlugins.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/core/PropertyStorage.h"

#include <algorithm>

namespace nq::services
{
namespace
{
const juce::String presetExtension { ".nqpreset" };
// Room for a large plug-in state; a bigger file is not one of ours.
constexpr std::int64_t maxPresetBytes = 64 * 1024 * 1024;

// Saving, loading and deleting all pass the name through here, so the same typed text leads to the
// same file. Characters not allowed in file names are dropped, path separators among them:
// "Lead/Wide" becomes "LeadWide", and both spellings mean one preset.
juce::String legalPresetName (const juce::String& typed) { return juce::File::createLegalFileName (typed.trim()); }

// The description of a plug-in that is not loaded still carries its name and maker from the node.
juce::String identifierOf (const te::ExternalPlugin& plugin)
{
    // The identifier kept in the node goes first; one is built from the description only when the
    // node has none.
    const auto stored = plugin.state[te::IDs::identifier].toString();
    return stored.isNotEmpty() ? stored : plugin.getPluginDescription().createIdentifierString();
}
} // namespace

// The folder depends on maker and name only, not on the identifier, so two installations or
// formats of one plug-in share their presets. That is why loadUserPreset compares the owner
// written in the file.
juce::File PluginService::presetFolderFor (const juce::PluginDescription& description) const
{
    const auto folderName = description.manufacturerName.isNotEmpty()
                                ? description.manufacturerName + " - " + description.name
                                : description.name;
    return engineContext.getEngine().getPropertyStorage().getAppPrefsFolder().getChildFile ("Presets").getChildFile (
        juce::File::createLegalFileName (folderName));
}

juce::File PluginService::presetFolderFor (const te::ExternalPlugin& plugin) const
{
    return presetFolderFor (plugin.getPluginDescription());
}

// Works only on a loaded plug-in, since the state comes from the live instance. It does not ask
// whether a preset of that name exists, and it opens no undo step because the edit is not changed.
core::Result<void> PluginService::saveUserPreset (const juce::String& insertId, const juce::String& presetName)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    // Tested after cleaning, so a name made only of forbidden characters is refused too; otherwise
    // the file would consist of the extension alone.
    const auto name = legalPresetName (presetName);
    if (name.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "The preset needs a name.");
    auto* processor = plugin->getAudioPluginInstance();
    if (processor == nullptr)
        return serviceError (core::ErrorCode::notAvailable, "The plugin is not loaded.");

    // The text is JUCE's own Base64 form, which begins with the byte count and a dot. Only
    // MemoryBlock::fromBase64Encoding reads it back, as loadUserPreset does.
    juce::MemoryBlock stateData;
    processor->getStateInformation (stateData);
    juce::XmlElement root ("NQPRESET");
    root.setAttribute ("plugin", identifierOf (*plugin));
    root.setAttribute ("name", name);
    root.addTextElement (stateData.toBase64Encoding());

    const auto file = presetFolderFor (*plugin).getChildFile (name + presetExtension);
    (void)file.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    if (auto written = files::writeText (file, root.toString()); !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not write the preset: {path}",
                             { { "path", file.getFullPathName() } }, written.error());
    return {};
}

// Every check, from the lock to the decoded state and the live instance, comes before the undo
// step, so a refused preset leaves neither a change nor an empty step.
core::Result<void> PluginService::loadUserPreset (const juce::String& insertId, const juce::String& presetName)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    // Saving has no such test; loading needs it because it changes the insert.
    if (auto unlocked = checkUnlocked (*plugin); !unlocked)
        return unlocked;

    const auto file = presetFolderFor (*plugin).getChildFile (legalPresetName (presetName) + presetExtension);
    const auto unreadable = [&file]
    {
        return serviceError (core::ErrorCode::fileAccess, "Could not read the preset: {path}",
                             { { "path", file.getFullPathName() } });
    };

    // A preset is a small document from a user folder: a regular file of bounded size and nesting.
    const auto read = files::readGuardedXml (file, { maxPresetBytes, "Preset" });
    // A missing file, one over the limit, broken XML and a foreign root element all give the same
    // error.
    if (!read || !(*read)->hasTagName ("NQPRESET"))
        return unreadable();
    const auto& root = *read;
    // saved where the plug-in lay elsewhere, a preset names it by another identifier
    if (const auto owner = root->getStringAttribute ("plugin");
        owner != identifierOf (*plugin) &&
        !te::isStoredPlugin (plugin->getPluginDescription(), te::StoredPlugin::fromIdentifier (owner)))
        return serviceError (core::ErrorCode::invalidRequest, "The preset belongs to a different plugin.");

    juce::MemoryBlock stateData;
    // Trimming removes white space that the XML layout may put around the text. Even an empty
    // state is written with its byte count, so empty text means damage.
    const auto encoded = root->getAllSubText().trim();
    if (encoded.isEmpty() || !stateData.fromBase64Encoding (encoded))
        return serviceError (core::ErrorCode::fileAccess, "The preset is damaged.");

    auto* processor = plugin->getAudioPluginInstance();
    if (processor == nullptr)
        return serviceError (core::ErrorCode::notAvailable, "The plugin is not loaded.");

    // The step must be open before the state changes, so that the change recorded by
    // changeStateUndoably belongs to "Load preset".
    project.beginUndoStep (TRANS ("Load preset"));
    plugin->changeStateUndoably ([&]
                                 { processor->setStateInformation (stateData.getData(), (int)stateData.getSize()); });
    return {};
}

// Needs the insert only to find the folder, so it also works while the plug-in is not loaded. Undo
// does not bring the file back.
core::Result<void> PluginService::deleteUserPreset (const juce::String& insertId, const juce::String& presetName)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    const auto file = presetFolderFor (*plugin).getChildFile (legalPresetName (presetName) + presetExtension);
    // A file that exists but cannot be deleted reports the same error as a missing one.
    if (!file.existsAsFile() || !file.deleteFile())
        return serviceError (core::ErrorCode::notFound, "Preset not found.");
    return {};
}

// An unknown insert gives an empty list, just like a plug-in without presets.
juce::StringArray PluginService::getUserPresets (const juce::String& insertId) const
{
    juce::StringArray names;
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return names;
    for (const auto& file :
         presetFolderFor (*plugin).findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
        names.add (file.getFileNameWithoutExtension());
    // Natural order ignoring case: "Pad 2" comes before "pad 10".
    std::sort (names.begin(), names.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });
    return names;
}

// Starts from the known plug-ins, not from the folders on disk, so presets of a plug-in that is no
// longer known do not appear. Two known entries with the same maker and name share a folder, and
// each lists its files under its own identifier. Entries follow the plug-in list and are not
// sorted by name.
juce::Array<UserPresetEntry> PluginService::getAllUserPresets (bool instrumentsOnly) const
{
    juce::Array<UserPresetEntry> result;
    for (const auto& description : getKnownPluginList().getTypes())
    {
        if (instrumentsOnly && !description.isInstrument)
            continue;
        for (const auto& file :
             presetFolderFor (description).findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
            result.add ({ description.createIdentifierString(), description.name, file.getFileNameWithoutExtension() });
    }
    return result;
}

// The position in the list is the index that loadFactoryProgram expects, so callers must not sort
// or filter it.
juce::StringArray PluginService::getFactoryPrograms (const juce::String& insertId) const
{
    juce::StringArray names;
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return names;
    auto* processor = plugin->getAudioPluginInstance();
    const int count = plugin->getNumPrograms();
    // Names come from the live instance; without one the loop does not run and the list stays
    // empty.
    for (int i = 0; i < count && processor != nullptr; ++i)
        names.add (processor->getProgramName (i));
    // Many plug-ins report a single nameless program because hosts expect at least one. A single
    // program with a name is kept.
    if (names.size() == 1 && names[0].trim().isEmpty())
        names.clear(); // a plug-in with no real programs
    return names;
}

core::Result<void> PluginService::loadFactoryProgram (const juce::String& insertId, int programIndex)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    if (auto unlocked = checkUnlocked (*plugin); !unlocked)
        return unlocked;
    // Indices start at 0: with 8 programs, 7 is the last one accepted. Testing before the undo
    // step keeps a bad index from leaving an empty step.
    if (programIndex < 0 || programIndex >= plugin->getNumPrograms())
        return serviceError (core::ErrorCode::invalidRequest, "Program does not exist.");

    project.beginUndoStep (TRANS ("Load program"));
    // Wrapped like the preset's state change, so that undo returns to the state before the program
    // was chosen.
    plugin->changeStateUndoably ([&] { plugin->setCurrentProgram (programIndex, true); });
    return {};
}
} // namespace nq::services
