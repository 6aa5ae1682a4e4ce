// The texts a server sends, shown on the message thread: the update card's first paint in the available
// state and the settings menu, each with the longest texts the readers accept. The manifests hold 300 KB
// of notes, which the manager cuts; each paint and menu names another release, so no layout JUCE cached
// for an earlier one is reused.
#include "MenuTestSupport.h"
#include "UpdateManager.h"
#include "VornAudioProcessor.h"
#include "VornAudioProcessorEditor.h"
#include "VornUpdateOverlay.h"
#include "WindowTestSupport.h"

#include <benchmark/benchmark.h>

#include <climits>

namespace
{
const juce::String latinNotes = juce::String::repeatedString ("Faster chords, smoother voicings and a new arp. ", 6250);
const juce::String arabicNotes = juce::String::repeatedString (
    juce::String (juce::CharPointer_UTF8 ("\xd8\xaa\xd8\xad\xd8\xb3\xd9\x8a\xd9\x86\xd8\xa7\xd8\xaa \xd9\x81\xd9\x8a "
                                          "\xd8\xaa\xd9\x88\xd9\x84\xd9\x8a\xd8\xaf \xd8\xa7\xd9\x84\xd8\xa3\xd9\x88\xd8\xaa\xd8\xa7\xd8\xb1. ")),
    11000);

// Release n: a version of 32 characters, the longest accepted, and the longest build number.
juce::var release (int n, const juce::String& notes)
{
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("ok", true);
    manifest->setProperty ("latest_version", "2.0.0-rc.1+build.2027010" + juce::String (n).paddedLeft ('0', 8));
    manifest->setProperty ("latest_build", INT_MAX);
    manifest->setProperty ("release_notes", juce::String (n) + " " + notes);
    return manifest;
}

void paintAvailableCard (benchmark::State& state, const juce::String& notes)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    zolva::UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})");
    zolva::UpdateManager manager;
    Vorn::VornUpdateOverlay overlay (manager, true);
    overlay.setBounds (0, 0, 1140, 660);
    overlay.state = Vorn::UpdateOverlayState::available;
    juce::Image image (juce::Image::ARGB, 1140, 660, true, juce::SoftwareImageType());
    int n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        manager.applyReleaseManifest (release (++n, notes));
        state.ResumeTiming();

        juce::Graphics g (image);
        overlay.paint (g);
    }

    state.counters["notes"] = manager.getReleaseNotes().length();
}

// The card itself, for comparison: a one-line note.
void BM_AvailableCardFirstPaint_Short (benchmark::State& state) { paintAvailableCard (state, "Faster chords."); }
void BM_AvailableCardFirstPaint_Latin (benchmark::State& state) { paintAvailableCard (state, latinNotes); }
void BM_AvailableCardFirstPaint_Arabic (benchmark::State& state) { paintAvailableCard (state, arabicNotes); }
BENCHMARK (BM_AvailableCardFirstPaint_Short)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AvailableCardFirstPaint_Latin)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AvailableCardFirstPaint_Arabic)->Unit (benchmark::kMillisecond);

struct MenuScene
{
    MenuScene() { zolva::UpdateManager::stateFile().replaceWithText (R"({"auto_check_updates":false})"); }

    void knowRelease (int n) { processor.updateManager.applyReleaseManifest (release (n, latinNotes)); }

    const juce::ScopedJuceInitialiser_GUI gui;
    Vorn::VornAudioProcessor processor;
    Vorn::VornAudioProcessorEditor editor { processor };
};

void BM_BuildSettingsMenu (benchmark::State& state)
{
    MenuScene scene;
    int n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        scene.knowRelease (++n);
        state.ResumeTiming();

        benchmark::DoNotOptimize (scene.editor.buildSettingsMenu().getNumItems());
    }
}
BENCHMARK (BM_BuildSettingsMenu)->Unit (benchmark::kMillisecond);

// Building the menu and opening its window, where every row is measured and laid out.
void BM_OpenSettingsMenu (benchmark::State& state)
{
    MenuScene scene;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs an X display: run under xvfb-run");
        return;
    }

    VornTest::showInWindow (scene.editor, { 40, 40 });
    VornTest::pumpFor (100);
    int n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        scene.knowRelease (++n);
        state.ResumeTiming();

        scene.editor.showSettingsMenu();

        state.PauseTiming();
        const auto shown = VornTest::findMenuWindow (scene.editor) != nullptr;
        juce::PopupMenu::dismissAllActiveMenus();
        VornTest::waitPastReopenGuard (VornTest::waitForMenusGone (&scene.editor));
        state.ResumeTiming();

        if (! shown)
        {
            state.SkipWithError ("the menu did not open");
            break;
        }
    }
}
BENCHMARK (BM_OpenSettingsMenu)->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace
