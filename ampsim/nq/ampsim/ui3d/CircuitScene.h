#pragma once

#include "nq/ampsim/CircuitActivity.h"
#include "nq/ampsim/schematic/Description.h"

#include "nq/plugins/ui3d/Scene.h"

#include <map>
#include <utility>
#include <vector>

namespace nq::ampsim::ui3d
{
/** The circuit of one amplifier channel or pedal as an open chassis: turret boards per section,
    tubes, pots and transformer beside them, net-coloured wiring, ground bus and supply rail on a
    bench. Plain data; message thread. */
class CircuitScene
{
public:
    using Vec3 = plugins::ui3d::Vec3;

    /** What a wire carries; its colour tells. */
    enum class Net : int
    {
        none = 0,
        plate = 1,
        grid = 2,
        cathode = 3,
        screen = 4,
        supply = 5,
        ground = 6,
        signalIn = 7,
        signalOut = 8
    };

    /** One placed part (one per tube of a multi-tube part, all with the part's id). */
    struct ComponentSpot
    {
        juce::String id;
        Vec3 centre {}; // of the pick sphere
        float radius = 0.01f;
        int firstNode = 0;
        int nodeCount = 0;
    };

    /** The nodes that glow with a section's activity; -1 where there is none. */
    struct GlowLink
    {
        juce::String sectionId;
        int heaterNode = -1;
        int plateNode = -1;
        int wireNode = -1;
    };

    struct SectionLabel
    {
        juce::String text;
        Vec3 anchor {};
    };

    /** Rebuilds everything from the description; keeps and re-applies the selection. */
    void build (const schematic::Description&);

    /** Highlights that part's opaque nodes; false when the id is already the selected one. */
    bool setSelected (const juce::String& partId);
    /** Shows each section's level in steps of 0.1 and drive in steps of 0.2; true when a shown
        step changed. */
    bool setActivity (const CircuitActivity&);

    /** The whole board; `steep` looks down more. */
    plugins::ui3d::Framing getFraming (bool steep = false) const noexcept;
    /** Close to the part; the whole board when the id is unknown. */
    plugins::ui3d::Framing getFramingFor (const juce::String& partId) const noexcept;
    plugins::ui3d::CameraLimits getCameraLimits() const noexcept;
    /** The part whose pick sphere the ray meets first; empty when none. */
    juce::String componentAt (const plugins::ui3d::Ray&) const;
    bool getComponentPosition (const juce::String& partId, Vec3& out) const;

    static Vec3 netColour (Net) noexcept;
    static plugins::ui3d::Piece wire (const std::vector<Vec3>& path, Vec3 colour, float radius);

    /** The emission added to a selected part's opaque nodes. */
    static constexpr float selectionGlow[3] { 0.55f, 0.24f, 0.03f };

    plugins::ui3d::Scene scene;
    std::vector<ComponentSpot> spots;
    std::vector<GlowLink> glows;
    std::vector<SectionLabel> labels;
    std::map<juce::String, std::pair<int, int>> glowCache;
    juce::String selectedId;
    float boardWidth = 0.1f;
    int rowCount = 1;

private:
    void place (const schematic::Component&, const std::vector<plugins::ui3d::Piece>&, const plugins::ui3d::Mat4&,
                Vec3 centre, float radius);
    bool isSelectedNode (int node) const noexcept;
};
} // namespace nq::ampsim::ui3d
