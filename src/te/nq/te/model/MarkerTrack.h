#pragma once

#include "nq/te/model/ClipTrack.h"

namespace nq::te
{
/** The track that holds the marker clips (node MARKERTRACK). */
class MarkerTrack : public ClipTrack
{
public:
    using ClipTrack::ClipTrack;
    bool isMarkerTrack() const override { return true; }
    bool canContainClipType (ClipType t) const override { return t == ClipType::marker; }
};
} // namespace nq::te
