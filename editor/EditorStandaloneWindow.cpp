#include "VornAudioProcessorEditor.h"

#include "ThemePalette.h"

namespace Vorn
{

// The standalone program's window takes the theme once, when the editor first finds itself inside it.
void VornAudioProcessorEditor::parentHierarchyChanged()
{
    takeKeyboardFocusIfWindowHasIt();

    if (standaloneWindowConfigured || ! isStandalone())
        return;

    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());

    if (window == nullptr)
        return;

    standaloneWindowConfigured = true;
    styledWindow = window;
    window->setLookAndFeel (&lookAndFeel);
    window->setBackgroundColour (theme::bgWindow);
    // A window that does not want the keyboard focus itself hands it straight on to the editor when it gets
    // it from the system, before any key that follows.
    window->setWantsKeyboardFocus (false);

    for (auto* child : window->getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Options")
        {
            optionsButton = button;
            button->setVisible (false);
            break;
        }
    }

    // The window is still being put together while its content is set: restyle it once that is done.
    juce::MessageManager::callAsync ([safeWindow = juce::Component::SafePointer<juce::DocumentWindow> (window),
                                      safeEditor = juce::Component::SafePointer<VornAudioProcessorEditor> (this)]
    {
        auto* w = safeWindow.getComponent();

        if (w == nullptr)
            return;

        const auto topLeft = w->getPosition();
        w->setUsingNativeTitleBar (true);
        w->setBackgroundColour (theme::bgWindow);

        if (auto* editor = safeEditor.getComponent())
            editor->setSize (1140, 660);

        w->setContentComponentSize (1140, 660);

        if (topLeft.x > 0 && topLeft.y > 0)
            w->setTopLeftPosition (topLeft);
        else
            w->centreWithSize (w->getWidth(), w->getHeight());
    });
}

// What the editor lent the window must not outlive it there.
void VornAudioProcessorEditor::releaseStandaloneWindow()
{
    if (styledWindow == nullptr)
        return;

    if (&styledWindow->getLookAndFeel() == &lookAndFeel)
        styledWindow->setLookAndFeel (nullptr);

    styledWindow->setWantsKeyboardFocus (true);
}

} // namespace Vorn
