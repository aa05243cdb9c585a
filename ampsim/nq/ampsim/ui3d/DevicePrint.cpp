/*
 * Draws what is printed on a device's face (artwork, title, knob scales, labels) into an image and
 * puts it on the decal node, and adds the floor and walls around the device. Labels are laid out
 * from the controls, so these must exist before a print is made. The print is drawn either at once
 * by rebuildPrint or in slices by startPrintJob and repeated calls of printStep; both go through
 * paintPrint and installPrint. A key made of the printed texts lets rebuildPrint skip work when
 * nothing readable has changed.
 */
#include "nq/ampsim/artwork/RigVectors.h"
#include "nq/ampsim/ui3d/DeviceScene.h"
#include "nq/ampsim/ui3d/SceneNodes.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"

#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
namespace mesh = plugins::ui3d::mesh;

/** Rows y0 to y1 - 1 of the image as straight RGBA bytes into `data` (sized for the whole image). */
void copyRows (const juce::Image& image, plugins::ui3d::ImageData& data, int y0, int y1)
{
    // The pixels are read as PixelARGB, so the image must have the ARGB format, as blankPrint
    // creates it. JUCE stores them premultiplied, hence the conversion below.
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    auto* out = data.pixels.data() + static_cast<size_t> (y0) * static_cast<size_t> (data.width) * 4;
    for (int y = y0; y < y1; ++y)
    {
        const auto* line = bits.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
        {
            auto pixel = *reinterpret_cast<const juce::PixelARGB*> (line + x * bits.pixelStride);
            pixel.unpremultiply();
            *out++ = pixel.getRed();
            *out++ = pixel.getGreen();
            *out++ = pixel.getBlue();
            *out++ = pixel.getAlpha();
        }
    }
}

// Only sizes the buffer, four bytes a pixel; copyRows fills it, in one go or band by band.
std::shared_ptr<plugins::ui3d::ImageData> imageDataFor (const juce::Image& image)
{
    auto data = std::make_shared<plugins::ui3d::ImageData>();
    data->width = image.getWidth();
    data->height = image.getHeight();
    data->pixels.resize (static_cast<size_t> (data->width) * static_cast<size_t> (data->height) * 4);
    return data;
}

/** Straight RGBA bytes, rows from the top, as the kit's images want them. */
std::shared_ptr<const plugins::ui3d::ImageData> imageDataOf (const juce::Image& image)
{
    auto data = imageDataFor (image);
    copyRows (image, *data, 0, data->height);
    return data;
}

// About a fifth of a million pixels a step: a few milliseconds of drawing each.
constexpr int pixelsPerStep = 200000;
} // namespace

juce::Font DeviceScene::labelFont (float size) { return plugins::ui::FontOptions (size, juce::Font::bold); }

std::vector<DeviceScene::PrintedLabel> DeviceScene::printedLabels() const
{
    std::vector<PrintedLabel> labels;
    for (const auto& pointer : controls)
    {
        const auto& control = *pointer;
        const auto kind = control.control.kind;
        const bool printed =
            kind == FaceControlKind::knob || kind == FaceControlKind::toggle || kind == FaceControlKind::selector;
        if (!printed || !control.control.showLabel)
            continue;
        // Switch sizes are scaled up before the label is set below the part: a knob of size 60 has
        // its label 34 units under its centre, a switch of size 24 counts as 40 and has it at 24.
        const float s = kind == FaceControlKind::knob ? control.control.size : control.control.size * 5.0f / 3.0f;
        PrintedLabel label;
        label.name = labelOf (control).toUpperCase();
        label.value = selectorValue (control).toUpperCase();
        label.x = control.control.x;
        label.y = control.control.y + s / 2.0f + 4.0f;
        labels.push_back (std::move (label));
    }
    // A second pass, because the room for a label depends on the positions of all the others.
    // Neighbours at x = 100 and 160 get at most 60 / 2 - 3 = 27 units to each side, which leaves 6
    // units between them.
    for (auto& label : labels)
    {
        // Room up to the face's edges and halfway to each neighbour on about the same row.
        float half = std::min ({ label.x - 6.0f, faceWidth - 6.0f - label.x, 70.0f });
        for (const auto& other : labels)
            if (&other != &label && std::abs (other.y - label.y) < 18.0f)
                half = std::min (half, std::abs (other.x - label.x) / 2.0f - 3.0f);
        // At least 1, even for labels at the same spot, so the width stays usable as a divisor and
        // a text area.
        label.width = std::max (1.0f, 2.0f * half);
        const float base = label.value.isEmpty() ? 13.0f : 10.5f;
        const auto font = labelFont (base);
        const float t = std::max (textWidth (font, label.name), textWidth (font, label.value));
        // Shrinks the font in proportion to the wider of the two lines, down to 8: a text 72 wide
        // at size 13 in a room of 54 gets 9.75.
        label.fontSize = t > label.width ? std::max (8.0f, base * label.width / t) : base;
    }
    return labels;
}

