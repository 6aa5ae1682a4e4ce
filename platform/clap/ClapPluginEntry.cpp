/*
 * Exports clap_entry, the symbol through which a host finds the plug-in. The host asks
 * entryGetFactory for the plug-in factory, reads the descriptor from it and then creates instances
 * by the descriptor's id. No state is kept here between calls.
 */
#include "ClapAbi.h"
#include "ClapPluginDescriptor.h"
#include "ClapPluginInstance.h"

#include <cstring>

namespace
{

// JUCE is initialised by each plug-in instance, so the module itself has nothing to set up.
bool CLAP_ABI entryInit (const char*) { return true; }
void CLAP_ABI entryDeinit() {}

uint32_t CLAP_ABI factoryPluginCount (const clap_plugin_factory*)
{
    return 1;
}

const clap_plugin_descriptor* CLAP_ABI factoryPluginDescriptor (const clap_plugin_factory*, uint32_t index)
{
    // Index 0 is the only valid one, matching the count of 1.
    return index == 0 ? &Vorn::clap::pluginDescriptor() : nullptr;
}

const clap_plugin* CLAP_ABI factoryCreatePlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    if (pluginId == nullptr || std::strcmp (pluginId, Vorn::clap::pluginDescriptor().id) != 0)
        return nullptr;

    // The host is checked in create, which returns null for a missing or incompatible one.
    return Vorn::clap::ClapPluginInstance::create (host);
}

const clap_plugin_factory pluginFactory { factoryPluginCount, factoryPluginDescriptor, factoryCreatePlugin };

const void* CLAP_ABI entryGetFactory (const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &pluginFactory;

    return nullptr;
}

} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry { CLAP_VERSION_INIT, entryInit, entryDeinit, entryGetFactory };
