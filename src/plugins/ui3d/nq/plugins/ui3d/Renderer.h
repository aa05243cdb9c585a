#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include "nq/core/Error.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace nq::plugins::ui3d
{
/** Draws a Scene off-screen (shadows, image-based light, occlusion, bloom, tone mapping) and
    reads it back into an RGB image. Owns every GL object of one scene view and runs only on
    that view's GL thread with its context current; it takes no locks. */
class Renderer
{
public:
    Renderer();
    /** Frees CPU memory only; `release` must have run on the GL thread before. */
    ~Renderer();
    Renderer (const Renderer&) = delete;
    Renderer& operator= (const Renderer&) = delete;

    /** Builds everything that does not depend on the size at once. A failure says why in German
        and leaves the renderer released. */
    core::Result<void> initialise();

    enum class StartUp
    {
        going,
        ready
    };
    /** One short step of what initialise does (a check of the context, one shader program, the
        fixed textures); call again while it says going. A shader program the driver builds in the
        background is waited for a step at a time, so that a context's teardown between two calls
        waits for one step at most, never for the whole build. A failure as initialise's. */
    core::Result<StartUp> startUpStep();

    /** For tests: asked on the GL thread, in place of the driver, whether the shader program being
        built is done. Null (the default) asks the driver. For every renderer of the process. */
    using BuildProbe = bool (*)();
    static void setBuildProbe (BuildProbe) noexcept;

    /** How a frame that did not fail ended. */
    enum class Frame
    {
        drawn, // `image` holds it
        passedOver // nothing to draw yet (not ready, a side of 7 or less): no failure, `image` untouched
    };
    /** Draws one frame into `image` (replaced unless it is already width x height RGB).
        Shadow maps are redrawn only when `shadowRevision` differs from the last one drawn.
        A failure (targets, the scene's shader, an OpenGL error) says why in German. */
    core::Result<Frame> render (const Scene& scene, std::uint64_t shadowRevision, const OrbitCamera& camera, int width,
                                int height, Quality quality, juce::Image& image);

    /** Deletes every GL object and empties the caches; safe to call repeatedly. */
    void release();

    bool isReady() const noexcept { return ready; }
    /** "<GL_RENDERER>, OpenGL <GL_VERSION>", set by `initialise`. */
    const juce::String& getDescription() const noexcept { return description; }
    double getLastFrameMilliseconds() const noexcept { return lastFrameMilliseconds; }
    /** CPU time of the GL thread for the last frame. */
    double getLastFrameCpuMilliseconds() const noexcept { return lastFrameCpuMilliseconds; }
    int getLastDrawCalls() const noexcept { return lastDrawCalls; }
    /** For tests: meshes and images held on the GPU. */
    std::size_t getNumCachedMeshes() const noexcept { return meshes.size(); }
    std::size_t getNumCachedImages() const noexcept { return images.size(); }

    struct Program
    {
        unsigned int name = 0;
        /** Set while the program is being built. */
        unsigned int vertexShader = 0, fragmentShader = 0;
        /** Found by the address of the name literal, not its text. */
        std::vector<std::pair<const char*, int>> locations;
        int location (const char* literal);
    };

    struct GpuMesh
    {
        unsigned int vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        std::shared_ptr<const MeshData> mesh;
        std::uint64_t lastUse = 0;
    };

    struct GpuImage
    {
        unsigned int texture = 0;
        std::shared_ptr<const ImageData> image;
        std::uint64_t lastUse = 0;
    };

private:
    struct SurfaceSlot
    {
        unsigned int colour = 0, detail = 0;
        float repeatSize = 0.1f;
    };

    struct Targets;

    core::Result<void> buildProgram (Program&, const char* vertexSource, const char* fragmentSource);
    /** Starts the compile and link without asking how they went. */
    void beginProgram (Program&, const char* vertexSource, const char* fragmentSource);
    bool programBuilt (const Program&) const;
    /** Asks how the build went; a failure leaves no program. */
    core::Result<void> finishProgram (Program&);
    core::Result<void> checkContext();
    bool makeFixedTextures();
    core::Result<void> ensureTargets (int width, int height, int samples, int shadowSize);
    void releaseTargets();
    const SurfaceSlot& surfaceFor (Surface);
    const GpuMesh* meshFor (const std::shared_ptr<const MeshData>&);
    unsigned int imageFor (const std::shared_ptr<const ImageData>&);
    void drawNode (Program&, const Node&, bool depthOnly);
    void drawShadowMap (unsigned int framebuffer, int size, const float* matrix, const Scene&);
    void collectGarbage();

    bool ready = false;
    bool supported = false;
    bool parallelCompile = false;
    int startStep = 0; // the next step of startUpStep
    juce::String description;

    Program lit, depth, composite, occlusion, bloom, blur, product;
    std::shared_ptr<const ShaderSource> productSource;

    std::map<const MeshData*, GpuMesh> meshes;
    std::map<const ImageData*, GpuImage> images;
    SurfaceSlot surfaces[surfaceCount];

    unsigned int environmentTexture = 0, irradianceTexture = 0, whiteTexture = 0, flatNormalTexture = 0,
                 blackTexture = 0;
    int environmentLevels = 0;
    float anisotropy = 1.0f;
    unsigned int emptyVertexArray = 0;
    std::unique_ptr<Targets> targets;

    std::uint64_t frameCounter = 0;
    std::uint64_t shadowRevisionDrawn = 0;
    bool shadowsValid = false;

    double lastFrameMilliseconds = 0.0, lastFrameCpuMilliseconds = 0.0;
    int lastDrawCalls = 0, drawCalls = 0;
};
} // namespace nq::plugins::ui3d
