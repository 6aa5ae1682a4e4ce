/*
 * Connects CLAP's C function tables to the C++ instance behind each plug-in. pluginObjectFor
 * builds the clap_plugin with the instance's address in it; the host passes that struct back with
 * each call, and a callback recovers the instance from it, checks the pointers it is about to
 * dereference and forwards the call. The host reaches the extension tables by name through
 * pluginGetExtension. No state is kept here: the tables are constants shared by all instances, and
 * what changes lives in the instance and its ClapGui.
 */
#include "ClapPluginCallbacks.h"

#include "ClapGui.h"
#include "ClapPluginDescriptor.h"
#include "ClapPluginInstance.h"

#include <cstring>

namespace Vorn::clap
{
namespace
{

// Callers treat null as possible: they then answer false, 0, nullptr or an error status, or do
// nothing.
ClapPluginInstance* instanceOf (const clap_plugin* plugin) noexcept
{
    return ClapPluginInstance::fromPlugin (plugin);
}

// Null stands both for no instance and for an instance without a GUI, so the window callbacks
// below need one check for both.
ClapGui* guiOf (const clap_plugin* plugin) noexcept
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr ? instance->gui() : nullptr;
}

//==============================================================================
bool CLAP_ABI pluginInit (const clap_plugin* plugin)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->init();
}

void CLAP_ABI pluginDestroy (const clap_plugin* plugin)
{
    // The instance must have been allocated with new, as its life ends here; deleting null does
    // nothing. The host may not use the plug-in pointer afterwards.
    delete instanceOf (plugin);
}

bool CLAP_ABI pluginActivate (const clap_plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->activate (sampleRate, minFrames, maxFrames);
}

void CLAP_ABI pluginDeactivate (const clap_plugin* plugin)
{
    if (auto* instance = instanceOf (plugin))
        instance->deactivate();
}

bool CLAP_ABI pluginStartProcessing (const clap_plugin* plugin)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->startProcessing();
}

void CLAP_ABI pluginStopProcessing (const clap_plugin* plugin)
{
    if (auto* instance = instanceOf (plugin))
        instance->stopProcessing();
}

void CLAP_ABI pluginReset (const clap_plugin* plugin)
{
    if (auto* instance = instanceOf (plugin))
        instance->reset();
}

clap_process_status CLAP_ABI pluginProcess (const clap_plugin* plugin, const clap_process* process)
{
    auto* instance = instanceOf (plugin);
    // && binds tighter than ?:, so both checks guard the dereference, and either null yields
    // CLAP_PROCESS_ERROR.
    return instance != nullptr && process != nullptr ? instance->process (*process) : CLAP_PROCESS_ERROR;
}

// Empty rather than a null table entry, since the host calls through the pointer.
void CLAP_ABI pluginOnMainThread (const clap_plugin*) {}

//==============================================================================
uint32_t CLAP_ABI audioPortsCount (const clap_plugin* plugin, bool isInput)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr ? instance->audioPortCount (isInput) : 0;
}

bool CLAP_ABI audioPortsGet (const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info)
{
    auto* instance = instanceOf (plugin);
    // The checks must stay left of the call: && stops at the first false one, so info is
    // dereferenced only when it is set. The index goes on unchecked.
    return instance != nullptr && info != nullptr && instance->audioPortInfo (index, isInput, *info);
}

// Filled by position, so the order must follow CLAP's struct. Static storage lets the host hold on
// to the pointer.
const clap_plugin_audio_ports audioPorts { audioPortsCount, audioPortsGet };

uint32_t CLAP_ABI notePortsCount (const clap_plugin* plugin, bool isInput)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr ? instance->notePortCount (isInput) : 0;
}

bool CLAP_ABI notePortsGet (const clap_plugin* plugin, uint32_t index, bool isInput, clap_note_port_info* info)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && info != nullptr && instance->notePortInfo (index, isInput, *info);
}

const clap_plugin_note_ports notePorts { notePortsCount, notePortsGet };

bool CLAP_ABI stateSave (const clap_plugin* plugin, const clap_ostream* stream)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->saveState (stream);
}

bool CLAP_ABI stateLoad (const clap_plugin* plugin, const clap_istream* stream)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->loadState (stream);
}

const clap_plugin_state state { stateSave, stateLoad };

uint32_t CLAP_ABI tailGet (const clap_plugin* plugin)
{
    auto* instance = instanceOf (plugin);
    // 0 tells the host that there is no tail.
    return instance != nullptr ? instance->tailSamples() : 0;
}

const clap_plugin_tail tail { tailGet };

//==============================================================================
bool CLAP_ABI guiIsApiSupported (const clap_plugin* plugin, const char* api, bool isFloating)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->guiIsApiSupported (api, isFloating);
}

bool CLAP_ABI guiGetPreferredApi (const clap_plugin* plugin, const char** api, bool* isFloating)
{
    auto* instance = instanceOf (plugin);
    // The instance gets references to the host's own variables, so both pointers have to be
    // checked before they are dereferenced.
    return instance != nullptr && api != nullptr && isFloating != nullptr && instance->guiGetPreferredApi (*api, *isFloating);
}

bool CLAP_ABI guiCreate (const clap_plugin* plugin, const char* api, bool isFloating)
{
    auto* instance = instanceOf (plugin);
    return instance != nullptr && instance->guiCreate (api, isFloating);
}

