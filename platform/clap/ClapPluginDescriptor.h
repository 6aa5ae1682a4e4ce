#pragma once

#include "ClapAbi.h"

namespace Vorn::clap
{

// The one plug-in that Vorn.clap offers.
const clap_plugin_descriptor& pluginDescriptor() noexcept;

} // namespace Vorn::clap
