/*
 * Creates, caches and frees the renderer's GL objects. A name of 0 means "not made yet"
 * throughout: surfaceFor, meshFor and imageFor upload on first request and reuse the result, while
 * ensureTargets rebuilds the framebuffers when size, samples or shadow size change. Meshes and
 * images are stamped with frameCounter when asked for, and collectGarbage drops those left unused
 * for long. Whatever deletes an object also zeroes its name or drops its entry, so release can be
 * repeated and everything can be built again afterwards.
 */
#include "nq/plugins/ui3d/RendererGl.h"

#include "nq/plugins/ui3d/Shaders.h"
#include "nq/plugins/ui3d/Textures.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string_view>
#include <thread>

namespace nq::plugins::ui3d
{
using namespace juce::gl;

// Each call of glGetError takes one pending error away. The bound of 16 ends the loop even if the
// driver keeps reporting one.
void drainGlErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Uploads bind their texture to the active unit. Moving them to unit 7 first leaves the bindings
// of the other units as a draw in progress has set them.
void useScratchTextureUnit() { glActiveTexture (GL_TEXTURE7); }

// Returns a new texture that the caller owns and that stays bound to the active unit. Null pixels
// only reserve the storage, as the render targets need; anisotropy counts only together with
// mipmaps.
unsigned int makeGlTexture (int internalFormat, int width, int height, unsigned int format, unsigned int type,
                            const void* pixels, bool mipmaps, bool repeat, float anisotropy)
{
    GLuint name = 0;
    glGenTextures (1, &name);
    glBindTexture (GL_TEXTURE_2D, name);
    // Rows are packed without padding. Under GL's default alignment of 4, a one-byte format 5
    // pixels wide would be read as 8 bytes per row.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D (GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    const auto wrap = repeat ? GLint (GL_REPEAT) : GLint (GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps)
    {
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenerateMipmap (GL_TEXTURE_2D);
        if (anisotropy > 1.0f)
            glTexParameterf (GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
    }
    else
    {
        // Must be set: GL's default minifying filter expects mip levels, and without them the
        // texture would be incomplete.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    return name;
}

namespace
{

// Zeroing the name makes a second call harmless and tells the lazy creators to build the texture
// anew.
void deleteTexture (unsigned int& name)
{
    if (name != 0)
        glDeleteTextures (1, &name);
    name = 0;
}
} // namespace

Renderer::Renderer() = default;
// Defined here because the header only declares Targets, and unique_ptr needs the whole type to
// delete it.
Renderer::~Renderer() = default;

// Remembers -1 as well, so a uniform the linker dropped is looked up once only. The pointer is
// kept, so pass literals; equal text at another address merely adds a second entry. The locations
// belong to one linked program and must go when it is replaced.
int Renderer::Program::location (const char* literal)
{
    for (const auto& entry : locations)
        if (entry.first == literal)
            return entry.second;
    const auto found = glGetUniformLocation (name, literal);
    locations.emplace_back (literal, found);
    return found;
}

// GL objects are deleted first, while their names are still known, and the bookkeeping is reset
// after. The reset also runs without a supported context, where no GL call may be made.
void Renderer::release()
{
    if (supported)
    {
        for (auto& [key, entry] : meshes)
        {
            glDeleteVertexArrays (1, &entry.vertexArray);
            glDeleteBuffers (1, &entry.vertexBuffer);
            glDeleteBuffers (1, &entry.indexBuffer);
        }
        for (auto& [key, entry] : images)
            deleteTexture (entry.texture);
        for (auto& slot : surfaces)
        {
            deleteTexture (slot.colour);
            deleteTexture (slot.detail);
        }
        for (auto* name : { &environmentTexture, &irradianceTexture, &whiteTexture, &flatNormalTexture, &blackTexture })
            deleteTexture (*name);
        if (emptyVertexArray != 0)
            glDeleteVertexArrays (1, &emptyVertexArray);
        for (auto* program : { &lit, &depth, &composite, &occlusion, &bloom, &blur, &product })
        {
            if (program->name != 0)
                glDeleteProgram (program->name);
            // Shaders are still attached to a name here when release comes in the middle of a
            // build.
            for (auto shader : { program->vertexShader, program->fragmentShader })
                if (shader != 0)
                    glDeleteShader (shader);
        }
    }
    meshes.clear();
    images.clear();
    // Also returns repeatSize to its default; the next surfaceFor sets it again.
    for (auto& slot : surfaces)
        slot = {};
    environmentTexture = irradianceTexture = whiteTexture = flatNormalTexture = blackTexture = 0;
    emptyVertexArray = 0;
    productSource.reset();
    for (auto* program : { &lit, &depth, &composite, &occlusion, &bloom, &blur, &product })
        *program = {};
    releaseTargets();
    ready = false;
    // Start-up begins again from its first step.
    startStep = 0;
}

// Copes with a half-built set, since each name is checked by itself; ensureTargets relies on this
// after a failure.
void Renderer::releaseTargets()
{
    if (targets != nullptr && supported)
    {
        auto& t = *targets;
        for (auto* framebuffer :
             { &t.multisampleFramebuffer, &t.resolvedFramebuffer, &t.occlusionFramebuffer, &t.bloomFramebufferA,
               &t.bloomFramebufferB, &t.outputFramebuffer, &t.keyShadowFramebuffer, &t.topShadowFramebuffer })
            if (*framebuffer != 0)
                glDeleteFramebuffers (1, framebuffer);
        for (auto* renderbuffer : { &t.multisampleColour, &t.multisampleDepth })
            if (*renderbuffer != 0)
                glDeleteRenderbuffers (1, renderbuffer);
        for (auto* texture : { &t.resolvedColour, &t.resolvedDepth, &t.occlusionTexture, &t.bloomTextureA,
                               &t.bloomTextureB, &t.outputTexture, &t.keyShadowTexture, &t.topShadowTexture })
            deleteTexture (*texture);
    }
    // Leaves a fresh object rather than null, which ensureTargets uses straight away.
    targets = std::make_unique<Targets>();
    // The shadow maps went with the targets, so they must be redrawn even if the scene's shadow
    // revision is unchanged.
    shadowsValid = false;
}

// Returns at once if all four values match the last success; otherwise every target is rebuilt,
// not just the changed one. On failure nothing is left allocated.
core::Result<void> Renderer::ensureTargets (int width, int height, int samples, int shadowSize)
{
    if (targets != nullptr && targets->width == width && targets->height == height && targets->samples == samples &&
        targets->shadowSize == shadowSize)
        return {};
    releaseTargets();
    // Clears errors of earlier calls, so that the glGetError at the end speaks for these
    // allocations only.
    drainGlErrors();
    GLint maxSamples = 0;
    glGetIntegerv (GL_MAX_SAMPLES, &maxSamples);
    const auto used = std::min (samples, int (maxSamples));
    auto& t = *targets;
    bool complete = true;
    // Looks at the framebuffer bound at that moment, so it has to follow the attachments before
    // another one is bound. One failure sticks for the whole set.
    auto check = [&complete]
    {
        if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            complete = false;
    };
    // Leaves its framebuffer bound, which the resolved depth attachment below depends on.
    auto colourTarget = [&] (unsigned int& framebuffer, unsigned int& texture, GLint format, GLenum pixelFormat,
                             GLenum type, int w, int h)
    {
        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        texture = makeGlTexture (format, w, h, pixelFormat, type, nullptr, false, false, 1.0f);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        check();
    };
    auto shadowTarget = [&] (unsigned int& framebuffer, unsigned int& texture, int size)
    {
        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glGenTextures (1, &texture);
        glBindTexture (GL_TEXTURE_2D, texture);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                      nullptr);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Outside the map the border depth of 1, the farthest, is read, so with the LEQUAL test
        // points beyond its edge count as lit.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const GLfloat border[4] = { 1, 1, 1, 1 };
        glTexParameterfv (GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        // Lookups return the result of the depth comparison instead of the depth, and the linear
        // filter then blends these results into softer edges.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // There is no colour attachment; naming one for drawing or reading would make the
        // framebuffer incomplete on desktop GL.
        glDrawBuffer (GL_NONE);
        glReadBuffer (GL_NONE);
        check();
    };

    glGenFramebuffers (1, &t.multisampleFramebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, t.multisampleFramebuffer);
    glGenRenderbuffers (1, &t.multisampleColour);
    glBindRenderbuffer (GL_RENDERBUFFER, t.multisampleColour);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample (GL_RENDERBUFFER, used, GL_RGBA16F, width, height);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.multisampleColour);
    glGenRenderbuffers (1, &t.multisampleDepth);
    glBindRenderbuffer (GL_RENDERBUFFER, t.multisampleDepth);
    glRenderbufferStorageMultisample (GL_RENDERBUFFER, used, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.multisampleDepth);
    check();

    colourTarget (t.resolvedFramebuffer, t.resolvedColour, GL_RGBA16F, GL_RGBA, GL_FLOAT, width, height);
    glGenTextures (1, &t.resolvedDepth);
    glBindTexture (GL_TEXTURE_2D, t.resolvedDepth);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                  nullptr);
    // Depths are read unfiltered: a mean across an edge would lie on neither surface.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Goes to the resolved framebuffer, still bound from colourTarget, which is then checked a
    // second time with both attachments.
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.resolvedDepth, 0);
    check();