void CLAP_ABI guiDestroy (const clap_plugin* plugin)
{
    if (auto* instance = instanceOf (plugin))
        instance->guiDestroy();
}

// Declined, as CLAP allows: the editor draws at its one size in pixels.
bool CLAP_ABI guiSetScale (const clap_plugin*, double) { return false; }

bool CLAP_ABI guiGetSize (const clap_plugin* plugin, uint32_t* width, uint32_t* height)
{
    auto* gui = guiOf (plugin);

    // Checked before anything is written: on failure the host's variables keep their values.
    if (gui == nullptr || width == nullptr || height == nullptr)
        return false;

    gui->getSize (*width, *height);
    return true;
}

// The editor keeps one size.
bool CLAP_ABI guiCanResize (const clap_plugin*) { return false; }

bool CLAP_ABI guiGetResizeHints (const clap_plugin* plugin, clap_gui_resize_hints* hints)
{
    if (guiOf (plugin) == nullptr || hints == nullptr)
        return false;

    *hints = {};
    // The hints are all zero by now, so both resize directions read as not allowed, in agreement
    // with guiCanResize.
    return true;
}

// With a single size there is no nearest one to offer, so the host's values stay as they are.
bool CLAP_ABI guiAdjustSize (const clap_plugin*, uint32_t*, uint32_t*) { return false; }

bool CLAP_ABI guiSetSize (const clap_plugin* plugin, uint32_t width, uint32_t height)
{
    auto* gui = guiOf (plugin);
    // Nothing is resized: the answer is true only for the size the editor already has. With an 800
    // x 600 editor, 800 x 600 succeeds and 801 x 600 fails.
    return gui != nullptr && gui->isCurrentSize (width, height);
}

bool CLAP_ABI guiSetParent (const clap_plugin* plugin, const clap_window* window)
{
    auto* gui = guiOf (plugin);
    return gui != nullptr && window != nullptr && gui->setParent (*window);
}

// The editor is only ever embedded, never floating.
bool CLAP_ABI guiSetTransient (const clap_plugin*, const clap_window*) { return false; }
// A title matters only to a floating window.
void CLAP_ABI guiSuggestTitle (const clap_plugin*, const char*) {}

bool CLAP_ABI guiShow (const clap_plugin* plugin)
{
    auto* gui = guiOf (plugin);

    if (gui == nullptr)
        return false;

    gui->setVisible (true);
    // Means that a GUI was there to show; setVisible reports no result of its own.
    return true;
}

bool CLAP_ABI guiHide (const clap_plugin* plugin)
{
    auto* gui = guiOf (plugin);

    if (gui == nullptr)
        return false;

    gui->setVisible (false);
    return true;
}

// Several neighbours share a signature, such as guiShow and guiHide or guiIsApiSupported and
// guiCreate, so swapping them would still compile and the host would call the wrong one.
const clap_plugin_gui gui { guiIsApiSupported, guiGetPreferredApi, guiCreate, guiDestroy, guiSetScale,
                            guiGetSize, guiCanResize, guiGetResizeHints, guiAdjustSize, guiSetSize,
                            guiSetParent, guiSetTransient, guiSuggestTitle, guiShow, guiHide };

void CLAP_ABI timerSupportOnTimer (const clap_plugin* plugin, clap_id timerId)
{
    // The id goes on unfiltered; ClapHostEventLoop compares it with the timer it registered.
    if (auto* instance = instanceOf (plugin))
        instance->timerFired (timerId);
}

const clap_plugin_timer_support timerSupport { timerSupportOnTimer };

// The flags are dropped because ClapHostEventLoop registers its descriptors for reading only, so
// the descriptor alone says what to serve.
void CLAP_ABI posixFdSupportOnFd (const clap_plugin* plugin, int fd, clap_posix_fd_flags_t)
{
    if (auto* instance = instanceOf (plugin))
        instance->fdReady (fd);
}

const clap_plugin_posix_fd_support posixFdSupport { posixFdSupportOnFd };

//==============================================================================
const void* CLAP_ABI pluginGetExtension (const clap_plugin* plugin, const char* id)
{
    // Has to come before the comparisons, as strcmp needs a real string.
    if (instanceOf (plugin) == nullptr || id == nullptr)
        return nullptr;

    // Compares the text, not the address: the host's copy of an id is a different pointer from
    // ours.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS))      return &audioPorts;
    if (is (CLAP_EXT_NOTE_PORTS))       return &notePorts;
    if (is (CLAP_EXT_STATE))            return &state;
    if (is (CLAP_EXT_TAIL))             return &tail;
    if (is (CLAP_EXT_GUI))              return &gui;
    if (is (CLAP_EXT_TIMER_SUPPORT))    return &timerSupport;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &posixFdSupport;

    // Null is CLAP's answer for an extension the plug-in does not offer. A new table stays
    // invisible to the host until it has a line above.
    return nullptr;
}

} // namespace

clap_plugin pluginObjectFor (ClapPluginInstance& instance) noexcept
{
    // Stores the instance's plain address, so the instance must neither move nor die while the
    // host holds the struct. The fields are positional here too.
    return { &pluginDescriptor(), &instance, pluginInit, pluginDestroy, pluginActivate, pluginDeactivate,
             pluginStartProcessing, pluginStopProcessing, pluginReset, pluginProcess, pluginGetExtension,
             pluginOnMainThread };
}

} // namespace Vorn::clap
