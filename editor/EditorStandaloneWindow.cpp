#include "VornAudioProcessorEditor.h"

#include "ThemePalette.h"

namespace Vorn
{

// The standalone program's window takes the theme once, when the editor first finds itself inside it.
void VornAudioProcessorEditor::parentHierarchyChanged()
{
    if (standaloneWindowConfigured || ! isStandalone())
        return;

    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());

    if (window == nullptr)
        return;

    standaloneWindowConfigured = true;
    window->setLookAndFeel (&lookAndFeel);
    window->setBackgroundColour (theme::bgWindow);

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

} // namespace Vorn
