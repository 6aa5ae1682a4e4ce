#pragma once

#include "UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorn
{

// The software-update panel: a hidden child of the editor that covers it when shown.
class VornUpdateOverlay : public juce::Component
{
public:
    VornUpdateOverlay (zolva::UpdateManager& managerToShow, bool runsStandalone);

    void openAndCheck();
    void showUpdateStatus();

    zolva::UpdateManager& manager;
    bool isStandalone;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornUpdateOverlay)
};

} // namespace Vorn
