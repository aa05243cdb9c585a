/*
 * Builds the objects that view an edit's state tree, and changes tracks and settings by writing to
 * that tree. On opening, missing nodes are filled in first, then the objects are made over them,
 * and only then does the edit start listening for changes. Track insertion, copying and moving all
 * meet in insertTrackState, after which the track object is looked up by its node. Tree callbacks
 * raise a change counter, and hasChangedSinceSaved hashes the content only when that counter has
 * moved since the last comparison.
 */
#include "nq/te/model/Edit.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/model/EditPartFactory.h"
#include "nq/te/model/FolderTrack.h"
#include "nq/te/model/MarkerManager.h"
#include "nq/te/model/MarkerTrack.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/ObjectInTransit.h"
#include "nq/te/model/ParameterChangeHandler.h"
#include "nq/te/model/PitchSequence.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/SceneList.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackList.h"
#include "nq/te/model/RackTypeList.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
namespace
{
// Covers the node and everything below it, whatever the node types, so ids of nested nodes count
// too.
std::uint64_t highestID (const juce::ValueTree& v)
{
    auto highest = EditItemID::fromID (v).getRawID();
    for (auto child : v)
        highest = std::max (highest, highestID (child));
    return highest;
}

// Adds without undo, which suits normaliseState; code that runs for a user's action needs the undo
// manager instead.
juce::ValueTree getOrCreateChild (juce::ValueTree& parent, const juce::Identifier& type)
{
    auto child = parent.getChildWithName (type);
    if (!child.isValid())
    {
        child = juce::ValueTree (type);
        parent.appendChild (child, nullptr);
    }
    return child;
}

// Narrower than isTrackState: only these two types mark the place where firstTrackIndex puts a new
// track.
bool isOrganisableTrackState (const juce::ValueTree& v)
{
    return v.hasType (IDs::TRACK) || v.hasType (IDs::FOLDERTRACK);
}

// With the last track node at index 2 this gives 3. Without tracks it gives -1, which
// ValueTree::addChild takes as "append".
int indexAfterLastTrack (const juce::ValueTree& parent)
{
    for (int i = parent.getNumChildren(); --i >= 0;)
        if (isTrackState (parent.getChild (i)))
            return i + 1;
    return -1;
}

int firstTrackIndex (const juce::ValueTree& parent)
{
    for (int i = 0; i < parent.getNumChildren(); ++i)
        if (isOrganisableTrackState (parent.getChild (i)))
            return i;
    return indexAfterLastTrack (parent);
}
} // namespace

//==============================================================================
juce::ValueTree Edit::createEmptyState()
{
    juce::ValueTree v (IDs::EDIT);
    v.setProperty (IDs::appVersion, "nq-te 1", nullptr);
    return v; // the rest is added by normaliseState
}

// The order matters. The transit holder and the caches exist before the lists that may reach them,
// nextID is known before normaliseState makes nodes, and normaliseState runs before the sequences
// and the scene list ask for their child nodes.
Edit::Edit (EngineBase& e, juce::ValueTree editState, EditRole r, const juce::File& file)
    : engine (e), state (std::move (editState)), role (r), editFile (file)
{
    jassert (state.hasType (IDs::EDIT));
    objectInTransit = std::make_unique<ObjectInTransit>();
    pluginCache = std::make_unique<PluginCache> (*this);
    clipAudioCache = engine.getEditPartFactory().createClipAudioCache();
    automationRecordManager = std::make_unique<AutomationRecordManager> (*this);
    // Starts above every id in the loaded tree: a highest id of 17 makes 18 the next one.
    nextID = highestID (state) + 1;
    normaliseState();

    playInStopEnabled.referTo (state, IDs::endToEnd, &undoManager, false);

    tempoSequence = std::make_unique<TempoSequence> (*this, state.getChildWithName (IDs::TEMPOSEQUENCE));
    pitchSequence = std::make_unique<PitchSequence> (*this, state.getChildWithName (IDs::PITCHSEQUENCE));
    trackList = std::make_unique<TrackList> (*this, state);
    markerManager = std::make_unique<MarkerManager> (*this);
    parameterChangeHandler = std::make_unique<ParameterChangeHandler> (*this);
    parameterControlMappings = engine.getEditPartFactory().createParameterControlMappings (*this);
    sceneList = std::make_unique<SceneList> (state.getChildWithName (IDs::SCENES));
    editInputDevices = engine.getEditPartFactory().createEditInputDevices (*this);
    transportControl = engine.getEditPartFactory().createTransport (*this);
    rackTypes = std::make_unique<RackTypeList> (*this);

    // Drops whatever was recorded while the objects were built, so undo cannot go back past the
    // opening. The listener comes after that, so those writes are not counted, and the reset then
    // takes the hash of the normalised tree as the saved state.
    undoManager.clearUndoHistory();
    state.addListener (this);
    resetChangedStatus();
}

