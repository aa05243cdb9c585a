#include "nq/te/model/WaveAudioClip.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
namespace
{
const juce::Identifier isCompProperty { "isComp" };
}

WaveCompManager::WaveCompManager (WaveAudioClip& c) : clip (c) {}

int WaveCompManager::getNumComps() const { return clip.getNumTakes (true) - clip.getNumTakes (false); }

//==============================================================================
WaveAudioClip::WaveAudioClip (Edit& e, const juce::ValueTree& v, ClipTrack* t) : AudioClipBase (e, v, t) {}

WaveAudioClip::~WaveAudioClip() = default;

juce::ValueTree WaveAudioClip::getTakesState (bool createIfMissing)
{
    auto v = state.getChildWithName (IDs::TAKES);
    if (!v.isValid() && createIfMissing)
    {
        v = juce::ValueTree (IDs::TAKES);
        state.appendChild (v, edit.getUndoManagerPtr());
    }
    return v;
}

juce::Array<juce::ValueTree> WaveAudioClip::getTakeStates (bool includeComps) const
{
    juce::Array<juce::ValueTree> result;
    for (auto take : state.getChildWithName (IDs::TAKES))
        if (take.hasType (IDs::TAKE) && (includeComps || !(bool)take[isCompProperty]))
            result.add (take);
    return result;
}

int WaveAudioClip::getNumTakes (bool includeComps) const { return getTakeStates (includeComps).size(); }

int WaveAudioClip::getCurrentTake() const
{
    return juce::jlimit (0, juce::jmax (0, getNumTakes (true) - 1), (int)state[IDs::currentTake]);
}

void WaveAudioClip::setCurrentTake (int index)
{
    auto takes = getTakeStates (true);
    if (index < 0 || index >= takes.size())
        return;
    auto* um = edit.getUndoManagerPtr();
    state.setProperty (IDs::currentTake, index, um);
    state.setProperty (IDs::source, takes[index][IDs::source], um);
}

juce::StringArray WaveAudioClip::getTakeDescriptions() const
{
    juce::StringArray result;
    auto takes = getTakeStates (true);
    for (int i = 0; i < takes.size(); ++i)
    {
        auto file = SourceFileReference::findFileFromString (edit, takes[i][IDs::source].toString());
        result.add (juce::String (i + 1) + ". " + file.getFileNameWithoutExtension());
    }
    return result;
}

void WaveAudioClip::addTake (const juce::File& file)
{
    juce::ValueTree take (IDs::TAKE);
    take.setProperty (IDs::source, SourceFileReference::makeSourceText (edit, file, true), nullptr);
    getTakesState (true).appendChild (take, edit.getUndoManagerPtr());
}

juce::File WaveAudioClip::getTakeFile (int index) const
{
    auto takes = getTakeStates (true);
    return index >= 0 && index < takes.size()
               ? SourceFileReference::findFileFromString (edit, takes[index][IDs::source].toString())
               : juce::File();
}

bool WaveAudioClip::isFilePlayedByAnotherClip (const juce::File& file) const
{
    for (auto* t : getAudioTracks (edit))
        for (auto* c : t->getClips())
            if (auto* w = dynamic_cast<WaveAudioClip*> (c); w != nullptr && w != this && w->getOriginalFile() == file)
                return true;
    return false;
}

void WaveAudioClip::deleteAllUnusedTakes (bool deleteSourceFiles)
{
    auto takes = getTakeStates (true);
    if (takes.isEmpty())
        return;
    auto current = getCurrentTake();
    auto currentFile = getOriginalFile();
    for (int i = 0; i < takes.size(); ++i)
    {
        auto file = SourceFileReference::findFileFromString (edit, takes[i][IDs::source].toString());
        // only recordings of this project that no other clip plays go; a path read from
        // the edit file never deletes anything outside the project folder
        if (deleteSourceFiles && i != current && file != currentFile && edit.getEditFile() != juce::File() &&
            file.isAChildOf (edit.getProjectFolder()) && !isFilePlayedByAnotherClip (file))
            file.deleteFile();
    }

    auto* um = edit.getUndoManagerPtr();
    state.removeChild (getTakesState (false), um);
    state.removeProperty (IDs::currentTake, um);
}

juce::Array<Clip*> WaveAudioClip::unpackTakes (bool)
{
    const auto takes = getTakeStates (false);
    const auto takeState = [this, &takes] (int i)
    {
        auto copy = state.createCopy();
        EditItemID::remapIDs (copy, nullptr, edit);
        copy.removeChild (copy.getChildWithName (IDs::TAKES), nullptr);
        copy.removeProperty (IDs::currentTake, nullptr);
        copy.setProperty (IDs::source, takes[i][IDs::source], nullptr);
        return copy;
    };
    return unpackTakesWith (takes.size(), takeState);
}

WaveCompManager& WaveAudioClip::getCompManager()
{
    if (compManager == nullptr)
        compManager = std::make_unique<WaveCompManager> (*this);
    return *compManager;
}
} // namespace nq::te
