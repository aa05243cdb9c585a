#pragma once

#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/test/Snapshots.h"
#include "nq/ui/editors/SampleEditor.h"

#include "SampleEditorProbe.h"

#include "ServicesFixture.h"

#include <cmath>

namespace nq::test
{
/** The real services a sample editor runs on, over an open project. */
struct SampleEditorServices
{
    SampleEditorServices (engine::EngineContext& context, services::ProjectService& project)
        : clips (project), tracks (project), waveforms (project), audioEdit (project), timeline (project),
          transport (project), preview (context)
    {
    }

    ui::SampleEditor::Services forEditor()
    {
        return { clips, tracks, waveforms, audioEdit, timeline, transport, preview };
    }

    services::ClipService clips;
    services::TrackService tracks;
    services::WaveformService waveforms;
    services::AudioEditService audioEdit;
    services::TimelineService timeline;
    services::TransportService transport;
    services::PreviewService preview;
};

/** The generated recordings the editor is shown. */
namespace sampleFixtures
{
constexpr double rate = 48000.0;
constexpr double noteSeconds = 0.4, gapSeconds = 0.1;

/** Short decaying bursts every half second, from 0.25 s on. */
inline float click (int, int i)
{
    const double t = i / rate;
    const double since = std::fmod (t - 0.25, 0.5);
    if (t < 0.25 || since > 0.02)
        return 0.0f;
    return (float)(0.8 * std::exp (-since * 300.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * since));
}

/** A sung-like line of three notes (57, 59, 62), each 0.4 s with 0.1 s of silence after it. */
inline float melody (int, int i)
{
    constexpr double notes[] { 57.0, 59.0, 62.0 };
    const double t = i / rate;
    const auto index = (size_t)(t / (noteSeconds + gapSeconds));
    const double inNote = t - (double)index * (noteSeconds + gapSeconds);
    if (index >= std::size (notes) || inNote >= noteSeconds)
        return 0.0f;
    const double hz = 440.0 * std::pow (2.0, (notes[index] - 69.0) / 12.0);
    double sum = 0.0;
    for (int k = 1; k <= 4; ++k)
        sum += std::sin (2.0 * juce::MathConstants<double>::pi * hz * k * inNote) / k;
    return (float)(0.3 * sum);
}

/** A steady 440 Hz tone. */
inline float tone (int, int i)
{
    return (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
}
} // namespace sampleFixtures

/** A press, drags and a release on a component at points of its own, straight to its handlers. */
class EditorPress
{
public:
    EditorPress (juce::Component& target, juce::Point<int> at, juce::ModifierKeys keys = {}, bool rightButton = false)
        : component (target), down (at.toFloat()), last (down),
          mods (keys.withFlags (rightButton ? juce::ModifierKeys::rightButtonModifier
                                            : juce::ModifierKeys::leftButtonModifier))
    {
        component.mouseDown (eventAt (down, false, 1));
    }
    void dragTo (juce::Point<int> to) { component.mouseDrag (eventAt (to.toFloat(), true, 1)); }
    void release() { component.mouseUp (eventAt (last, last != down, 1)); }

    static void doubleClick (juce::Component& target, juce::Point<int> at)
    {
        EditorPress first (target, at);
        first.release();
        const auto e = first.eventAt (at.toFloat(), false, 2);
        target.mouseDown (e);
        target.mouseDoubleClick (e);
        target.mouseUp (e);
    }

private:
    juce::MouseEvent eventAt (juce::Point<float> at, bool dragged, int clicks)
    {
        last = at;
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, now, down, now, clicks, dragged);
    }

    juce::Component& component;
    juce::Point<float> down, last;
    juce::ModifierKeys mods;
};

/** A sample editor 1008 x 400 px (a waveform area 1000 px wide from x 4 in every mode but Pitch) over
    real services; errors are collected. */
class SampleEditorTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        services = std::make_unique<SampleEditorServices> (*context, *projectService);
        editor = std::make_unique<ui::SampleEditor> (services->forEditor());
        editor->setSize (1008, 400);
        editor->onError = [this] (const juce::String& message) { errors.add (message); };
        track = &addTrack ("Audio");
    }

    void TearDown() override
    {
        editor.reset();
        if (services != nullptr)
            services->preview.stop();
        services.reset();
        ServicesTest::TearDown();
    }

    /** Writes the recording outside the project, imports it at the start and returns the clip id. */
    juce::String importClip (const juce::String& fileName, double seconds, std::function<float (int, int)> samples,
                             double start = 0.0)
    {
        const auto file = folder / ("outside/" + fileName);
        writeWav (file, seconds, sampleFixtures::rate, 1, std::move (samples));
        auto id = services->clips.importAudioFile (*track, file, start);
        EXPECT_TRUE (id) << messageOf (id);
        return id ? *id : juce::String();
    }

    void show (const juce::String& clipId) { editor->setClip (track->itemID.toString(), clipId); }
    /** The editor's controls, state and modes, which its owner never reads. */
    ui::SampleEditorProbe probe() const { return ui::SampleEditorProbe (*editor); }

    std::unique_ptr<SampleEditorServices> services;
    std::unique_ptr<ui::SampleEditor> editor;
    te::AudioTrack* track = nullptr;
    juce::StringArray errors;
};
} // namespace nq::test
