/*
 * Keeps a sampler track's regions as JSON in a property of the track and turns them into an SFZ
 * file inside the project folder. Samples are first brought into the project's "Audio" folder
 * under names that SFZ text can hold; the SFZ file then refers to them by relative path. Storing
 * the regions and writing the file are separate steps, so after a change both are needed to keep
 * the track and the file in agreement.
 */
#include "nq/services/tracks/SamplerService.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"
#include "nq/te/model/EditFileOperations.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"

namespace nq::services
{
namespace
{
// In SFZ text '<' opens a header, '=' ends an opcode name and a line break ends the line, so a
// file name containing them would be read as something else. The same set serves for testing paths
// and for cleaning names; the two must agree.
const juce::String unsafeSfzCharacters { "\r\n<=\\*$" };

// Replaces character by character, so "kick=1" becomes "kick_1". Different names can become equal
// this way; copyIntoProject() settles that by picking a free file name.
juce::String safeFileName (const juce::String& name)
{
    auto result = name;
    for (auto c : unsafeSfzCharacters)
        result = result.replaceCharacter (c, '_');
    return result;
}
} // namespace

bool SamplerService::isSamplerTrack (const te::AudioTrack& track) const
{
    // The presence of the property decides, so a track with an empty region list is still a
    // sampler track.
    return track.state.hasProperty (trackProperties::samplerRegions);
}

std::vector<SamplerRegion> SamplerService::getRegions (const te::AudioTrack& track) const
{
    std::vector<SamplerRegion> regions;
    const auto text = track.state[trackProperties::samplerRegions].toString();
    // The property is no larger than the project file it came from.
    const auto parsed = files::parseGuardedJson (text.toStdString(), { te::maxEditFileSize, "Sampler regions" });
    // A missing property or unreadable text gives an empty list, not an error.
    if (const auto* list = parsed ? parsed->getArray() : nullptr)
        for (auto& element : *list)
        {
            SamplerRegion region;
            const auto path = element["file"].toString();
            // juce::File expects an absolute path. A region with any other path keeps its place in
            // the list with an empty file, so the positions of the others don't shift.
            region.file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
            // A missing note has to be tested for, since it would convert to 0, a valid MIDI note;
            // 60 is middle C.
            region.note = element.hasProperty ("note") ? static_cast<int> (element["note"]) : 60;
            region.chromatic = static_cast<bool> (element["chromatic"]);
            regions.push_back (region);
        }
    return regions;
}

void SamplerService::storeRegions (te::AudioTrack& track, const std::vector<SamplerRegion>& regions)
{
    juce::Array<juce::var> list;
    for (auto& r : regions)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("file", r.file.getFullPathName());
        object->setProperty ("note", r.note);
        object->setProperty ("chromatic", r.chromatic);
        list.add (juce::var (object));
    }
    // Goes through the undo manager but starts no undo step, so the change joins whichever step is
    // current.
    track.state.setProperty (trackProperties::samplerRegions, juce::JSON::toString (juce::var (list), true),
                             track.edit.getUndoManagerPtr());
}

juce::String SamplerService::createSfz (const std::vector<SamplerRegion>& regions, const juce::File& sfzFolder)
{
    juce::String text =
        juce::String::fromUTF8 ("// Von Tolvane erzeugt (Sampler-Spur). \xc3\x84nderungen hier gehen beim n\xc3\xa4"
                                "chsten Ablegen verloren.\n");
    for (auto& r : regions)
    {
        // Paths are relative to the SFZ file's folder, so the project can be moved as a whole.
        // From "Sampler", a sample in "Audio" becomes "../Audio/kick.wav", with forward slashes on
        // every platform.
        const auto path = r.file.getRelativePathFrom (sfzFolder).replaceCharacter ('\\', '/');
        // A chromatic region covers the whole keyboard and is transposed around its note, where it
        // sounds at original pitch. Otherwise the region answers to its one key and plays to the
        // end even if the key is released early.
        if (r.chromatic)
            text << "<region> sample=" << path << " lokey=0 hikey=127 pitch_keycenter=" << r.note
                 << " ampeg_release=0.3\n";
        else
            text << "<region> sample=" << path << " key=" << r.note << " loop_mode=one_shot ampeg_release=0.05\n";
    }
    return text;
}

juce::File SamplerService::getSfzFile (const te::AudioTrack& track) const
{
    // The item ID keeps tracks with equal names apart. Since the name is part of the path too, a
    // renamed track gets a different file.
    return project.getProjectFolder().getChildFile ("Sampler").getChildFile (
        juce::File::createLegalFileName (track.getName()) + "-" + track.itemID.toString() + ".sfz");
}

core::Result<juce::File> SamplerService::writeSfz (const te::AudioTrack& track,
                                                   const std::vector<SamplerRegion>& regions) const
{
    const auto file = getSfzFile (track);
    (void)file.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    // The folder passed to createSfz() must be the one the file is written to, or the relative
    // sample paths would point elsewhere.
    if (auto written =
            files::writeText (file, createSfz (regions, file.getParentDirectory()), files::LineEnds::windows);
        !written)
        return serviceError (core::ErrorCode::fileAccess, "Could not write the SFZ file: {path}",
                             { { "path", file.getFullPathName() } }, written.error());
    return file;
}

bool SamplerService::isSafeInSfz (const juce::String& path) { return !path.containsAnyOf (unsafeSfzCharacters); }

core::Result<juce::File> SamplerService::copyIntoProject (const juce::File& sample) const
{
    // Anything but a regular file (a FIFO named like audio) would block whoever reads it.
    if (!core::isRegularFile (sample.getFullPathName().toStdString()))
        return serviceError (core::ErrorCode::notFound, "Sample not found: {path}",
                             { { "path", sample.getFullPathName() } });

    const auto projectFolder = project.getProjectFolder();
    const auto audio = projectFolder.getChildFile ("Audio");
    // The whole path below the project folder is tested, not just the file name, because
    // subfolders end up in the SFZ text as well: "Audio/a=b/kick.wav" has to be copied.
    if (sample.isAChildOf (audio) && isSafeInSfz (sample.getRelativePathFrom (projectFolder)))
        return sample;

    audio.createDirectory();
    const auto name = safeFileName (sample.getFileNameWithoutExtension());
    const auto extension = safeFileName (sample.getFileExtension());
    // Picks a name that isn't taken, such as "kick2.wav" beside "kick.wav", so a sample used by
    // another region is not overwritten.
    const auto target = audio.getNonexistentChildFile (name, extension, false);
    if (auto copied = files::copyFile (sample, target); !copied)
        return serviceError (core::ErrorCode::fileAccess, "Could not copy the sample: {path}",
                             { { "path", target.getFullPathName() } }, copied.error());
    return target;
}
} // namespace nq::services
