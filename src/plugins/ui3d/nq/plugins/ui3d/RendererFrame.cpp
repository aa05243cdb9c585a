/*
 * Draws one frame of a scene with OpenGL and copies the pixels into the caller's image. A frame
 * runs in fixed order: shadow maps if their revision changed, the scene into a multisampled
 * target, a resolve, optional occlusion and bloom, a composite, then the read-back. Both the
 * depth-only and the colour passes draw their nodes through drawNode, which relies on its caller
 * for the framebuffer, the view matrix and the blend and depth state. GL state carries over from
 * pass to pass, so moving a pass also means moving the state it sets and restores.
 */
#include "nq/plugins/ui3d/RendererGl.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace nq::plugins::ui3d
{
using namespace juce::gl;

namespace
{
// CPU time of the calling thread only, so time spent blocked on the GPU mostly shows up in the
// wall clock and not here. 2 s and 500,000,000 ns give 2500.0.
double threadCpuMilliseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) * 1000.0 + double (t.tv_nsec) / 1.0e6;
}

struct QualitySettings
{
    // Zero samples turns multisampling off in render. shadowSize is the edge in texels of the key
    // light's map; the top map is drawn at 1024 whatever the quality.
    int samples, shadowSize, shadowTaps;
    bool postEffects;
};

QualitySettings settingsFor (Quality quality)
{
    switch (quality)
    {
        case Quality::low: return { 0, 1024, 8, false };
        case Quality::medium: return { 4, 2048, 16, true };
        // High leaves the switch, so the return below also serves a value outside the enumeration.
        case Quality::high: break;
    }
    return { 8, 4096, 16, true };
}

void setVec3 (GLint location, Vec3 v) { glUniform3f (location, v.x, v.y, v.z); }

// Leaves the given unit active, so a later plain glBindTexture would replace the texture on that
// unit.
void bindTexture (int unit, unsigned int texture)
{
    glActiveTexture (GLenum (GL_TEXTURE0 + unit));
    glBindTexture (GL_TEXTURE_2D, texture);
}

// Three vertices with no buffer behind them. A vertex array must still be bound, which is why
// render binds emptyVertexArray before the full-screen passes.
void drawFullScreen() { glDrawArrays (GL_TRIANGLES, 0, 3); }
} // namespace

