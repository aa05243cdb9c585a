/*
 * Keeps one flat list of presets, the factory ones in the order they were registered and then the
 * user's files by name, and moves parameter state between that list, the disk and the plugin's
 * state tree. Every rescan rebuilds the list from the factory presets and the folder and then
 * tells the listeners, so an index holds only until the next rescan. The current preset is
 * remembered by name in the state tree, and its index is looked up when needed. Both kinds of
 * preset are loaded through applyXml, which checks the text before it changes any parameter.
 */
#include "nq/plugins/presets/PresetManager.h"

#include "nq/core/GuardedRead.h"
#include "nq/files/FileWrite.h"
#include "nq/plugins/StoredState.h"
#include "nq/plugins/i18n/Format.h"

#include <algorithm>

namespace nq::plugins::presets
{
namespace
{
// Lives in the state tree itself, so code that replaces the tree has to set it again afterwards,
// as applyXml does.
const juce::Identifier presetNameProperty { "presetName" };

std::unexpected<core::Error> failure (core::ErrorCode code, const char* text)
{
    return core::fail (code, juce::translate (text).toStdString());
}

// Translates the text with its placeholder still in it, so that the lookup key stays constant, and
// fills in the value afterwards.
std::unexpected<core::Error> failure (core::ErrorCode code, const char* text, const char* placeholder,
                                      const juce::String& value)
{
    return core::fail (code, i18n::format (juce::translate (text), { { placeholder, value } }).toStdString());
}
} // namespace

juce::File PresetManager::userFolderFor (const juce::String& productName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tolvane")
        .getChildFile (productName)
        .getChildFile ("presets");
}

// The list holds only user presets at first; each addFactoryPreset call then puts its preset ahead
// of them.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterState, juce::File folder)
    : state (parameterState), userFolder (std::move (folder))
{
    rescanUserPresets();
}

// Empty while the state carries no preset name.
juce::String PresetManager::getCurrentName() const { return state.state.getProperty (presetNameProperty).toString(); }

// Gives -1 when no listed preset has the current name, for instance after that preset was deleted.
// loadNext and loadPrevious rely on this value.
int PresetManager::getCurrentIndex() const
{
    const auto current = getCurrentName();
    const auto found =
        std::find_if (presets.begin(), presets.end(), [&current] (const PresetInfo& p) { return p.name == current; });
    return found == presets.end() ? -1 : static_cast<int> (found - presets.begin());
}

void PresetManager::setInstanceParameters (juce::StringArray ids) { instanceParameters = std::move (ids); }

juce::String PresetManager::fileNameFor (const juce::String& name)
{
    return juce::File::createLegalFileName (name) + fileExtension;
}

void PresetManager::addListener (Listener* listener)
{
    // Null is ignored, and so is a listener already present, so each is told once per change.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void PresetManager::removeListener (Listener* listener) { std::erase (listeners, listener); }

void PresetManager::notifyListeners()
{
    // A listener may remove itself or another one while being told.
    const auto snapshot = listeners;
    // Walks the copy but checks the live list before each call, so a listener removed during the
    // round is not called any more. One added during the round is first told at the next change.
    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->presetChanged();
}

void PresetManager::rescanUserPresets()
{
    // Starting over from the factory presets also drops entries whose files have gone from the
    // folder.
    presets = factoryPresets;

    const auto files = userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension,
                                                  juce::File::FollowSymlinks::yes);
    // Only the part from here on is sorted: with 3 factory presets and the files "b" and "A", "A"
    // becomes index 3 and "b" index 4.
    const auto firstUser = presets.size();
    for (const auto& file : files)
        presets.push_back ({ file.getFileNameWithoutExtension(), userCategory, false, file, {} });

    std::stable_sort (presets.begin() + static_cast<std::ptrdiff_t> (firstUser), presets.end(),
                      [] (const PresetInfo& a, const PresetInfo& b) { return a.name.compareIgnoreCase (b.name) < 0; });

    notifyListeners();
}

// Each call rescans the folder, tells the listeners and moves the user presets up by one index.
void PresetManager::addFactoryPreset (juce::String name, juce::String category, juce::String xml)
{
    factoryPresets.push_back ({ std::move (name), std::move (category), true, {}, std::move (xml) });
    rescanUserPresets();
}

core::Result<void> PresetManager::deleteUserPreset (int index)
{
    if (index < 0 || index >= static_cast<int> (presets.size()))
        return failure (core::ErrorCode::invalidRequest, "No preset at this position");

    // A reference into the list, valid only until the rescan below rebuilds it.
    const auto& preset = presets[static_cast<size_t> (index)];
    if (preset.factory)
        return failure (core::ErrorCode::unsupportedContent, "Factory presets cannot be deleted");

    // JUCE also reports success when the file no longer exists, so a preset already removed from
    // disk simply leaves the list.
    if (!preset.file.deleteFile())
        return failure (core::ErrorCode::fileAccess, "Cannot delete preset");

    rescanUserPresets();
    return {};
}

juce::String PresetManager::captureState() const
{
    // Works on a copy, so the live state keeps its preset name while the saved text carries none.
    // A user preset takes its name from its file instead.
    auto copy = state.copyState();
    copy.removeProperty (presetNameProperty, nullptr);

    if (auto xml = copy.createXml())
        return xml->toString();

    return {};
}

core::Result<void> PresetManager::saveUserPreset (const juce::String& name)
{
    // Spaces around the name are dropped, and a name of spaces only is refused.
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return failure (core::ErrorCode::invalidRequest, "The preset needs a name");

    // The folder is made on the first save; until then a scan finds no user presets.
    if (auto made = files::createFolder (userFolder); !made)
        return core::fail (core::ErrorCode::fileAccess,
                           files::withReason (i18n::format (juce::translate ("Cannot create preset folder: {folder}"),
                                                            { { "folder", userFolder.getFullPathName() } }),
                                              made.error())
                               .toStdString());

    const auto file = userFolder.getChildFile (fileNameFor (trimmed));

    // "A/B" and "AB" share a file name: a name that loses characters must not overwrite the other preset.
    if (juce::File::createLegalFileName (trimmed) != trimmed && file.exists())
        return failure (core::ErrorCode::invalidRequest, "A preset with this file name already exists: {file}", "file",
                        file.getFullPathName());

    // On a full disk the old preset stays whole and the reason is told.
    if (auto written = files::writeText (file, captureState(), files::LineEnds::windows); !written)
        return core::fail (core::ErrorCode::fileAccess,
                           files::withReason (i18n::format (juce::translate ("Cannot write preset: {file}"),
                                                            { { "file", file.getFullPathName() } }),
                                              written.error())
                               .toStdString());

    // Set before the rescan, because the listeners told there may ask for the current preset.
    state.state.setProperty (presetNameProperty, trimmed, nullptr);
    rescanUserPresets();
    return {};
}

// Every check comes before the first change, so text that is refused leaves the parameters, the
// preset name and the listeners untouched.
core::Result<void> PresetManager::applyXml (const juce::String& text, const juce::String& name)
{
    const auto xml = parseStoredXml (text);
    // A root tag other than the state's own type gives an invalid tree, which is refused below
    // just like unreadable XML.
    const auto tree = xml && (*xml)->hasTagName (state.state.getType().toString()) ? juce::ValueTree::fromXml (**xml)
                                                                                   : juce::ValueTree();

    // Another product's preset has the same root; it is recognised by sharing none of our parameters.
    if (!tree.isValid() || !isStateOf (state, tree))
        return failure (core::ErrorCode::fileAccess, "Cannot read preset: {name}", "name", name);

    // Values that belong to this instance and not to the preset are noted before the state is
    // replaced. Ids that name no parameter are skipped.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> kept;
    for (const auto& id : instanceParameters)
        if (auto* parameter = state.getParameter (id))
            kept.emplace_back (parameter, parameter->getValue());

    state.replaceState (withFiniteValues (state, tree));

    // Has to follow replaceState, which would overwrite the values. getValue and this call both
    // use the normalised 0 to 1 range, so nothing needs converting.
    for (auto [parameter, value] : kept)
        parameter->setValueNotifyingHost (value);

    // Preset text saved by captureState has no name in it, so the name is set after the tree is
    // replaced and before the listeners read it.
    state.state.setProperty (presetNameProperty, name, nullptr);
    notifyListeners();
    return {};
}

core::Result<void> PresetManager::load (int index)
{
    if (index < 0 || index >= static_cast<int> (presets.size()))
        return failure (core::ErrorCode::invalidRequest, "No preset at this position");

    // Copied: applying notifies listeners, which may rescan the list.
    const auto preset = presets[static_cast<size_t> (index)];
    // A factory preset carries its XML in memory and needs no file access.
    if (preset.factory)
        return applyXml (preset.xml, preset.name);

    // A user preset may be anything by now: a FIFO, a device or a huge file is refused unread.
    const auto bytes =
        core::readRegularFile (preset.file.getFullPathName().toStdString(), maxStoredStateSize, "Preset");
    if (!bytes)
        return failure (core::ErrorCode::fileAccess, "Cannot read preset: {name}", "name", preset.name);
    return applyXml (juce::String::createStringFromData (bytes->data(), static_cast<int> (bytes->size())), preset.name);
}

core::Result<void> PresetManager::loadNext()
{
    const auto count = static_cast<int> (presets.size());
    if (count == 0)
        return failure (core::ErrorCode::notFound, "No presets");

    // Wraps at the end: with 5 presets, index 4 leads to 0. When no preset is current, -1 + 1
    // gives 0, the first one.
    return load ((getCurrentIndex() + 1) % count);
}

core::Result<void> PresetManager::loadPrevious()
{
    const auto count = static_cast<int> (presets.size());
    if (count == 0)
        return failure (core::ErrorCode::notFound, "No presets");

    const auto current = getCurrentIndex();
    // Both 0 and -1 lead to the last preset: with 5 presets that is index 4, while index 3 leads
    // to 2.
    return load (current <= 0 ? count - 1 : current - 1);
}
} // namespace nq::plugins::presets
