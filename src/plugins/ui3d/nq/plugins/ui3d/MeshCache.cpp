/*
 * Shares built meshes by key, and writes pieces into a scene as a consecutive run of nodes that
 * addPart appends and placePart later moves, given the index addPart returned.
 */
#include "nq/plugins/ui3d/MeshCache.h"

#include <map>
#include <mutex>

namespace nq::plugins::ui3d
{
std::shared_ptr<const MeshData> cachedMesh (const std::string& key, const std::function<MeshData()>& builder)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const MeshData>> meshes;

    const std::scoped_lock lock (mutex);
    // A new key inserts a null pointer, and a builder that throws leaves it null for the next
    // request to fill. A stored mesh is returned whatever builder is passed, so the key must tell
    // apart everything that shapes the mesh.
    auto& entry = meshes[key];
    if (entry == nullptr)
        entry = std::make_shared<const MeshData> (builder());
    return entry;
}

int addPart (Scene& scene, const std::vector<Piece>& pieces, const Mat4& placement)
{
    const auto first = static_cast<int> (scene.nodes.size());
    for (const auto& piece : pieces)
    {
        Node node;
        node.mesh = piece.mesh;
        node.material = piece.material;
        node.world = placement * piece.placement;
        scene.nodes.push_back (std::move (node));
    }
    return first;
}

void placePart (Scene& scene, int firstNode, const std::vector<Piece>& pieces, const Mat4& placement)
{
    for (std::size_t j = 0; j < pieces.size(); ++j)
    {
        // Summed in 64 bits, so a large firstNode cannot overflow int before the range check.
        const auto index = static_cast<long long> (firstNode) + static_cast<long long> (j);
        if (index >= 0 && index < static_cast<long long> (scene.nodes.size()))
            scene.nodes[std::size_t (index)].world = placement * pieces[j].placement;
    }
}
} // namespace nq::plugins::ui3d