    colourTarget (t.occlusionFramebuffer, t.occlusionTexture, GL_R8, GL_RED, GL_UNSIGNED_BYTE, width, height);
    // A quarter of each side, 800 x 600 giving 200 x 150. Sides below 8 become 1, since 3 / 4
    // would round to 0 and a texture without area cannot be drawn to.
    const auto bloomWidth = width < 8 ? 1 : width / 4, bloomHeight = height < 8 ? 1 : height / 4;
    colourTarget (t.bloomFramebufferA, t.bloomTextureA, GL_RGBA16F, GL_RGBA, GL_FLOAT, bloomWidth, bloomHeight);
    colourTarget (t.bloomFramebufferB, t.bloomTextureB, GL_RGBA16F, GL_RGBA, GL_FLOAT, bloomWidth, bloomHeight);
    colourTarget (t.outputFramebuffer, t.outputTexture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height);
    shadowTarget (t.keyShadowFramebuffer, t.keyShadowTexture, shadowSize);
    // This map keeps its size whatever shadowSize asks for.
    shadowTarget (t.topShadowFramebuffer, t.topShadowTexture, 1024);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);

    // Completeness and the error flag are both asked, as running out of memory may show only in
    // the latter.
    if (!complete || glGetError() != GL_NO_ERROR)
    {
        releaseTargets();
        // Names the sample count really used, not the one asked for. The part with the ß goes
        // through fromUTF8 because a plain char literal must be ASCII for juce::String.
        return core::fail (core::ErrorCode::notAvailable,
                           ("Zeichenziele (" + juce::String (width) + " x " + juce::String (height) + ", " +
                            juce::String (used) + juce::String::fromUTF8 (" Proben) ließen sich nicht anlegen"))
                               .toStdString());
    }
    // Recorded only after success, so a failed attempt is not taken for a match next time.
    t.width = width;
    t.height = height;
    // Keeps the requested count, not the clamped one. With a limit of 4 and a request of 8,
    // storing 4 would fail the comparison at the top on every call and rebuild all targets each
    // time.
    t.samples = samples;
    t.shadowSize = shadowSize;
    return {};
}

