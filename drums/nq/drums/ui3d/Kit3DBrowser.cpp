// The model browser's cards for the selected piece, what choosing one does, and the off-screen
// pictures of each choice.
#include "nq/drums/ui3d/Kit3DView.h"

#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/ui3d/KitShader.h"

namespace nq::drums::ui3d
{
namespace
{
/** The parameter behind a browser category for the selected piece, and the key prefix of its cards. */
std::pair<juce::String, juce::String> categorySource (int category, Piece piece)
{
    const juce::String id = pieceInfo (piece).id;
    switch (category)
    {
        case 0: return { parameterIds::piece (piece, "model"), "model|" + id };
        case 1: return { parameterIds::piece (piece, "micType"), "mic|" + id };
        case 2: return { "oh.pattern", "oh" };
        case 3: return { "room.type", "room" };
        default: return {};
    }
}

int currentIndex (const juce::RangedAudioParameter& parameter, int count)
{
    return juce::roundToInt (static_cast<float> (std::max (1, count - 1)) * parameter.getValue());
}
} // namespace

void Kit3DView::rebuildBrowser()
{
    const auto [id, prefix] = categorySource (browser.getCategory(), selected);
    auto* parameter = id.isEmpty() ? nullptr : state.getParameter (id);
    if (parameter == nullptr)
        return;
    const auto values = parameter->getAllValueStrings();
    const int current = currentIndex (*parameter, values.size());
    const auto signature = id + "|" + juce::String (current);
    if (signature == browserSignature)
        return;
    browserSignature = signature;
    std::vector<KitBrowser::Entry> entries;
    for (int j = 0; j < values.size(); ++j)
        entries.push_back ({ prefix + "|" + juce::String (j) + "|" + id, juce::translate (values[j]), j == current });
    browser.setEntries (std::move (entries));
}

void Kit3DView::choose (const KitBrowser::Entry& entry)
{
    const auto tokens = juce::StringArray::fromTokens (entry.key, "|", {});
    if (tokens.size() < 2)
        return;
    auto* parameter = state.getParameter (tokens[tokens.size() - 1]);
    if (parameter == nullptr)
        return;
    const int count = parameter->getAllValueStrings().size();
    const float value =
        static_cast<float> (tokens[tokens.size() - 2].getIntValue()) / static_cast<float> (std::max (1, count - 1));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    parameter->endChangeGesture();
    browserSignature.clear();
    needsPublish = true;
}

void Kit3DView::makeThumbnail (const juce::String& key)
{
    if (failureReported)
    {
        browser.setThumbnail (key, {}); // no 3D: the card draws its still instead of waiting
        return;
    }
    const auto tokens = juce::StringArray::fromTokens (key, "|", {});
    const auto kind = tokens[0];
    const int index = tokens.size() >= 2 ? tokens[tokens.size() - 2].getIntValue() : 0;

    Piece piece = selected;
    if ((kind == "model" || kind == "mic") && tokens.size() > 1)
        for (const Piece p : allPieces)
            if (tokens[1] == pieceInfo (p).id)
                piece = p;

    KitLook thumbLook = look;
    const auto slot = static_cast<std::size_t> (piece);
    if (kind == "model")
        thumbLook.pieces[slot].model = index;
    else if (kind == "mic")
        thumbLook.micTypes[slot] = index;
    else if (kind == "room")
    {
        thumbLook.roomType = index;
        thumbLook.roomSize = 1.0f;
    }

    const auto kit = buildKitScene (thumbLook);
    plugins::ui3d::Scene still;
    fillSharedScene (kit, still, plugins::ui3d::Quality::medium);
    stills.setThumbnailPattern (kind == "oh" ? index : -1);
    poseShared (kit, still, true);
    stills.setThumbnailPattern (-1);

    if (kind == "model" || kind == "mic")
        for (std::size_t i = 0; i < kit.nodes.size(); ++i)
        {
            const auto& node = kit.nodes[i];
            if (node.mic >= 0)
                still.nodes[i].visible = kind == "mic" && node.mic == static_cast<int> (piece);
            else if (node.piece >= 0)
                still.nodes[i].visible = node.piece == static_cast<int> (piece);
        }

    Orbit camera { {}, 0.0f, 0.1f, 1.0f, 0.5235988f };
    const auto& s = kit.pieces[slot];
    const auto family = pieceInfo (piece).family;
    const bool kick = piece == Piece::kick;
    if (kind == "model" && (family == Family::kick || family == Family::snare || family == Family::tom))
        camera = { s.centre - (0.5f * s.depth) * s.axis, kick ? 0.6632251f : 3.577925f, kick ? 0.2094395f : 0.3490659f,
                   std::max (0.5f * s.depth, s.radius) * 3.3f + 0.34f, 0.5235988f };
    else if (kind == "model")
        camera = { s.centre, 3.3161259f, 0.8377581f, std::max (0.5f * s.depth, s.radius) * 3.1f + 0.22f, 0.5235988f };
    else if (kind == "mic")
    {
        const auto pose = micPose (static_cast<int> (piece), kit);
        camera = { pose.position + 0.06f * pose.direction, kick ? 1.0471976f : 2.617994f, 0.3141593f, 0.42f,
                   0.5235988f };
    }
    else if (kind == "oh")
    {
        stills.setThumbnailPattern (index);
        const auto left = micPose (14, kit), right = micPose (15, kit);
        stills.setThumbnailPattern (-1);
        const Vec3 middle = 0.5f * (left.position + right.position) - Vec3 { 0.0f, 0.02f, 0.0f };
        camera = { middle, 0.0f, -0.0523599f, std::abs (right.position.x - left.position.x) * 1.5f + 0.75f,
                   0.5235988f };
    }
    else if (kind == "room")
        camera = roomOrbit (kit);

    sceneView.renderStill (still, toCamera (camera), 264, 150,
                           [weak = juce::WeakReference<Kit3DView> (this), key] (juce::Image image)
                           {
                               if (weak != nullptr)
                                   weak->browser.setThumbnail (key, image);
                           });
}
} // namespace nq::drums::ui3d