// Stops listening first, so writes made during teardown are not counted. The parts are then
// released by hand, because the automation record manager, the plug-in cache and the clip audio
// cache must outlast them; those go after this body, in reverse order of declaration.
Edit::~Edit()
{
    state.removeListener (this);
    rackTypes.reset();
    transportControl.reset();
    editInputDevices.reset();
    sceneList.reset();
    parameterControlMappings.reset();
    parameterChangeHandler.reset(); // lets go of a waiting plug-in while the caches still stand
    markerManager.reset();
    trackList.reset();
    pitchSequence.reset();
    tempoSequence.reset();
    objectInTransit.reset();
}

// Adds only what is missing and leaves loaded values alone, so a complete tree passes through
// unchanged. Nothing is recorded for undo, since these nodes are a precondition for the objects
// and must not be undone away.
void Edit::normaliseState()
{
    getOrCreateChild (state, IDs::TRANSPORT);
    getOrCreateChild (state, IDs::SCENES);

    auto tempo = getOrCreateChild (state, IDs::TEMPOSEQUENCE);
    if (!tempo.getChildWithName (IDs::TEMPO).isValid())
    {
        juce::ValueTree t (IDs::TEMPO);
        t.setProperty (IDs::startBeat, 0.0, nullptr);
        t.setProperty (IDs::bpm, 120.0, nullptr);
        t.setProperty (IDs::curve, 1.0f, nullptr);
        tempo.addChild (t, 0, nullptr);
    }
    if (!tempo.getChildWithName (IDs::TIMESIG).isValid())
    {
        juce::ValueTree t (IDs::TIMESIG);
        t.setProperty (IDs::startBeat, 0.0, nullptr);
        t.setProperty (IDs::numerator, 4, nullptr);
        t.setProperty (IDs::denominator, 4, nullptr);
        tempo.appendChild (t, nullptr);
    }

    auto pitch = getOrCreateChild (state, IDs::PITCHSEQUENCE);
    if (!pitch.getChildWithName (IDs::PITCH).isValid())
    {
        juce::ValueTree p (IDs::PITCH);
        p.setProperty (IDs::startBeat, 0.0, nullptr);
        p.setProperty (IDs::pitch, 60, nullptr);
        p.setProperty (IDs::scale, 0, nullptr);
        pitch.appendChild (p, nullptr);
    }

    // Goes in front of the first audio or folder track, or after the other tracks when there is
    // none.
    if (!state.getChildWithName (IDs::MASTERTRACK).isValid())
        state.addChild (MasterTrack::createState (*this), firstTrackIndex (state), nullptr);
}

std::unique_ptr<Edit> createEmptyEdit (EngineBase& engine, const juce::File& editFile)
{
    auto edit = std::make_unique<Edit> (engine, Edit::createEmptyState(), Edit::forEditing, editFile);
    edit->ensureNumberOfAudioTracks (Edit::defaultNumberOfAudioTracks);
    // Adding the default track was recorded for undo and counted as a change by the listener, so
    // both are cleared once more.
    edit->getUndoManager().clearUndoHistory();
    edit->resetChangedStatus();
    return edit;
}

// The counter is not part of the tree and is not wound back by undo, so an id handed out once is
// not given again by this edit.
EditItemID Edit::createNewItemID() { return EditItemID::fromRawID (nextID++); }

//==============================================================================
MasterTrack* Edit::getMasterTrack() const
{
    for (auto* t : trackList->getTracks())
        if (auto* m = dynamic_cast<MasterTrack*> (t))
            return m;
    return nullptr;
}

