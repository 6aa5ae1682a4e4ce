/*
 * Holds the single static descriptor that the factory offers and that plug-in objects point to;
 * its address must stay the same while the module is loaded.
 */
#include "ClapPluginDescriptor.h"

namespace Vorn::clap
{

const clap_plugin_descriptor& pluginDescriptor() noexcept
{
    // The closing null ends the list for the host.
    static const char* const features[] { "instrument", "note-effect", "midi", "stereo", nullptr };

    static const clap_plugin_descriptor descriptor {
        CLAP_VERSION_INIT,
        "com.zolvaaudio.vorn",
        "Vorn",
        "Zolva Audio",
        "",
        "",
        "",
        "1.0.0",
        "Vorn",
        features
    };

    return descriptor;
}

} // namespace Vorn::clap