// The colour name stands for the whole slot, as both textures are made together. The reference
// points into a fixed array and stays valid, though release resets its contents.
const Renderer::SurfaceSlot& Renderer::surfaceFor (Surface surface)
{
    auto& slot = surfaces[static_cast<int> (surface)];
    if (slot.colour == 0)
    {
        useScratchTextureUnit();
        const auto& texture = surfaceTexture (surface);
        slot.repeatSize = texture.repeatSize;
        slot.colour = makeGlTexture (GL_RGBA8, texture.size, texture.size, GL_RGBA, GL_UNSIGNED_BYTE,
                                     texture.colour.data(), true, true, anisotropy);
        slot.detail = makeGlTexture (GL_RGBA8, texture.size, texture.size, GL_RGBA, GL_UNSIGNED_BYTE,
                                     texture.detail.data(), true, true, anisotropy);
        // Errors of the upload are dropped here and do not surface in a later check.
        drainGlErrors();
    }
    return slot;
}

// Gives null for a missing or empty mesh, so callers must test it. The pointer leads into the map
// and holds until collectGarbage or release removes the entry.
const Renderer::GpuMesh* Renderer::meshFor (const std::shared_ptr<const MeshData>& mesh)
{
    if (mesh == nullptr || mesh->indices.empty())
        return nullptr;
    auto& entry = meshes[mesh.get()];
    if (entry.vertexArray == 0)
    {
        glGenVertexArrays (1, &entry.vertexArray);
        glBindVertexArray (entry.vertexArray);
        glGenBuffers (1, &entry.vertexBuffer);
        glBindBuffer (GL_ARRAY_BUFFER, entry.vertexBuffer);
        glBufferData (GL_ARRAY_BUFFER, GLsizeiptr (mesh->vertices.size() * sizeof (Vertex)), mesh->vertices.data(),
                      GL_STATIC_DRAW);
        glGenBuffers (1, &entry.indexBuffer);
        // The index buffer binding is stored in the bound vertex array, so the array must be bound
        // first.
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
        glBufferData (GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr (mesh->indices.size() * sizeof (std::uint32_t)),
                      mesh->indices.data(), GL_STATIC_DRAW);
        const struct
        {
            GLuint index;
            GLint size;
            // Byte offsets into Vertex: three floats end at 12, three more at 24, two at 32, then
            // one float. A change to Vertex's layout must be repeated here and in the shaders'
            // attribute indices.
            std::size_t offset;
        } attributes[] = { { 0, 3, 0 }, { 1, 3, 12 }, { 2, 2, 24 }, { 3, 1, 32 } };
        for (const auto& a : attributes)
        {
            glEnableVertexAttribArray (a.index);
            glVertexAttribPointer (a.index, a.size, GL_FLOAT, GL_FALSE, sizeof (Vertex),
                                   reinterpret_cast<const void*> (a.offset));
        }
        // Unbound so that a later index buffer binding cannot alter this mesh's array.
        glBindVertexArray (0);
        entry.indexCount = static_cast<int> (mesh->indices.size());
        // Holding the mesh keeps its address, the map's key, from being reused by another mesh
        // while the entry lives.
        entry.mesh = mesh;
    }
    entry.lastUse = frameCounter;
    return &entry;
}

