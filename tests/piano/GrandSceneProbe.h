/*
 * Binds const references to a GrandScene's layout fields so that tests can read them by name.
 * Nothing is copied: a probe must not outlive its scene, and a value to be compared across a
 * rebuild has to be copied out first.
 */
#pragma once

#include "nq/piano/ui3d/GrandScene.h"

namespace nq::piano::ui3d
{
/** Read-only view of a scene's layout and node indices, for checks that the public operations cannot
    make. The references follow the scene through later builds. */
struct GrandSceneProbe
{
    explicit GrandSceneProbe (const GrandScene& s)
        : board (s.board), keys (s.keys), caseMinX (s.caseMinX), caseMaxX (s.caseMaxX), caseDepth (s.caseDepth),
          caseCentreX (s.caseCentreX), planeHeight (s.planeHeight), planeFront (s.planeFront), keyTop (s.keyTop),
          keyBackZ (s.keyBackZ), whiteKeyLength (s.whiteKeyLength), keyboardLeft (s.keyboardLeft),
          keyboardRight (s.keyboardRight), flapLine (s.flapLine), roomWidth (s.roomWidth), roomDepth (s.roomDepth),
          roomHeight (s.roomHeight), caseOutline (s.caseOutline), lidHinge (s.lidHinge), lidNode (s.lidNode),
          flapNode (s.flapNode), propNode (s.propNode), frontPanelNodes (s.frontPanelNodes),
          pedalPivots (s.pedalPivots), boardGlowNode (s.boardGlowNode), discNodes (s.discNodes), micNode (s.micNode),
          micCentre (s.micCentre)
    {
    }

    // Refers to the pointer itself, so it also shows a board that a later build sets.
    const BoardData* const& board;
    const std::array<KeyPlace, 88>& keys;
    const float &caseMinX, &caseMaxX, &caseDepth, &caseCentreX;
    const float &planeHeight, &planeFront;
    const float &keyTop, &keyBackZ, &whiteKeyLength, &keyboardLeft, &keyboardRight;
    const float& flapLine;
    const float &roomWidth, &roomDepth, &roomHeight;
    const Outline& caseOutline;
    const Vec3& lidHinge;
    // Indices into the scene's nodes; propNode is -1 for the upright, which has no prop.
    const int &lidNode, &flapNode, &propNode;
    const std::array<int, 2>& frontPanelNodes;
    const std::array<Vec3, 3>& pedalPivots;
    const int& boardGlowNode;
    const std::array<int, 14>& discNodes;
    const int& micNode;
    const Vec3& micCentre;
};

// Pass a scene that lives on: a probe kept from a temporary scene would refer to a destroyed one.
inline GrandSceneProbe probe (const GrandScene& scene) { return GrandSceneProbe (scene); }
} // namespace nq::piano::ui3d
