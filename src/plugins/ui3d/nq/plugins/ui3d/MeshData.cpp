/*
 * Edits, measures and exports triangle meshes. Both append and transform send vertices through one
 * helper, so positions and normals are treated alike in the two. Triangle order is left as it is,
 * so a mirroring matrix would turn the front faces round.
 */
#include "nq/plugins/ui3d/MeshData.h"

#include <algorithm>
#include <cstdio>

namespace nq::plugins::ui3d
{
namespace
{
Vertex transformedVertex (const Vertex& in, const Mat4& m)
{
    Vertex out = in;
    out.position = m.transformPoint (in.position);
    // Translation does not reach the normal, and normalising removes the matrix's scale; a normal
    // that collapses to zero becomes (0, 1, 0).
    out.normal = normalise (m.transformDirection (in.normal));
    return out;
}

template <typename... Args>
void appendLine (std::string& text, const char* format, Args... args)
{
    // A line is cut at 159 characters; the numbers written never come near that.
    char line[160];
    std::snprintf (line, sizeof (line), format, args...);
    text += line;
    text += '\n';
}
} // namespace

void MeshData::append (const MeshData& other, const Mat4& m)
{
    // Must be read before the vertices are added: with 24 vertices already here, index 5 of the
    // other mesh becomes 29.
    const auto base = static_cast<std::uint32_t> (vertices.size());
    vertices.reserve (vertices.size() + other.vertices.size());
    indices.reserve (indices.size() + other.indices.size());
    for (const auto& v : other.vertices)
    {
        auto t = transformedVertex (v, m);
        t.extra = 0.0f;
        vertices.push_back (t);
    }
    for (auto i : other.indices)
        indices.push_back (i + base);
}

void MeshData::transform (const Mat4& m)
{
    for (auto& v : vertices)
        v = transformedVertex (v, m);
}

void MeshData::bounds (Vec3& lo, Vec3& hi) const
{
    // The box starts inside out, so the first vertex replaces both corners.
    lo = { 1e9f, 1e9f, 1e9f };
    hi = { -1e9f, -1e9f, -1e9f };
    for (const auto& v : vertices)
    {
        lo = { std::min (lo.x, v.position.x), std::min (lo.y, v.position.y), std::min (lo.z, v.position.z) };
        hi = { std::max (hi.x, v.position.x), std::max (hi.y, v.position.y), std::max (hi.z, v.position.z) };
    }
}

std::string MeshData::toObj (const std::string& name) const
{
    std::string text = "o " + name + "\n";
    for (const auto& v : vertices)
        appendLine (text, "v %.6f %.6f %.6f", double (v.position.x), double (v.position.y), double (v.position.z));
    for (const auto& v : vertices)
        appendLine (text, "vt %.5f %.5f", double (v.u), double (v.v));
    for (const auto& v : vertices)
        appendLine (text, "vn %.5f %.5f %.5f", double (v.normal.x), double (v.normal.y), double (v.normal.z));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        // OBJ counts from 1, and the v, vt and vn lists share the vertex order, so one number
        // serves all three: indices 0, 1, 2 give "f 1/1/1 2/2/2 3/3/3".
        const unsigned a = indices[i] + 1, b = indices[i + 1] + 1, c = indices[i + 2] + 1;
        appendLine (text, "f %u/%u/%u %u/%u/%u %u/%u/%u", a, a, a, b, b, b, c, c, c);
    }
    return text;
}
} // namespace nq::plugins::ui3d