// Holds texts but no positions or colours. That is enough within one build; a new build drops the
// image and clears the key.
juce::String DeviceScene::printKeyFor (const std::vector<PrintedLabel>& labels) const
{
    auto key = face.title;
    for (const auto& label : labels)
        key << "|" << label.name << "=" << label.value;
    return key.toUpperCase();
}

// Three pixels per face unit, matching the scale in paintPrint, and cleared to transparent. At
// least one pixel each way, so an empty face still gives a valid image.
juce::Image DeviceScene::blankPrint() const
{
    return juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (3.0f * faceWidth)),
                        juce::jmax (1, juce::roundToInt (3.0f * faceHeight)), true);
}

std::unique_ptr<juce::Drawable> DeviceScene::printArtwork() const
{
    return flat && !rack ? createAssetDrawable (assets, face.assetId, {}) : nullptr;
}

// Draws in face units. A print job calls this once per band with a different clip, so the same
// state must give the same picture each time, or the seams would show.
void DeviceScene::paintPrint (juce::Graphics& g, const std::vector<PrintedLabel>& labels,
                              const juce::Drawable* artwork) const
{
    g.addTransform (juce::AffineTransform::scale (3.0f));

    if (flat && !rack)
    {
        const juce::Rectangle<float> area (7.5f, 7.5f, faceWidth - 15.0f, faceHeight - 15.0f);
        juce::Path rounded;
        rounded.addRoundedRectangle (area, 7.0f);
        // Limits the rounded clip to this block; title, scales and labels are drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (rounded);
        if (artwork != nullptr)
            artwork->draw (g, 1.0f);
        if (!face.tint.isTransparent())
        {
            g.setColour (face.tint);
            g.fillPath (rounded);
        }
    }
    if (face.assetId.startsWith ("amp-face/"))
    {
        g.setColour (accent.withAlpha (0.45f));
        g.drawLine (300.0f, 112.0f, 1150.0f, 112.0f, 1.5f);
    }

    // A face without a usable title area gets a strip 40 high, which makes the title font 0.6 * 40
    // = 24.
    auto title = face.titleArea;
    if (title.getWidth() <= 0.0f || title.getHeight() <= 0.0f)
        title = { 12.0f, 36.0f, faceWidth - 24.0f, 40.0f };
    g.setColour (face.labelColour);
    g.setFont (labelFont (juce::jlimit (10.0f, 40.0f, 0.6f * title.getHeight())));
    g.drawFittedText (face.title, title.toNearestInt(), juce::Justification::centred, 1);

    g.setColour (face.labelColour.withAlpha (0.7f));
    for (const auto& pointer : controls)
    {
        const auto& c = pointer->control;
        if (c.kind != FaceControlKind::knob)
            continue;
        const float r = c.size / 2.0f;
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven ticks from -135 to 135 degrees, the same sweep that turns the knobs in
            // updateControl; change both together. Tick 5 has angle 0 and points straight up,
            // since y grows downwards.
            const float a = static_cast<float> (i) / 10.0f * 4.712389f - 2.3561945f;
            const float sa = std::sin (a), ca = std::cos (a);
            g.drawLine (c.x + 0.86f * r * sa, c.y - 0.86f * r * ca, c.x + r * sa, c.y - r * ca,
                        (i == 0 || i == 5 || i == 10) ? 1.6f : 1.0f);
        }
    }

    g.setColour (face.labelColour);
    for (const auto& label : labels)
    {
        const float w = label.width, size = label.fontSize, line = size * 1.1f;
        g.setFont (labelFont (size));
        g.drawText (label.name, juce::Rectangle<float> (label.x - w / 2.0f, label.y, w, line),
                    juce::Justification::centred, false);
        if (label.value.isNotEmpty())
            g.drawText (label.value, juce::Rectangle<float> (label.x - w / 2.0f, label.y + line, w, line),
                        juce::Justification::centred, false);
    }
}

// Keeps the image even when the device has no decal node, so that the check in rebuildPrint still
// finds one.
void DeviceScene::installPrint (std::shared_ptr<const plugins::ui3d::ImageData> image)
{
    printImage = std::move (image);
    if (printNode >= 0 && printNode < static_cast<int> (scene.nodes.size()))
        scene.nodes[static_cast<size_t> (printNode)].material.image = printImage;
}

