/*
 * Embeds the processor's editor in an X11 window of the host. The event loop is set up before the
 * editor is created. Callers check hasEditor() first, because the size, parent and visibility
 * methods dereference the editor.
 */
#include "ClapGui.h"

#include <cstring>

namespace Vorn::clap
{

bool ClapGui::isApiSupported (const char* api, bool isFloating) noexcept
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating;
}

ClapGui::ClapGui (juce::AudioProcessor& processorToEdit,
                  const clap_host& host,
                  const clap_host_timer_support* timerSupport,
                  const clap_host_posix_fd_support* fdSupport)
    : processor (processorToEdit),
      eventLoop (host, timerSupport, fdSupport),
      editor (processorToEdit.createEditorIfNeeded())
{
}

ClapGui::~ClapGui()
{
    // The processor must hear of this while the editor still exists; the member is destroyed after
    // this body, before the event loop.
    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());
}

void ClapGui::getSize (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) editor->getWidth();
    height = (uint32_t) editor->getHeight();
}

bool ClapGui::isCurrentSize (uint32_t width, uint32_t height) const
{
    return width == (uint32_t) editor->getWidth() && height == (uint32_t) editor->getHeight();
}

bool ClapGui::setParent (const clap_window& window)
{
    // An X11 window id of 0 means no window.
    if (window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0 || window.x11 == 0)
        return false;

    editor->addToDesktop (0, reinterpret_cast<void*> (window.x11));
    editor->setVisible (true);
    return editor->isOnDesktop();
}

void ClapGui::setVisible (bool shouldBeVisible)
{
    editor->setVisible (shouldBeVisible);
}

} // namespace Vorn::clap