// With depthOnly set, only the model matrix and flex are sent, so the depth program knows nothing
// of opacity, images or cutouts; callers must filter such nodes themselves. A node without a mesh
// is skipped and not counted as a draw call.
void Renderer::drawNode (Program& program, const Node& node, bool depthOnly)
{
    const auto* mesh = meshFor (node.mesh);
    if (mesh == nullptr)
        return;
    glUseProgram (program.name);
    glUniformMatrix4fv (program.location ("uModel"), 1, GL_FALSE, node.world.m);
    glUniform1f (program.location ("uFlex"), node.flex);
    const auto& material = node.material;
    if (!depthOnly)
    {
        // The product program is recognised by its address, so callers must pass the member itself
        // and not a copy. It gets its own set of material uniforms and none of the surface or
        // image textures.
        if (&program == &product)
        {
            setVec3 (program.location ("uBaseColour"), material.baseColour);
            glUniform1f (program.location ("uMetallic"), material.metallic);
            glUniform1f (program.location ("uRoughness"), material.roughness);
            glUniform1f (program.location ("uClearcoat"), material.clearcoat);
            glUniform1f (program.location ("uOpacity"), material.opacity);
            setVec3 (program.location ("uEmissive"), material.emissive);
            glUniform1f (program.location ("uHighlight"), node.highlight);
            glUniform1i (program.location ("uCustom"), material.custom);
            glUniform4fv (program.location ("uParameter"), 1, material.parameter);
        }
        else
        {
            setVec3 (program.location ("uBaseColour"), material.baseColour);
            glUniform1f (program.location ("uMetallic"), material.metallic);
            glUniform1f (program.location ("uRoughness"), material.roughness);
            setVec3 (program.location ("uEmissive"), material.emissive);
            glUniform1f (program.location ("uOpacity"), material.opacity);
            glUniform1f (program.location ("uBump"), material.bump);
            const bool hasSurface = hasSurfaceTexture (material.surface);
            glUniform1i (program.location ("uHasSurface"), hasSurface ? 1 : 0);
            glUniform1i (program.location ("uHasImage"), material.image != nullptr ? 1 : 0);
            if (hasSurface)
            {
                const auto& slot = surfaceFor (material.surface);
                // A scale of 2 with a repeat size of 0.5 gives 1 / (2 * 0.5) = 1 repeat per unit.
                // A zero or negative scale counts as unscaled, here 1 / 0.5 = 2, which also avoids
                // dividing by zero.
                const auto repeat = material.surfaceScale > 0.0f ? 1.0f / (material.surfaceScale * slot.repeatSize)
                                                                 : 1.0f / slot.repeatSize;
                glUniform1f (program.location ("uSurfaceRepeat"), repeat);
                bindTexture (0, slot.colour);
                bindTexture (1, slot.detail);
            }
            else
            {
                // Units 0 and 1 still hold the previous node's textures, so a node without a
                // surface binds neutral ones.
                bindTexture (0, whiteTexture);
                bindTexture (1, flatNormalTexture);
            }
            // Units 0 and 1 are already set for this node, so an upload made while fetching the
            // image must not go through them.
            bindTexture (2, imageFor (material.image));
        }
    }
    // Set for each node in both directions, because the previous node may have left culling either
    // way.
    if (material.doubleSided)
        glDisable (GL_CULL_FACE);
    else
        glEnable (GL_CULL_FACE);
    glBindVertexArray (mesh->vertexArray);
    glDrawElements (GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
}

// Fills one depth map as seen through matrix. Depth writes must be on, or the clear has no effect;
// render sees to that before the first call.
void Renderer::drawShadowMap (unsigned int framebuffer, int size, const float* matrix, const Scene& scene)
{
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glViewport (0, 0, size, size);
    glClear (GL_DEPTH_BUFFER_BIT);
    glUseProgram (depth.name);
    glUniformMatrix4fv (depth.location ("uViewProjection"), 1, GL_FALSE, matrix);
    // Shadows are all or nothing: opacity 0.6 casts a full shadow, 0.5 casts none. Nodes with an
    // image never cast one, as the depth program could not see the image's transparent parts.
    for (const auto& node : scene.nodes)
        if (node.visible && node.material.castsShadow && node.material.opacity > 0.5f && node.material.image == nullptr)
            drawNode (depth, node, true);
}

core::Result<Renderer::Frame> Renderer::render (const Scene& scene, std::uint64_t shadowRevision,
                                                const OrbitCamera& camera, int width, int height, Quality quality,
                                                juce::Image& image)
{
    // The smallest frame drawn is 8 by 8. Its quarter-size bloom is 2 by 2, so the divisions by
    // the quarter sizes below never meet zero.
    if (!ready || width <= 7 || height <= 7)
        return Frame::passedOver;
    const auto startWall = juce::Time::getMillisecondCounterHiRes();
    const auto startCpu = threadCpuMilliseconds();
    const auto settings = settingsFor (quality);
    if (auto targetsMade = ensureTargets (width, height, settings.samples, settings.shadowSize); !targetsMade)
        return std::unexpected (std::move (targetsMade.error()));
    auto& t = *targets;

    ++frameCounter;
    drawCalls = 0;
    // Drops errors left by earlier calls, so that the check at the end speaks for this frame.
    drainGlErrors();

    const auto keyDirection = normalise (scene.keyDirection, { 0, 1, 0 });
    // The lower bound keeps 1 / r at 20 or less, even for a radius of zero.
    const auto r = std::max (scene.shadowRadius, 0.05f);
    // The eye sits 2r from the centre and the depth range ends at 4r, so a sphere of radius r
    // fits: with r = 1 it spans depths 1 to 3 within 0.01 to 4. For a light close to vertical the
    // y axis would be nearly parallel to the view direction, so -z serves as up.
    const auto keyView = Mat4::lookAt (scene.shadowCentre + keyDirection * (2 * r), scene.shadowCentre,
                                       std::abs (keyDirection.y) > 0.95f ? Vec3 { 0, 0, -1 } : Vec3 { 0, 1, 0 });
    const auto keyMatrix = Mat4::orthographic (1 / r, 1 / r, 0.01f, 4 * r) * keyView;
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glDepthMask (GL_TRUE);
    glDisable (GL_BLEND);

    // Pointers are compared, not texts: a new shader object is rebuilt even if its source is the
    // same.
    if (scene.shader != productSource)
    {
        if (product.name != 0)
            glDeleteProgram (product.name);
        // Also drops the uniform locations, which belonged to the deleted program.
        product = {};
        productSource = scene.shader;
        if (productSource != nullptr)
            if (auto built = buildProgram (product, productSource->vertex.c_str(), productSource->fragment.c_str());
                !built)
            {
                // Forgetting the source makes the next frame try the build again instead of taking
                // it for done.
                productSource.reset();
                return std::unexpected (std::move (built.error()));
            }
    }
    const bool productPath = productSource != nullptr && product.name != 0;

    const auto extent = scene.topExtent, topHeight = scene.topHeight;
    const auto c = scene.shadowCentre;
    // An extent of 0.5 gives a scale of 2; anything under 0.01, zero included, gives 100.
    const auto topScale = extent < 0.01f ? 100.0f : 1.0f / extent;
    // Looks straight down from topHeight, so up has to be -z. The far plane lies 0.2 beyond y = 0,
    // which keeps the ground inside the range.
    const auto topMatrix = Mat4::orthographic (topScale, topScale, 0.05f, topHeight + 0.2f) *
                           Mat4::lookAt ({ c.x, topHeight, c.z }, { c.x, 0, c.z }, { 0, 0, -1 });

    // The matrices are computed anew for each frame, but the maps are not. The caller must change
    // the revision whenever a node, the key direction or the shadow's centre, radius or top values
    // change, or the new matrix will look up an old map.
    if (!shadowsValid || shadowRevision != shadowRevisionDrawn)
    {
        // Pushes the stored depths away from the light, so that lit surfaces do not shadow
        // themselves.
        glEnable (GL_POLYGON_OFFSET_FILL);
        glPolygonOffset (1.5f, 2.0f);
        drawShadowMap (t.keyShadowFramebuffer, t.shadowSize, keyMatrix.m, scene);
        if (extent > 0.0f)
            drawShadowMap (t.topShadowFramebuffer, 1024, topMatrix.m, scene);
        glDisable (GL_POLYGON_OFFSET_FILL);
        shadowsValid = true;
        shadowRevisionDrawn = shadowRevision;
    }

    const auto eye = camera.eye();
    // The near plane follows the camera to keep depth precision: a distance of 2 gives 0.1, while
    // 0.1 would give 0.005 and is raised to 0.01.
    const auto nearPlane = camera.distance * 0.05f > 0.01f ? camera.distance * 0.05f : 0.01f;
    const auto farPlane = camera.distance + 6 * r + 40;
    const auto aspect = float (width) / float (height);
    const auto projection = Mat4::perspective (camera.fieldOfView, aspect, nearPlane, farPlane);
    const auto viewProjection = projection * Mat4::lookAt (eye, camera.target, { 0, 1, 0 });

    glBindFramebuffer (GL_FRAMEBUFFER, t.multisampleFramebuffer);
    glViewport (0, 0, width, height);
    glClearColor (scene.background.x, scene.background.y, scene.background.z, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (settings.samples > 0)
        glEnable (GL_MULTISAMPLE);
    else
        glDisable (GL_MULTISAMPLE);

    // Lays down the depth of opaque nodes first, so the product shader mostly runs for visible
    // fragments only. The offset pushes these depths back a little, so that the same surface still
    // passes GL_LEQUAL if the two programs' depths differ slightly. Cutout nodes are left out
    // because their holes would be filled with depth.
    if (productPath)
    {
        glUseProgram (depth.name);
        glUniformMatrix4fv (depth.location ("uViewProjection"), 1, GL_FALSE, viewProjection.m);
        glColorMask (GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable (GL_POLYGON_OFFSET_FILL);
        glPolygonOffset (1.0f, 2.0f);
        for (const auto& node : scene.nodes)
            if (node.visible && node.material.opacity >= 0.999f && node.material.image == nullptr &&
                !node.material.cutout)
                drawNode (depth, node, true);
        glDisable (GL_POLYGON_OFFSET_FILL);
        // Without this the main pass would write no colour.
        glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    auto& main = productPath ? product : lit;
    glUseProgram (main.name);
    glUniformMatrix4fv (main.location ("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniformMatrix4fv (main.location ("uShadowMatrix"), 1, GL_FALSE, keyMatrix.m);
    setVec3 (main.location ("uCameraPosition"), eye);
    // Units 0 to 2 change with each node and 3 and 4 hold the environment, so the shadow maps take
    // 5 and 6.
    bindTexture (5, t.keyShadowTexture);
    glUniform1i (main.location ("uShadow"), 5);
    if (productPath)
    {
        glUniformMatrix4fv (main.location ("uTopMatrix"), 1, GL_FALSE, topMatrix.m);
        bindTexture (6, t.topShadowTexture);
        glUniform1i (main.location ("uTopShadow"), 6);
        for (const auto& uniform : scene.uniforms)
        {
            // Location -1 means that the linked program has no such active uniform; the entry is
            // then skipped, so a scene may carry values its shader does not use.
            const auto location = glGetUniformLocation (main.name, uniform.name.c_str());
            // Counts whole elements: 8 values of 3 components make 2 vectors, and the last 2
            // values are not sent.
            const auto count =
                static_cast<GLsizei> (uniform.values.size() / std::size_t (std::max (uniform.components, 1)));
            if (location < 0 || count <= 0)
                continue;
            switch (uniform.components)
            {
                case 1: glUniform1fv (location, count, uniform.values.data()); break;
                case 2: glUniform2fv (location, count, uniform.values.data()); break;
                case 3: glUniform3fv (location, count, uniform.values.data()); break;
                default: glUniform4fv (location, count, uniform.values.data()); break;
            }
        }
    }
    else
    {
        setVec3 (main.location ("uKeyDirection"), keyDirection);
        setVec3 (main.location ("uKeyColour"), scene.keyColour);
        glUniform1f (main.location ("uEnvironmentStrength"), scene.environmentStrength);
        glUniform1f (main.location ("uEnvironmentLevels"), float (environmentLevels));
        glUniform1f (main.location ("uShadowTexel"), 1.0f / float (t.shadowSize));
        // Turns a softness of 0.006 scene units into texels of a map 2r wide: with r = 1, 2048
        // texels give 6.144, and 4096 give 12.288, clamped to 12.
        glUniform1f (main.location ("uShadowSoftness"),
                     std::clamp (0.006f * float (t.shadowSize) / (2 * r), 1.0f, 12.0f));
        // One and a half texels in scene units: 1.5 * 2 / 2048, about 0.0015, for r = 1.
        glUniform1f (main.location ("uShadowNormalOffset"), 1.5f * 2 * r / float (t.shadowSize));
        glUniform1i (main.location ("uShadowSamples"), settings.shadowTaps);
        // These unit numbers must match the ones drawNode binds.
        glUniform1i (main.location ("uSurfaceColour"), 0);
        glUniform1i (main.location ("uSurfaceNormal"), 1);
        glUniform1i (main.location ("uImage"), 2);
        glUniform1i (main.location ("uEnvironment"), 3);
        glUniform1i (main.location ("uIrradiance"), 4);
        bindTexture (3, environmentTexture);
        bindTexture (4, irradianceTexture);
    }

    std::vector<const Node*> transparent;
    for (const auto& node : scene.nodes)
    {
        if (!node.visible)
            continue;
        // A node with an image is blended even at full opacity, since the image may have
        // transparent parts. The 0.999 limit matches the depth pass above, so blended nodes never
        // leave depth there.
        if (node.material.opacity < 0.999f || node.material.image != nullptr)
            transparent.push_back (&node);
        else
            drawNode (main, node, false);
    }
    auto distanceTo = [eye] (const Node* n) { return length (n->world.translationPart() - eye); };
    // Farthest first, as blending needs: distances 1, 5, 3 are drawn as 5, 3, 1. The distance is
    // to the node's origin, so large or intersecting nodes can still blend in the wrong order.
    std::sort (transparent.begin(), transparent.end(),
               [&] (const Node* a, const Node* b) { return distanceTo (a) > distanceTo (b); });
    if (!transparent.empty())
    {
        glEnable (GL_BLEND);
        // Expects colour already multiplied by its alpha from the shader.
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended nodes are still hidden by opaque ones but do not hide each other.
        glDepthMask (GL_FALSE);
        glEnable (GL_POLYGON_OFFSET_FILL);
        // Pulls them towards the camera, so that one lying flat on an opaque surface does not
        // flicker against it.
        glPolygonOffset (-1.0f, -2.0f);
        for (const auto* node : transparent)
            drawNode (main, *node, false);
    }
    glDisable (GL_POLYGON_OFFSET_FILL);
    glDepthMask (GL_TRUE);
    glDisable (GL_BLEND);
    // The last node may have been double-sided and left culling off.
    glEnable (GL_CULL_FACE);

    glBindFramebuffer (GL_READ_FRAMEBUFFER, t.multisampleFramebuffer);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, t.resolvedFramebuffer);
    // Resolves the samples into plain textures that the later passes can read. Both rectangles
    // must have the same size for a multisampled source, and depth allows only GL_NEAREST.
    glBlitFramebuffer (0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glDisable (GL_DEPTH_TEST);
    glDepthMask (GL_FALSE);
    glBindVertexArray (emptyVertexArray);

    if (settings.postEffects)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, t.occlusionFramebuffer);
        glViewport (0, 0, width, height);
        glUseProgram (occlusion.name);
        bindTexture (0, t.resolvedDepth);
        glUniform1i (occlusion.location ("uDepth"), 0);
        // The depth texture holds projected values, so the shader gets the scales and the near and
        // far planes of the very projection that wrote them.
        glUniform2f (occlusion.location ("uProjection"), projection.m[0], projection.m[5]);
        glUniform1f (occlusion.location ("uNear"), nearPlane);
        glUniform1f (occlusion.location ("uFar"), farPlane);
        glUniform1f (occlusion.location ("uRadius"), scene.occlusionRadius);
        glUniform1f (occlusion.location ("uStrength"), scene.occlusionStrength);
        drawFullScreen();

        // A 1920 by 1080 frame gives 480 by 270. This viewport holds for the bloom and all blur
        // passes.
        const auto quarterWidth = width >> 2, quarterHeight = height >> 2;
        glViewport (0, 0, quarterWidth, quarterHeight);
        glBindFramebuffer (GL_FRAMEBUFFER, t.bloomFramebufferA);
        glUseProgram (bloom.name);
        bindTexture (0, t.resolvedColour);
        glUniform1i (bloom.location ("uScene"), 0);
        glUniform2f (bloom.location ("uTexel"), 1.0f / float (width), 1.0f / float (height));
        drawFullScreen();

        glUseProgram (blur.name);
        glUniform1i (blur.location ("uScene"), 0);
        // Passes alternate from A to B horizontally and from B to A vertically, first with step 1,
        // then with 2.2, and never read the texture they write. The count must stay even, because
        // the composite reads A.
        for (int j = 0; j < 4; ++j)
        {
            const auto k = j <= 1 ? 1.0f : 2.2f;
            const bool horizontal = j % 2 == 0;
            glBindFramebuffer (GL_FRAMEBUFFER, horizontal ? t.bloomFramebufferB : t.bloomFramebufferA);
            bindTexture (0, horizontal ? t.bloomTextureA : t.bloomTextureB);
            if (horizontal)
                glUniform2f (blur.location ("uStep"), k / float (quarterWidth), 0.0f);
            else
                glUniform2f (blur.location ("uStep"), 0.0f, k / float (quarterHeight));
            drawFullScreen();
        }
    }

    glViewport (0, 0, width, height);
    glBindFramebuffer (GL_FRAMEBUFFER, t.outputFramebuffer);
    glUseProgram (composite.name);
    bindTexture (0, t.resolvedColour);
    // White leaves the picture undarkened and black adds no glow, so the same composite program
    // serves when the effects are off.
    bindTexture (1, settings.postEffects ? t.occlusionTexture : whiteTexture);
    bindTexture (2, settings.postEffects ? t.bloomTextureA : blackTexture);
    glUniform1i (composite.location ("uScene"), 0);
    glUniform1i (composite.location ("uOcclusion"), 1);
    glUniform1i (composite.location ("uBloom"), 2);
    glUniform2f (composite.location ("uTexel"), 1.0f / float (width), 1.0f / float (height));
    glUniform1f (composite.location ("uExposure"), scene.exposure);
    glUniform1f (composite.location ("uBloomStrength"), scene.bloomStrength);
    drawFullScreen();
    glBindVertexArray (0);
    glActiveTexture (GL_TEXTURE0);
    glDepthMask (GL_TRUE);

    // A fitting image is reused and its pixels overwritten. JUCE images share pixels when copied,
    // so a plain copy kept from an earlier frame changes too. A new one is not cleared, as the
    // read-back fills it.
    if (!image.isValid() || image.getWidth() != width || image.getHeight() != height ||
        image.getFormat() != juce::Image::RGB)
        image = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        glBindFramebuffer (GL_READ_FRAMEBUFFER, t.outputFramebuffer);
        if (pixels.pixelStride == 3 && pixels.lineStride == ((3 * width + 3) & ~3))
        {
            glPixelStorei (GL_PACK_ALIGNMENT, 4);
            glReadPixels (0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data);
        }
        else
        {
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            for (int row = 0; row < height; ++row)
                glReadPixels (0, row, width, 1, GL_BGR, GL_UNSIGNED_BYTE, pixels.getLinePointer (row));
        }
    }
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glUseProgram (0);
    if (frameCounter % 64 == 0)
        collectGarbage();

    // On an error the image may already have been written, but the statistics below keep the
    // values of the last good frame.
    if (const auto code = glGetError(); code != GL_NO_ERROR)
        return core::fail (core::ErrorCode::failed,
                           ("OpenGL-Fehler 0x" + juce::String::toHexString (int (code))).toStdString());
    // The read-back waits for the GPU, so the wall time covers the drawing and not just the
    // issuing of commands.
    lastFrameMilliseconds = juce::Time::getMillisecondCounterHiRes() - startWall;
    lastFrameCpuMilliseconds = threadCpuMilliseconds() - startCpu;
    lastDrawCalls = drawCalls;
    return Frame::drawn;
}
} // namespace nq::plugins::ui3d