// Falls back to the white texture for a missing image or one with fewer than four bytes per pixel.
// The sides are widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, too much for an int.
unsigned int Renderer::imageFor (const std::shared_ptr<const ImageData>& image)
{
    if (image == nullptr || image->width < 1 || image->height < 1 ||
        image->pixels.size() < std::size_t (image->width) * std::size_t (image->height) * 4)
        return whiteTexture;
    auto& entry = images[image.get()];
    if (entry.texture == 0)
    {
        useScratchTextureUnit();
        // The sRGB format makes the GPU turn colours into linear light when sampling; alpha stays
        // as stored.
        entry.texture = makeGlTexture (GL_SRGB8_ALPHA8, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE,
                                       image->pixels.data(), true, false, anisotropy);
        // Images carry printed text (faces, panels): seen smaller than drawn, the standard mip choice
        // blurs small print into grey; sampling one level sharper keeps it readable.
        glTexParameterf (GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -1.0f);
        entry.image = image;
    }
    entry.lastUse = frameCounter;
    return entry.texture;
}

// Frees what was last asked for more than 240 frames ago: an entry stamped in frame 100 survives
// frame 340 and goes in frame 341. The unsigned difference cannot wrap, as stamps are copied from
// the same rising counter.
void Renderer::collectGarbage()
{
    for (auto it = meshes.begin(); it != meshes.end();)
    {
        if (frameCounter - it->second.lastUse > 240)
        {
            glDeleteVertexArrays (1, &it->second.vertexArray);
            glDeleteBuffers (1, &it->second.vertexBuffer);
            glDeleteBuffers (1, &it->second.indexBuffer);
            // The GL names must be deleted before this, since they are lost with the entry. Erase
            // returns the next entry, so only the other branch advances.
            it = meshes.erase (it);
        }
        else
            ++it;
    }
    for (auto it = images.begin(); it != images.end();)
    {
        if (frameCounter - it->second.lastUse > 240)
        {
            deleteTexture (it->second.texture);
            // Also gives up the renderer's share of the pixel data.
            it = images.erase (it);
        }
        else
            ++it;
    }
}
} // namespace nq::plugins::ui3d
