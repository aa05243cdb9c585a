// The MIDI-file export of the export service: tempo track, then one track per audio track with MIDI.
#include "nq/services/export/ExportService.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/files/FileWrite.h"

#include "nq/te/core/MessageThreadCall.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiList.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TempoSetting.h"
#include "nq/te/model/TrackUtilities.h"

#include <cmath>

namespace nq::services
{
namespace
{
// Written into the file's header and used by tickOf, so the two agree: beat 1.5 becomes tick 1440.
constexpr int ticksPerQuarter = 960;

/** Rounds to the nearest integer, ties to even. */
double roundHalfEven (double x) { return std::nearbyint (x); }

/** Beats are quarter notes, so a beat position is its count of quarter notes. */
double tickOf (double beat) { return roundHalfEven (beat * ticksPerQuarter); }

// Takes the message by value, so stamping it leaves the caller's message unchanged.
juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

// Builds the first track of the file: its name, the time signatures and the tempos, all stamped in
// ticks.
juce::MidiMessageSequence tempoTrack (te::TempoSequence& tempo, const juce::String& name)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (at (juce::MidiMessage::textMetaEvent (3, name), 0.0));
    for (int i = 0; i < tempo.getNumTimeSigs(); ++i)
        if (auto* sig = tempo.getTimeSig (i))
            seq.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (sig->getNumerator(), sig->getDenominator()),
                              tickOf (sig->getStartBeat())));
    for (int i = 0; i < tempo.getNumTempos(); ++i)
        if (auto* t = tempo.getTempo (i))
        {
            // MIDI files store a tempo as microseconds per quarter note: 120 bpm gives 60 / 120 *
            // 1000000 = 500000.
            auto microseconds = (int)roundHalfEven (60.0 / t->getBpm() * 1000000.0);
            seq.addEvent (at (juce::MidiMessage::tempoMetaEvent (microseconds), tickOf (t->getStartBeat())));
        }
    // Signatures and tempos were appended in two separate runs, so their times must be merged into
    // one ascending order.
    seq.sort();
    return seq;
}
} // namespace

core::Result<juce::File> ExportService::exportMidi (const juce::File& target)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (target == juce::File())
        return serviceError (core::ErrorCode::invalidRequest, "No target file specified.");

    // Replaces another extension, so "song.wav" is written as "song.mid". The returned file is
    // this one, which may differ from the target passed in.
    auto out = target.withFileExtension (".mid");
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (tempoTrack (edit->getTempoSequence(), out.getFileNameWithoutExtension()));

    for (auto* track : te::getAudioTracks (*edit))
    {
        juce::MidiMessageSequence seq;
        for (auto* clip : track->getClips())
        {
            // Clips that are not MIDI and muted clips add nothing; the clips left share one
            // sequence per track.
            auto* midiClip = dynamic_cast<te::MidiClip*> (clip);
            if (midiClip == nullptr || midiClip->isMuted())
                continue;
            // Asks for times in beats because tickOf expects beats; times in seconds would give
            // wrong ticks.
            auto playback =
                midiClip->getSequence().exportToPlaybackMidiSequence (*midiClip, te::MidiList::TimeBase::beats, false);
            for (auto* e : playback)
                seq.addEvent (at (e->message, tickOf (e->message.getTimeStamp())));
        }
        // Checked before the name is added, since the name event alone would make an empty track
        // look used.
        if (seq.getNumEvents() == 0)
            continue;
        seq.addEvent (at (juce::MidiMessage::textMetaEvent (3, track->getName()), 0.0));
        seq.sort();
        // Runs after the sort because it pairs each note-on with a note-off that follows it in the
        // sequence.
        seq.updateMatchedPairs();
        file.addTrack (seq);
    }
    // The tempo track is always there, so a count below 2 means that no audio track contributed an
    // event.
    if (file.getNumTracks() < 2)
        return serviceError (core::ErrorCode::invalidRequest, "The project contains no MIDI clips.");

    // A failed write keeps an older file and leaves no temporary.
    out.getParentDirectory().createDirectory();
    files::AtomicFileStream stream (out);
    const bool written = stream.result() && file.writeTo (stream, 1);
    // Commits only after writeTo has succeeded; otherwise the stream's own state is taken, to
    // learn whether it holds the cause.
    auto committed = written ? stream.commit() : stream.result();
    if (!committed)
        return serviceError (core::ErrorCode::fileAccess, "Could not write the MIDI file: {path}",
                             { { "path", out.getFullPathName() } }, committed.error());
    // Reached when writeTo failed although the stream reports no error, so there is no underlying
    // cause to attach.
    if (!written)
        return serviceError (core::ErrorCode::fileAccess, "Could not write the MIDI file: {path}",
                             { { "path", out.getFullPathName() } });
    return out;
}

// An empty optional means the export did not run. An export that ran and failed returns a filled
// optional holding the error, so callers must check both levels.
std::optional<core::Result<juce::File>> ExportService::exportMidiOnMessageThread (const juce::File& target)
{
    // skipped, not started late, when abandoned: a cancelled export writes nothing afterwards
    std::optional<core::Result<juce::File>> written;
    te::callOnMessageThread ([this, &target, &written] { written = exportMidi (target); }, te::IfAbandoned::skip,
                             te::stopWhenThisThreadExits());
    return written;
}
} // namespace nq::services
