#include "VornUpdateOverlay.h"

namespace Vorn
{

VornUpdateOverlay::VornUpdateOverlay (zolva::UpdateManager& managerToShow, bool runsStandalone)
    : manager (managerToShow), isStandalone (runsStandalone)
{
}

void VornUpdateOverlay::openAndCheck() {}

void VornUpdateOverlay::showUpdateStatus() {}

} // namespace Vorn