void DeviceScene::rebuildPrint()
{
    const auto labels = printedLabels();
    const auto key = printKeyFor (labels);
    // The key alone is not enough: startPrintJob sets it before any image exists. A call during
    // such a job therefore draws the whole print now and drops the job.
    if (key == printKey && printImage != nullptr)
        return;
    printKey = key;
    printJob.reset();

    // The Graphics object is closed before the pixels are read.
    auto image = blankPrint();
    {
        juce::Graphics g (image);
        const auto artwork = printArtwork();
        paintPrint (g, labels, artwork.get());
    }
    installPrint (imageDataOf (image));
}

/** A print drawn in steps: the artwork first, then bands of rows, each copied out as it is done. */
struct DeviceScene::PrintJob
{
    juce::Image image;
    std::vector<PrintedLabel> labels;
    std::unique_ptr<juce::Drawable> artwork;
    std::shared_ptr<plugins::ui3d::ImageData> data;
    int nextRow = -1; // -1: the artwork is still to be made
};

// Takes the labels as they are now and draws nothing yet. printImage stays empty until the last
// step, or until rebuildPrint overtakes the job.
void DeviceScene::startPrintJob()
{
    auto labels = printedLabels();
    printKey = printKeyFor (labels);
    printJob = std::make_shared<PrintJob>();
    printJob->labels = std::move (labels);
}

void DeviceScene::printStep()
{
    if (printJob == nullptr)
        return;
    auto& job = *printJob;
    // The first step makes the image and loads the artwork without drawing, which keeps that cost
    // apart from the first band.
    if (job.nextRow < 0)
    {
        job.image = blankPrint();
        job.data = imageDataFor (job.image);
        job.artwork = printArtwork();
        job.nextRow = 0;
        return;
    }
    const auto width = job.image.getWidth(), height = job.image.getHeight();
    // A 1200 x 600 image gets 200000 / 1200 = 166 rows a step, so four bands, the last with 102
    // rows. At least one row, so that a very wide image still advances.
    const auto rows = juce::jlimit (1, height, pixelsPerStep / juce::jmax (1, width));
    const auto end = juce::jmin (height, job.nextRow + rows);
    {
        juce::Graphics g (job.image);
        // Set in pixels, before paintPrint applies its scale.
        g.reduceClipRegion (0, job.nextRow, width, end - job.nextRow);
        paintPrint (g, job.labels, job.artwork.get());
    }
    copyRows (job.image, *job.data, job.nextRow, end);
    job.nextRow = end;
    if (end < height)
        return;
    // The data is moved out first because resetting the job destroys it, and the reference job
    // with it. Nothing here calls onChange, so the caller has to pass the finished scene on.
    auto finished = std::move (job.data);
    printJob.reset();
    installPrint (std::move (finished));
}

// Appended after the device's own nodes, so node indices stored earlier stay valid. The meshes are
// cached under fixed names, so a new size needs a new name.
void DeviceScene::addFloor()
{
    if (omitFloor)
        return;
    plugins::ui3d::Material floor;
    floor.baseColour = { 0.085f, 0.055f, 0.034f };
    floor.roughness = 0.42f;
    floor.surface = plugins::ui3d::Surface::woodFloor;
    floor.castsShadow = false;
    appendNode (scene, plugins::ui3d::cachedMesh ("studio-floor", [] { return mesh::plane (8.0f, 8.0f); }), floor,
                Mat4::rotationX (-1.5707963f));

    plugins::ui3d::Material wall;
    wall.baseColour = { 0.03f, 0.031f, 0.034f };
    wall.roughness = 0.9f;
    wall.surface = plugins::ui3d::Surface::plaster;
    wall.bump = 0.25f;
    wall.castsShadow = false;
    const auto wallMesh = plugins::ui3d::cachedMesh ("studio-wall", [] { return mesh::plane (8.0f, 4.0f); });
    // The wall is 4 high and centred at y = 2, so it stands on the floor. The second one is turned
    // by half a turn to face back into the room.
    appendNode (scene, wallMesh, wall, Mat4::translation (0.0f, 2.0f, -1.1f));
    appendNode (scene, wallMesh, wall, Mat4::translation (0.0f, 2.0f, 2.6f) * Mat4::rotationY (3.14159265f));
    scene.background = { 0.012f, 0.012f, 0.014f };
}
} // namespace nq::ampsim::ui3d
