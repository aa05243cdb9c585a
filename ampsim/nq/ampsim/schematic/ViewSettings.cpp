/*
 * Forwards the 3D-view choice to a shared settings template. The tag type supplies the application
 * name, so both methods must use the same one.
 */
#include "nq/ampsim/schematic/ViewSettings.h"

#include "nq/products/ui/ViewSettings.h"

namespace nq::ampsim::ui3d
{
namespace
{
struct Brasko3d
{
    static constexpr const char* applicationName = "Brasko 3D";
};
} // namespace

bool ViewSettings::isEnabled()
{
    return products::ViewSettings<Brasko3d>::isEnabled();
}

void ViewSettings::setEnabled (bool enabled)
{
    products::ViewSettings<Brasko3d>::setEnabled (enabled);
}
} // namespace nq::ampsim::ui3d