MarkerTrack* Edit::getMarkerTrack() const
{
    for (auto* t : trackList->getTracks())
        if (auto* m = dynamic_cast<MarkerTrack*> (t))
            return m;
    return nullptr;
}

void Edit::ensureMarkerTrack()
{
    if (getMarkerTrack() != nullptr)
        return;
    juce::ValueTree v (IDs::MARKERTRACK);
    createNewItemID().writeID (v, nullptr);
    v.setProperty (IDs::name, "Marker", nullptr);
    // Sits directly behind the master track: with the master at index 3 it goes to 4. Only this
    // insertion is undoable, as the id and name were set before the node joined the tree.
    auto master = state.getChildWithName (IDs::MASTERTRACK);
    state.addChild (v, master.isValid() ? state.indexOf (master) + 1 : firstTrackIndex (state), &undoManager);
}

// Never removes tracks. With one present and n = 3 it adds "Track 2" and "Track 3"; the index is
// worked out anew each time, so they end up in that order.
void Edit::ensureNumberOfAudioTracks (int n)
{
    for (auto count = getAudioTracks (*this).size(); count < n; ++count)
        state.addChild (AudioTrack::createState (*this, "Track " + juce::String (count + 1)),
                        indexAfterLastTrack (state), &undoManager);
}

// Puts a new or existing track node at the insert point and returns it. An invalid parent id means
// the top level, and an invalid preceding id means before the first track. Returns an invalid
// tree, with nothing changed, when the parent is not a folder track or lies within the node
// itself.
juce::ValueTree Edit::insertTrackState (juce::ValueTree trackState, const TrackInsertPoint& point)
{
    auto parent = state;
    if (point.parentTrackID.isValid())
    {
        if (auto* folder = dynamic_cast<FolderTrack*> (findTrackForID (*this, point.parentTrackID)))
            parent = folder->state;
        else
            return {};
    }

    // a folder cannot go inside itself
    if (parent == trackState || parent.isAChildOf (trackState))
        return {};

    int index = firstTrackIndex (parent);
    if (point.precedingTrackID.isValid())
    {
        auto* preceding = findTrackForID (*this, point.precedingTrackID);
        if (preceding != nullptr && preceding->state == trackState)
            return trackState; // after itself: it is already there
        // The preceding track counts only if it is a direct child of the chosen parent; otherwise
        // the node goes after the parent's last track.
        if (preceding != nullptr && preceding->state.getParent() == parent)
            index = parent.indexOf (preceding->state) + 1;
        else
            index = indexAfterLastTrack (parent);
    }

    auto oldParent = trackState.getParent();
    if (oldParent == parent)
    {
        auto current = parent.indexOf (trackState);
        // index was found with the node still in place, but moveChild wants its final position,
        // which is one lower when the node moves down. From 2 to before 5 gives 4; from 5 to
        // before 2 stays 2. A negative index means the last place.
        auto target = index < 0 ? parent.getNumChildren() - 1 : (index > current ? index - 1 : index);
        if (target != current)
            parent.moveChild (current, target, &undoManager);
        return trackState;
    }

    // Taking the node out makes the old list give up its object; only the mark set by moveTrack
    // keeps that object alive until the new parent gets the node.
    if (oldParent.isValid())
        oldParent.removeChild (trackState, &undoManager);
    parent.addChild (trackState, index, &undoManager);
    return trackState;
}

AudioTrack* Edit::insertNewAudioTrack (const TrackInsertPoint& point, SelectionManager*)
{
    // A refused insert point yields an invalid tree, for which findTrackForState returns null, so
    // the caller gets null.
    auto v = insertTrackState (
        AudioTrack::createState (*this, "Track " + juce::String (getAudioTracks (*this).size() + 1)), point);
    return dynamic_cast<AudioTrack*> (findTrackForState (v));
}

FolderTrack* Edit::insertNewFolderTrack (const TrackInsertPoint& point, SelectionManager*, bool asSubmix)
{
    auto folder = FolderTrack::createState (*this, "Folder");
    // The plug-in nodes are added before the folder enters the tree, so a single undo takes away
    // the folder together with them.
    if (asSubmix)
    {
        folder.appendChild (PluginList::createPluginState (*this, PluginList::volumeAndPanType), nullptr);
        folder.appendChild (PluginList::createPluginState (*this, PluginList::levelMeterType), nullptr);
    }
    return dynamic_cast<FolderTrack*> (findTrackForState (insertTrackState (folder, point)));
}

