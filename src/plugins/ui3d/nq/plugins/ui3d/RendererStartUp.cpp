/*
 * Takes the renderer from a bare context to ready in small steps. startUpStep checks the context,
 * then builds the programs one after another and finally makes the fixed textures; startStep
 * records where the next call goes on, and initialise simply repeats the steps until they end. A
 * program passes through beginProgram, programBuilt and finishProgram, split so that a driver with
 * parallel compiling can work between calls. All of it needs the GL context current on the calling
 * thread.
 */
#include "nq/plugins/ui3d/RendererGl.h"

#include "nq/plugins/ui3d/Shaders.h"
#include "nq/plugins/ui3d/Textures.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string_view>
#include <thread>

// The renderer's start-up: the context's check, its shader programs and its fixed textures.
namespace nq::plugins::ui3d
{
using namespace juce::gl;

namespace
{
// Shared by all renderers. While set, it answers programBuilt in place of the driver.
Renderer::BuildProbe buildProbe = nullptr;

juce::String glText (GLenum name)
{
    // glGetString returns null on failure, for instance without a current context.
    const auto* text = reinterpret_cast<const char*> (glGetString (name));
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String ("?");
}

// The extensions are asked for one by one, as a core profile no longer offers them as a single
// string. If the count query fails, count stays 0 and the answer is no.
bool offersParallelCompile()
{
    GLint count = 0;
    glGetIntegerv (GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (const auto* name = reinterpret_cast<const char*> (glGetStringi (GL_EXTENSIONS, (GLuint)i));
            name != nullptr && std::string_view (name) == "GL_KHR_parallel_shader_compile")
            return true;
    drainGlErrors();
    return false;
}

/** The compile log of a shader that failed, else empty. */
juce::String compileFailure (GLuint shader)
{
    GLint ok = 0;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0)
        return {};
    // Zero-filled and one byte longer than the limit passed on, so the text is always terminated;
    // a longer log is cut.
    char log[2048] = {};
    glGetShaderInfoLog (shader, 2047, nullptr, log);
    return "Shader: " + juce::String::fromUTF8 (log);
}
} // namespace

void Renderer::setBuildProbe (BuildProbe probe) noexcept { buildProbe = probe; }

// Starts compiling and linking without waiting for either. Both sources must end in a null
// character, as no lengths are passed. Old uniform locations are cleared, since a new link may
// assign others.
void Renderer::beginProgram (Program& program, const char* vertexSource, const char* fragmentSource)
{
    auto shader = [] (GLenum type, const char* source)
    {
        const auto name = glCreateShader (type);
        glShaderSource (name, 1, &source, nullptr);
        glCompileShader (name);
        return name;
    };
    // no status is asked for here: with the driver's parallel compiling, the build goes on meanwhile
    program.vertexShader = shader (GL_VERTEX_SHADER, vertexSource);
    program.fragmentShader = shader (GL_FRAGMENT_SHADER, fragmentSource);
    program.name = glCreateProgram();
    program.locations.clear();
    glAttachShader (program.name, program.vertexShader);
    glAttachShader (program.name, program.fragmentShader);
    // Bindings take effect only at the next link, so they must come before glLinkProgram. The
    // numbers have to agree with the attributes set up in the meshes' vertex arrays.
    glBindAttribLocation (program.name, 0, "aPosition");
    glBindAttribLocation (program.name, 1, "aNormal");
    glBindAttribLocation (program.name, 2, "aUv");
    glBindAttribLocation (program.name, 3, "aExtra");
    glLinkProgram (program.name);
}

// True means that finishProgram may be called, not that the build succeeded.
bool Renderer::programBuilt (const Program& program) const
{
    if (buildProbe != nullptr)
        return buildProbe();
    if (!parallelCompile)
        return true; // the status queries below wait for it
    GLint done = 0;
    glGetProgramiv (program.name, GL_COMPLETION_STATUS_KHR, &done);
    return done != 0;
}

// Waits for the build if it is still running and reports the first failure found, in the order
// vertex shader, fragment shader, link. After a failure the program's name is 0, which the rest of
// the renderer reads as not built.
core::Result<void> Renderer::finishProgram (Program& program)
{
    auto error = compileFailure (program.vertexShader);
    if (error.isEmpty())
        error = compileFailure (program.fragmentShader);
    GLint linked = 0;
    if (error.isEmpty())
        glGetProgramiv (program.name, GL_LINK_STATUS, &linked);
    if (error.isEmpty() && linked == 0)
    {
        char log[2048] = {};
        glGetProgramInfoLog (program.name, 2047, nullptr, log);
        error = "Shader-Programm: " + juce::String::fromUTF8 (log);
    }
    // No longer needed after the link, whether it worked or not. GL keeps an attached shader until
    // its program is deleted.
    glDeleteShader (program.vertexShader);
    glDeleteShader (program.fragmentShader);
    program.vertexShader = program.fragmentShader = 0;
    if (error.isEmpty())
        return {};
    glDeleteProgram (program.name);
    program.name = 0;
    return core::fail (core::ErrorCode::notAvailable, error.toStdString());
}

// Blocks until the driver is done; render uses it when a scene brings its own shader.
core::Result<void> Renderer::buildProgram (Program& program, const char* vertexSource, const char* fragmentSource)
{
    beginProgram (program, vertexSource, fragmentSource);
    return finishProgram (program);
}

// Blocks through all steps. A caller that must stay responsive can call startUpStep itself.
core::Result<void> Renderer::initialise()
{
    for (;;)
    {
        auto step = startUpStep();
        if (!step)
            return std::unexpected (std::move (step.error()));
        if (*step == StartUp::ready)
            return {};
    }
}

// Does one piece of work per call. The result going asks for another call, ready ends the
// start-up, and further calls then return at once.
core::Result<Renderer::StartUp> Renderer::startUpStep()
{
    if (ready)
        return StartUp::ready;
    if (startStep == 0)
    {
        if (auto usable = checkContext(); !usable)
            return std::unexpected (std::move (usable.error()));
        startStep = 1;
        return StartUp::going;
    }

    const std::pair<Program*, std::pair<const char*, const char*>> programs[] = {
        { &lit, { sceneVertex, litFragment } },
        { &depth, { depthVertex, emptyFragment } },
        { &composite, { fullScreenVertex, compositeFragment } },
        { &occlusion, { fullScreenVertex, occlusionFragment } },
        { &bloom, { fullScreenVertex, bloomFragment } },
        { &blur, { fullScreenVertex, blurFragment } },
    };
    // Steps 1 to 6 stand for entries 0 to 5 of the table; step 7 falls through to the textures. A
    // program added to the table shifts that by itself.
    if (startStep <= (int)std::size (programs))
    {
        const auto& [program, sources] = programs[startStep - 1];
        // A name of 0 means not yet begun, so repeated calls during a running build do not start
        // it again.
        if (program->name == 0)
            beginProgram (*program, sources.first, sources.second);
        if (!programBuilt (*program))
        {
            // the driver builds on its own threads: a short pause spares the GL thread a busy wait
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            return StartUp::going;
        }
        if (auto built = finishProgram (*program); !built)
        {
            // Gives up the programs finished so far too, so no half-built renderer stays behind.
            release();
            return std::unexpected (std::move (built.error()));
        }
        ++startStep;
        return StartUp::going;
    }

    if (!makeFixedTextures())
    {
        release();
        return core::fail (core::ErrorCode::notAvailable, "Texturen der Umgebung ließen sich nicht anlegen");
    }
    ready = true;
    return StartUp::ready;
}

// Accepts OpenGL 3.2 or later and records what the context offers.
core::Result<void> Renderer::checkContext()
{
    drainGlErrors();
    GLint major = 0, minor = 0;
    glGetIntegerv (GL_MAJOR_VERSION, &major);
    glGetIntegerv (GL_MINOR_VERSION, &minor);
    // Contexts before 3.0 do not know these queries and raise an error; the version then counts as
    // 0.0 and fails the check below.
    if (glGetError() != GL_NO_ERROR)
        major = minor = 0;
    drainGlErrors();
    const auto* versionText = reinterpret_cast<const char*> (glGetString (GL_VERSION));
    const auto rendererText = glText (GL_RENDERER);

    // 3.1 fails, 3.2 and 4.0 pass.
    const bool versionOk = major > 3 || (major == 3 && minor >= 2);
    // These are function pointers loaded at run time, so a context can report a good version and
    // still lack them.
    const bool entryPoints =
        glDeleteVertexArrays != nullptr && glBindFramebuffer != nullptr && glCreateShader != nullptr;
    release();
    supported = versionOk && entryPoints;
    if (!supported)
        return core::fail (
            core::ErrorCode::notAvailable,
            versionText == nullptr
                ? std::string ("OpenGL 3.2 fehlt (kein brauchbarer OpenGL-Kontext)")
                : ("OpenGL 3.2 fehlt (vorhanden: " + juce::String::fromUTF8 (versionText) + ", " + rendererText + ")")
                      .toStdString());
    description = rendererText + ", OpenGL " + glText (GL_VERSION);
    // Only asked once the version has passed, because glGetStringi needs OpenGL 3.0.
    parallelCompile = offersParallelCompile();
    return {};
}

bool Renderer::makeFixedTextures()
{
    GLfloat maxAnisotropy = 1.0f;
    glGetFloatv (GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    // Without anisotropic filtering the query raises an error and 1 is used; a driver limit of 16
    // is cut to 8. Reading the error also clears it, so it does not fail the check at the end.
    anisotropy = glGetError() != GL_NO_ERROR ? 1.0f : std::clamp (float (maxAnisotropy), 1.0f, 8.0f);

    const auto& environment = studioEnvironment();
    glGenTextures (1, &environmentTexture);
    glBindTexture (GL_TEXTURE_2D, environmentTexture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    environmentLevels = static_cast<int> (environment.levels.size());
    for (int i = 0; i < environmentLevels; ++i)
    {
        const auto& level = environment.levels[std::size_t (i)];
        glTexImage2D (GL_TEXTURE_2D, i, GL_RGB16F, level.width, level.height, 0, GL_RGB, GL_FLOAT, level.texels.data());
    }
    // The levels come ready-made, and GL treats a mipmapped texture as incomplete if levels up to
    // the maximum are missing: 6 levels need a maximum of 5.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, environmentLevels - 1);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The picture wraps around sideways but not from top to bottom, where opposite edges would
    // bleed into each other.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    irradianceTexture = makeGlTexture (GL_RGB16F, environment.irradianceWidth, environment.irradianceHeight, GL_RGB,
                                       GL_FLOAT, environment.irradiance.data(), false, true, 1.0f);
    // Relies on makeGlTexture leaving the new texture bound; it replaces the vertical repeat asked
    // for there.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Single-pixel textures which render binds where a node has no surface or the post effects are
    // off.
    const std::uint8_t white[4] = { 255, 255, 255, 255 }, flat[4] = { 128, 128, 255, 255 }, black[4] = { 0, 0, 0, 255 };
    whiteTexture = makeGlTexture (GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white, false, true, 1.0f);
    flatNormalTexture = makeGlTexture (GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, flat, false, true, 1.0f);
    blackTexture = makeGlTexture (GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black, false, true, 1.0f);
    glGenVertexArrays (1, &emptyVertexArray);

    // Any error since the anisotropy query, including one from makeGlTexture that is still
    // pending, fails the step, and startUpStep then releases everything.
    return glGetError() == GL_NO_ERROR;
}

} // namespace nq::plugins::ui3d
