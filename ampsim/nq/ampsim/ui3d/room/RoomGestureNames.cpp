/*
 * Supplies the name and value texts for whatever the pointer is on in the room. The range of an id
 * picks the kind of thing, and the id minus that range's base is an index into the matching list
 * of the scene. Device controls are passed on to the device itself, and an id that no longer fits
 * its list gives an empty string.
 */
#include "nq/ampsim/ui3d/room/RoomGestures.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"

namespace nq::ampsim::ui3d
{
juce::String RoomGestures::controlName (int id)
{
    switch (rangeOf (id))
    {
        case 0:
            // A device id packs the item index above the low 8 bits, which hold the control: 0x305
            // is control 5 of item 3.
            if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
                return item->device->controlName (id & 0xff);
            return {};
        case 1:
            if (const auto* item = panel.itemOrNull (id - itemBase))
                return item->title + (item->idle ? " - " + TRANS ("not connected to the output") : juce::String()) +
                       "\n" +
                       TRANS (
                           "Click selects, double-click zooms in, drag onto another device connects them with a cable");
            return {};
        case 2:
            if (id - jackBase < (int)panel.scene.getPorts().size())
            {
                const auto& port = panel.scene.getPorts()[(size_t)(id - jackBase)];
                return panel.scene.getItems()[(size_t)port.item]->title + ": " +
                       (port.isInput ? TRANS ("input") : TRANS ("output")) + "\n" +
                       TRANS ("Drag to another jack to connect; drag a plugged cable away to unplug it");
            }
            return {};
        case 3:
            if (id - cableBase < (int)panel.scene.getCables().size())
            {
                const auto kind = panel.scene.getCables()[(size_t)(id - cableBase)].kind;
                return (kind == 2   ? TRANS ("Cable (stereo)")
                        : kind == 1 ? TRANS ("Cable (mono)")
                                    : TRANS ("Cable")) +
                       "\n" + TRANS ("Click selects it, Del removes it; drag a pedal onto it to insert the pedal here");
            }
            return {};
        case 4:
            if (id - micBase < (int)panel.scene.getMicHandles().size())
            {
                const auto slot = panel.scene.getMicHandles()[(size_t)(id - micBase)].slot;
                if (slot == 2)
                    return TRANS ("Room microphones: drag to change their distance to the cab");
                // Slots 0 and 1 read as microphones 1 and 2. The number is put in after
                // translation, so a translated text must keep the {number} mark.
                return TRANS ("Microphone {number}: drag to move it (position on the speaker, "
                              "distance), mouse wheel turns it")
                    .replace ("{number}", juce::String (slot + 1));
            }
            return {};
        case 5: return TRANS ("A drink on the amp. Click: drink it or knock it over");
        case 6: return TRANS ("No drinks on the gear") + "\n" + TRANS ("Click the sign to tear it off");
        case 7:
        {
            // Listed in the order of the recorder's key numbers. The strings are looked up by
            // TRANS at run time, so they must match the translation entries exactly.
            static const char* const keys[] = { "Record onto tape A", "Record onto tape B", "Play the tapes",
                                                "Stop and rewind", "Repeat the tapes in a loop" };
            // The recorder's body has deskId itself and gives -1; deskId + 1 gives 0, the first
            // key. Past the fifth key the text is empty.
            const int key = id - deskId - 1;
            if (key < 0)
                return TRANS (
                    "Recorder for backing tracks, wired behind the output. Click: show its controls above the picture");
            return key < 5 ? TRANS (keys[key]) : juce::String();
        }
        default: return {};
    }
}

juce::String RoomGestures::controlValueText (int id)
{
    // Only device controls have a value. The sign is tested first, so an id of -1, meaning nothing
    // was hit, is not looked up.
    if (id >= 0 && rangeOf (id) == 0)
        if (auto* item = panel.itemOrNull (id >> 8); item != nullptr && item->device != nullptr)
            return item->device->controlValueText (id & 0xff);
    return {};
}
} // namespace nq::ampsim::ui3d
