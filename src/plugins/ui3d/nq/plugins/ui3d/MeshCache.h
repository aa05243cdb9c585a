#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace nq::plugins::ui3d
{
/** The process-wide mesh stored under `key`, built by `builder` on the first request. One mutex
    covers lookup and build, so a key is built once; a builder that throws leaves nothing stored
    and the next request builds again. A builder must not call `cachedMesh`. Any thread. */
std::shared_ptr<const MeshData> cachedMesh (const std::string& key, const std::function<MeshData()>& builder);

/** Appends one node per piece (world = placement x the piece's placement); returns the index of
    the first. */
int addPart (Scene& scene, const std::vector<Piece>& pieces, const Mat4& placement);

/** Moves the nodes from `firstNode` on to placement x each piece's placement; nodes past the
    end of the scene are skipped. Meshes and materials stay. */
void placePart (Scene& scene, int firstNode, const std::vector<Piece>& pieces, const Mat4& placement);
} // namespace nq::plugins::ui3d
