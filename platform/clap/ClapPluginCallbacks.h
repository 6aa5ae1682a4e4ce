#pragma once

#include "ClapAbi.h"

namespace Vorn::clap
{

class ClapPluginInstance;

// The CLAP plug-in object of an instance: every callback finds the instance through plugin_data.
clap_plugin pluginObjectFor (ClapPluginInstance& instance) noexcept;

} // namespace Vorn::clap
