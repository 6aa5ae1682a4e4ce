#pragma once

#include <juce_core/juce_core.h>

namespace zolva
{

// The maker's three addresses. A manager uses the build's own; tests give a manager a local server.
struct UpdateEndpoints
{
    juce::String apiBaseUrl;          // update service, no trailing slash
    juce::String makerSiteUrl;        // root of the web site
    juce::String defaultInstallerUrl; // current Windows installer, ends in ".exe"

    static UpdateEndpoints ofThisBuild();
};

} // namespace zolva
