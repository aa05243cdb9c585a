// The 3D view kit: frames of a 200-node scene of prefabricated parts at 640 x 400 per quality on
// this machine's GL, the first frame's texture cost, surface and environment building, mesh
// generator throughput and mesh-cache hits. Prints figures; judges nothing.
#include "nq/test/XDisplaySupport.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/plugins/ui3d/Renderer.h"
#include "nq/plugins/ui3d/Textures.h"

#include <benchmark/benchmark.h>
#include <juce_opengl/juce_opengl.h>

#include <chrono>
#include <iostream>

namespace
{
using namespace nq::plugins::ui3d;

// A small window with a GL context whose thread runs the benchmark's renderer work.
class GlWindow
    : private juce::Component
    , private juce::OpenGLRenderer
{
public:
    // Returns once the GL context exists or after 20 seconds. Renderer, painting mode and GL
    // version are set before attachTo, since JUCE wants them settled before the context is
    // attached.
    GlWindow()
    {
        setSize (64, 64);
        context.setRenderer (this);
        // No continuous frames and no component painting, so the GL thread is left to the jobs
        // passed to run and the timings are not mixed with other drawing.
        context.setContinuousRepainting (false);
        context.setComponentPaintingEnabled (false);
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        // The context is created only for a component that is showing, so the window is put on the
        // desktop and made visible first.
        addToDesktop (0);
        setVisible (true);
        context.attachTo (*this);
        context.triggerRepaint();
        // The GL thread sets the flag while this thread keeps the message loop going, which the
        // window needs in order to appear. After a timeout the flag stays false and isUsable
        // reports it.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        while (!created && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    // GL objects can be freed only while their context is current, so the renderer is released on
    // the GL thread, and before detach ends that thread. Without a context there is nothing to
    // release.
    ~GlWindow() override
    {
        if (created)
            run ([this] { renderer.release(); });
        context.detach();
    }

    bool isUsable() const { return created; }
    // Runs the job on the GL thread and blocks until it is done. This is why the job can be
    // captured by reference, and why callers may read locals written by it as soon as run returns.
    void run (const std::function<void()>& job)
    {
        context.executeOnGLThread ([&job] (juce::OpenGLContext&) { job(); }, true);
    }

    // Its GL work belongs inside run. The figures of the last frame are read from the calling
    // thread, which is in order because run has finished by then.
    Renderer renderer;

private:
    void newOpenGLContextCreated() override { created = true; }
    // Empty because frames are drawn by the jobs given to run, not by repaints.
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    juce::OpenGLContext context;
    // Atomic because the GL thread writes it while the constructor polls it on the message thread.
    std::atomic<bool> created { false };
};

// Not an owner: main owns the window and sets this pointer only after the renderer has started.
// Null makes the frame benchmarks skip themselves with an error.
GlWindow* window = nullptr;

// 200 nodes: a painted panel with knobs, switches, jacks, LEDs and screws on a wood floor.
Scene partsScene()
{
    Scene scene;
    scene.shadowRadius = 0.3f;
    auto floor = materials::plastic ({ 0.3f, 0.22f, 0.15f }, 0.6f);
    floor.surface = Surface::woodFloor;
    scene.nodes.push_back ({ std::make_shared<const MeshData> (mesh::floorPlane (2, 2)), floor, {}, true, 0, 0 });
    auto panel = materials::tolex ({ 0.05f, 0.05f, 0.05f });
    scene.nodes.push_back ({ std::make_shared<const MeshData> (mesh::roundedBox (0.5f, 0.2f, 0.05f, 0.01f, 3)), panel,
                             Mat4::translation (0, 0.1f, 0), true, 0, 0 });
    // Despite its name this is a plain shift: to the panel's centre at height 0.1 and 0.025
    // forward, half of the panel's depth of 0.05, so the parts sit on the front face.
    const auto rotate = Mat4::translation (0, 0.1f, 0.025f);
    int i = 0;
    // A part can add several nodes, so the loop counts nodes and not parts. It goes on at 196 and
    // stops from 197. The resize below then brings the scene to exactly 200, cutting a surplus or
    // filling up with default nodes.
    while (scene.nodes.size() + 4 <= 200)
    {
        // A grid of twelve columns and four rows: i = 13 is column 1 of row 1, at x = -0.18 and y
        // = -0.025. From i = 48 the positions repeat.
        const auto x = -0.22f + 0.04f * float (i % 12), y = -0.07f + 0.045f * float ((i / 12) % 4);
        const auto at = rotate * Mat4::translation (x, y, 0);
        switch (i % 5)
        {
            case 0:
                addPart (scene, parts::knob ("skirt", { 0.1f, 0.1f, 0.1f }, { 0.8f, 0.8f, 0.8f }, false, 0.0005f), at);
                break;
            case 1:
                // Base and lever are separate parts that share one transform, which keeps them
                // together.
                addPart (scene, parts::switchBase ("toggle", 0.0008f), at);
                addPart (scene, parts::switchLever ("toggle", { 0.9f, 0.9f, 0.9f }, 0.0008f), at);
                break;
            case 2: addPart (scene, parts::jack(), at); break;
            case 3: addPart (scene, parts::led ({ 1, 0.1f, 0.1f }, true, 0.0008f), at); break;
            default: addPart (scene, parts::screw (0.002f), at); break;
        }
        ++i;
    }
    scene.nodes.resize (200);
    return scene;
}

// Built once per process, so each runs once, before any scene asks for them: the cost a first
// scene pays on top of the GL uploads measured by firstFrame.
void buildSurface (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (surfaceTexture (static_cast<Surface> (state.range (0))).colour.data());
}
// Benchmarks run in the order of their registration, so this one must stay above those that draw
// the scene, or the textures would already exist. The arguments 1 to 11 are Surface values.
BENCHMARK (buildSurface)->DenseRange (1, 11)->Iterations (1)->Unit (benchmark::kMillisecond);

void frameOfPartsScene (benchmark::State& state)
{
    if (window == nullptr)
    {
        state.SkipWithError ("no OpenGL 3.2 context");
        return;
    }
    const auto quality = static_cast<Quality> (state.range (0));
    const auto scene = partsScene();
    const OrbitCamera camera { { 0, 0.1f, 0 }, 0.3f, 0.4f, 0.7f, 0.6f };
    juce::Image image;
    // The revision stays the same through the timed loop, so the scene counts as unchanged there.
    // Raising it afterwards is what forces new shadow maps.
    std::uint64_t revision = 1;
    double wall = 0, cpu = 0;
    int calls = 0;
    // One frame outside the timing pays for the uploads of this scene, so the loop measures the
    // steady state.
    window->run ([&] { (void)window->renderer.render (scene, revision, camera, 640, 400, quality, image); });
    for (auto _ : state)
    {
        window->run ([&] { (void)window->renderer.render (scene, revision, camera, 640, 400, quality, image); });
        // The benchmark's own time includes handing the job to the GL thread and waiting for it.
        // The renderer's figures are summed separately to show the frame alone.
        wall += window->renderer.getLastFrameMilliseconds();
        cpu += window->renderer.getLastFrameCpuMilliseconds();
        calls = window->renderer.getLastDrawCalls();
    }
    state.counters["frame_ms"] = wall / double (state.iterations());
    state.counters["gl_cpu_ms"] = cpu / double (state.iterations());
    state.counters["draw_calls"] = calls;
    // With fresh shadow maps every frame, as after each geometry change.
    window->run ([&] { (void)window->renderer.render (scene, ++revision, camera, 640, 400, quality, image); });
    // This figure comes from a single frame, unlike the averages above.
    state.counters["with_shadows_ms"] = window->renderer.getLastFrameMilliseconds();
}
// The work happens on the GL thread while this one waits. Real time is used because the CPU time
// of the waiting thread would say little about the cost.
BENCHMARK (frameOfPartsScene)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime();

void firstFrame (benchmark::State& state)
{
    if (window == nullptr)
    {
        state.SkipWithError ("no OpenGL 3.2 context");
        return;
    }
    const auto scene = partsScene();
    double initialiseMs = 0, frameMs = 0;
    for (auto _ : state)
    {
        window->run (
            [&]
            {
                // A new renderer per iteration has no uploads to reuse. Textures already built in
                // memory by earlier benchmarks are not part of this cost.
                Renderer fresh;
                juce::Image image;
                const auto start = juce::Time::getMillisecondCounterHiRes();
                (void)fresh.initialise();
                const auto initialised = juce::Time::getMillisecondCounterHiRes();
                (void)fresh.render (scene, 1, { { 0, 0.1f, 0 }, 0.3f, 0.4f, 0.7f, 0.6f }, 640, 400, Quality::medium,
                                    image);
                // The two spans meet at the same time stamp: start to initialised goes to
                // initialise_ms, and from there to the end of render goes to first_frame_ms.
                frameMs += juce::Time::getMillisecondCounterHiRes() - initialised;
                initialiseMs += initialised - start;
                // Released here, on the GL thread and before the object goes out of scope, while
                // the context is still current.
                fresh.release();
            });
    }
    state.counters["initialise_ms"] = initialiseMs / double (state.iterations());
    state.counters["first_frame_ms"] = frameMs / double (state.iterations());
}
BENCHMARK (firstFrame)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();

// Times any mesh generator. The mesh is made anew in each iteration, and DoNotOptimize on its
// indices keeps the compiler from dropping work whose result is not used.
template <typename Generate>
void countVertices (benchmark::State& state, Generate generate)
{
    std::int64_t vertices = 0;
    for (auto _ : state)
    {
        const auto m = generate();
        vertices += static_cast<std::int64_t> (m.vertices.size());
        benchmark::DoNotOptimize (m.indices.data());
    }
    // kIsRate divides the value by the elapsed seconds. Two million vertices in one second become
    // 2000 / 1 s, which is 2000 vertices per millisecond.
    state.counters["vertices_per_ms"] = benchmark::Counter (double (vertices) / 1000.0, benchmark::Counter::kIsRate);
}

void latheThroughput (benchmark::State& state)
{
    // The profile is built outside the timed loop, so only the lathe itself is measured.
    const std::vector<ProfilePoint> profile {
        { 0, 0 },   { 25, 0 }, { 26, 1.5f, true }, { 25, 9, true }, { 19.5f, 12, true }, { 18.5f, 26, true },
        { 17, 28 }, { 0, 28 }
    };
    countVertices (state, [&] { return mesh::lathe (profile, 48, false); });
}
BENCHMARK (latheThroughput);

void roundedBoxThroughput (benchmark::State& state)
{
    countVertices (state, [] { return mesh::roundedBox (0.3f, 0.2f, 0.1f, 0.01f, 4); });
}
BENCHMARK (roundedBoxThroughput);

void plateWithHolesThroughput (benchmark::State& state)
{
    std::vector<mesh::Hole> holes;
    // Eight holes in a row, 0.1 apart, from x = -0.35 to 0.35.
    for (int i = 0; i < 8; ++i)
        holes.push_back ({ -0.35f + 0.1f * float (i), 0, 0.03f });
    countVertices (state, [&] { return mesh::plateWithHoles (1, 0.3f, holes); });
}
BENCHMARK (plateWithHolesThroughput);

void cachedMeshHit (benchmark::State& state)
{
    // Puts a mesh under this key first, so the lookups in the loop are hits. Their generator
    // returns an empty mesh and is not needed on a hit.
    cachedMesh ("bench-hit", [] { return mesh::box (1, 1, 1); });
    for (auto _ : state)
        benchmark::DoNotOptimize (cachedMesh ("bench-hit", [] { return MeshData {}; }).get());
}
BENCHMARK (cachedMeshHit);
} // namespace

int main (int argc, char** argv)
{
    // The display must be prepared before JUCE starts, since the window below depends on it.
    nq::test::prepareXDisplay();
    benchmark::Initialize (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    // The renderer's initialisation builds the environment, so it is timed here, first.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize (studioEnvironment().levels.data());
    std::cout << "studio environment built in "
              << std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count() << " ms"
              << std::endl;
    // Without a display or a working context this run still goes on: the pointer stays null, the
    // frame benchmarks skip, and the mesh and surface benchmarks give their figures.
    std::unique_ptr<GlWindow> host;
    if (nq::test::hasXDisplay())
    {
        host = std::make_unique<GlWindow>();
        if (host->isUsable())
        {
            // Written on the GL thread and read here after run has returned, so the two accesses
            // do not overlap.
            juce::String error;
            host->run (
                [&]
                {
                    if (auto started = host->renderer.initialise(); !started)
                        error = juce::String::fromUTF8 (started.error().message.c_str());
                });
            if (host->renderer.isReady())
                window = host.get();
            std::cout << "3D renderer: " << (window != nullptr ? host->renderer.getDescription() : error) << std::endl;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    // The pointer is cleared before its window is destroyed, so it never dangles. The window goes
    // while JUCE is still initialised, because its destructor needs the GL thread.
    window = nullptr;
    host.reset();
    benchmark::Shutdown();
    return 0;
}
