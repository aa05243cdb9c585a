#pragma once

namespace nq::te
{
class AudioTrack;
class FolderTrack;
class Track;
} // namespace nq::te

namespace nq::services
{
/** A track of either kind as the general track the track operations take. Views name the
    engine's track kinds but do not see their classes; the conversion does. */
te::Track& asTrack (te::AudioTrack&) noexcept;
te::Track& asTrack (te::FolderTrack&) noexcept;
/** The same for a pointer; null stays null. */
te::Track* asTrack (te::AudioTrack*) noexcept;
te::Track* asTrack (te::FolderTrack*) noexcept;
} // namespace nq::services