Track* Edit::copyTrack (Track& track, const TrackInsertPoint& point)
{
    auto copy = track.state.createCopy();
    // Must come before the insertion, or two tracks in the tree would share ids and a search by id
    // could find the wrong one.
    EditItemID::remapIDs (copy, nullptr, *this);
    return findTrackForState (insertTrackState (copy, point));
}

// Marks the node as in transit, so that its object is handed over when the node changes parent, as
// ClipList does for clips. The mark is cleared afterwards, or a later deletion would be taken for
// a move; the reset destroys an object that no list adopted.
void Edit::moveTrack (Track& track, const TrackInsertPoint& point)
{
    objectInTransit->trackState = track.state;
    insertTrackState (track.state, point);
    objectInTransit->trackState = {};
    objectInTransit->track.reset();
}

void Edit::deleteTrack (Track* track)
{
    if (track == nullptr)
        return;
    auto v = track->state; // the object is destroyed by the removal
    auto parent = v.getParent();
    if (parent.isValid())
        parent.removeChild (v, &undoManager);
}

// Matches by node identity, so a copy with equal contents is not found.
Track* Edit::findTrackForState (const juce::ValueTree& v) const
{
    if (!v.isValid())
        return nullptr;
    for (auto* t : getAllTracks (*this))
        if (t->state == v)
            return t;
    return nullptr;
}

SceneList& Edit::getSceneList() { return *sceneList; }

//==============================================================================
juce::String Edit::getAuxBusName (int bus) const
{
    // Without an AUXBUSNAMES node the loop runs over an invalid tree, which has no children, and
    // the name comes back empty.
    for (auto child : state.getChildWithName (IDs::AUXBUSNAMES))
        if ((int)child[IDs::busNumber] == bus)
            return child[IDs::name].toString();
    return {};
}

void Edit::setAuxBusName (int bus, const juce::String& name)
{
    // An entry already there for the bus is renamed in place, so each bus keeps one entry, the one
    // getAuxBusName finds.
    auto names = state.getOrCreateChildWithName (IDs::AUXBUSNAMES, getUndoManagerPtr());
    for (auto child : names)
        if ((int)child[IDs::busNumber] == bus)
        {
            child.setProperty (IDs::name, name, getUndoManagerPtr());
            return;
        }
    juce::ValueTree entry (IDs::NAMES);
    entry.setProperty (IDs::busNumber, bus, nullptr);
    entry.setProperty (IDs::name, name, nullptr);
    names.appendChild (entry, getUndoManagerPtr());
}

// A missing node or property reads as false, so the click is off until it has been switched on.
bool Edit::isClickTrackEnabled() const { return (bool)state.getChildWithName (IDs::CLICKTRACK)[IDs::active]; }

void Edit::setClickTrackEnabled (bool enabled)
{
    auto click = state.getChildWithName (IDs::CLICKTRACK);
    if (!click.isValid())
    {
        click = juce::ValueTree (IDs::CLICKTRACK);
        state.appendChild (click, &undoManager);
    }
    click.setProperty (IDs::active, enabled, &undoManager);
}

bool Edit::isPunchInOutEnabled() const { return (bool)state[IDs::recordPunchInOut]; }
void Edit::setPunchInOutEnabled (bool enabled) { state.setProperty (IDs::recordPunchInOut, enabled, &undoManager); }

Edit::CountIn Edit::getCountInMode() const
{
    auto mode = (int)state[IDs::countInMode];
    // Keeps values outside the enum's range from being cast: a missing property reads as 0 and
    // gives none, and so does a stored 7.
    return mode >= 0 && mode <= 4 ? (CountIn)mode : CountIn::none;
}

void Edit::setCountInMode (CountIn mode) { state.setProperty (IDs::countInMode, (int)mode, &undoManager); }

juce::File Edit::getTempDirectory (bool createIfNeeded) const
{
    auto dir = tempDirectory;
    // The fallback name comes from a hash of the edit file's path, so the same file gets the same
    // folder each time, and setEditFile with another path changes it.
    if (dir == juce::File())
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("nq_edit_" + juce::String::toHexString (editFile.getFullPathName().hashCode64()));
    if (createIfNeeded)
        dir.createDirectory();
    return dir;
}

