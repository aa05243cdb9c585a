#pragma once

#include <cstdint>

namespace nq::ui
{
/** A command on the arrangement's selected clips, from the Edit menu, the tool bar or the
    clip menu. Menus carry it as a number, so a value outside the list can arrive. */
enum class ClipAction : std::int32_t
{
    cut = 0,
    copy = 1,
    paste = 2, // at the play position, onto the selected track
    duplicate = 3,
    glue = 4, // join the selected clips into one
    remove = 5, // delete
    muteToggle = 6,
    normalize = 7,
    reverseToggle = 8,
    invertPhase = 9
};

/** True for the ten actions above; any other number is no action and is refused. */
constexpr bool isClipAction (ClipAction action) noexcept
{
    const auto value = static_cast<std::int32_t> (action);
    return value >= static_cast<std::int32_t> (ClipAction::cut) &&
           value <= static_cast<std::int32_t> (ClipAction::invertPhase);
}
} // namespace nq::ui
