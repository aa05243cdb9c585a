#pragma once

#include "nq/te/model/Clip.h"

namespace nq::te
{
/** A numbered, named marker on the marker track (node MARKERCLIP). */
class MarkerClip : public Clip
{
public:
    using Clip::Clip;

    ClipType getType() const override { return ClipType::marker; }

    int getMarkerID() const;
    void setMarkerID (int);
};
} // namespace nq::te