void Edit::setTempDirectory (const juce::File& dir) { tempDirectory = dir; }

double Edit::getLength() const
{
    double length = 0.0;
    // Marker tracks hold clips too but are left out: audio ending at 30 with a marker ending at 60
    // gives 30.
    for (auto* t : getAllTracks (*this))
        if (auto* ct = dynamic_cast<ClipTrack*> (t); ct != nullptr && !t->isMarkerTrack())
            length = juce::jmax (length, ct->getLength());
    return length;
}

void Edit::setProjectItemRef (ProjectItemID id) { state.setProperty (IDs::projectID, id.toString(), nullptr); }
ProjectItemID Edit::getProjectItemID() const { return ProjectItemID::fromString (state[IDs::projectID].toString()); }

//==============================================================================
void Edit::flushState()
{
    // Plug-in states go first, then the registered functions in order of registration. Those must
    // not add or remove flushers while they run, as that would invalidate this loop over the
    // vector.
    pluginCache->flushPluginStates();
    for (auto& f : stateFlushers)
        f.second();
}

int Edit::addStateFlusher (std::function<void()> fn)
{
    // Handles count up and are not reused, so a stale one cannot remove a function registered
    // later.
    stateFlushers.emplace_back (nextFlusherHandle, std::move (fn));
    return nextFlusherHandle++;
}

void Edit::removeStateFlusher (int handle)
{
    std::erase_if (stateFlushers, [handle] (const auto& f) { return f.first == handle; });
}

// Hashes the tree as XML text. The attributes removed here must match the exceptions in
// countChange. The XML is a separate copy, so removing them leaves the tree untouched.
std::size_t Edit::contentHash() const
{
    auto xml = state.createXml();
    if (xml == nullptr)
        return 0;
    // as countChange: the play cursor and the project registration are not the user's work
    xml->removeAttribute (IDs::projectID);
    if (auto* transport = xml->getChildByName (IDs::TRANSPORT))
        transport->removeAttribute (IDs::position);
    // Kept in a local because the string_view below points into its bytes.
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
    return std::hash<std::string_view> {}({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

bool Edit::hasChangedSinceSaved() const
{
    // a knob turned in a plug-in's own window is a change before its node takes the new state
    if (pluginCache->hasChangesOutsideTheTree())
        return true;
    if (changeCount == savedChangeCount)
        return false;
    // Hashing writes out the whole tree, so the result is kept until the counter moves again. If
    // the save was at count 10 and a tempo change makes it 11, the hash differs and the answer is
    // true; undoing it makes 12, the hash matches again and the answer is false.
    if (comparedChangeCount != changeCount)
    {
        differsFromSaved = contentHash() != savedContentHash;
        comparedChangeCount = changeCount;
    }
    return differsFromSaved;
}

// Takes the tree as it stands now, so plug-in state that has not reached it yet is not part of the
// saved hash.
void Edit::resetChangedStatus()
{
    savedChangeCount = changeCount;
    comparedChangeCount = changeCount;
    differsFromSaved = false;
    savedContentHash = contentHash();
}

// property is null when children are added, removed or reordered, and such changes count
// everywhere. Undo and redo arrive through the same callbacks, so the counter only goes up.
void Edit::countChange (const juce::ValueTree& v, const juce::Identifier* property)
{
    // the play cursor and the project registration are not changes to the user's work
    if (property != nullptr)
    {
        // Other properties of the TRANSPORT node still count as changes.
        if (v.hasType (IDs::TRANSPORT) && *property == IDs::position)
            return;
        if (v == state && *property == IDs::projectID)
            return;
    }
    ++changeCount;
}

void Edit::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& p) { countChange (v, &p); }
void Edit::valueTreeChildAdded (juce::ValueTree& p, juce::ValueTree&) { countChange (p, nullptr); }
void Edit::valueTreeChildRemoved (juce::ValueTree& p, juce::ValueTree&, int) { countChange (p, nullptr); }
void Edit::valueTreeChildOrderChanged (juce::ValueTree& p, int, int) { countChange (p, nullptr); }
} // namespace nq::te
