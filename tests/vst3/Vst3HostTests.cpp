/*
 * Loads the built VST3 bundle through JUCE's hosting classes, as a plug-in host would, and checks
 * its identity, processing, state and editor. Scanning yields the description from which an
 * instance is created, and the tests that need a running plug-in start from that instance. The
 * editor test also pumps messages, since its window appears through events.
 */
#include "WindowTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
juce::File bundle() { return juce::File (VORN_VST3_BUNDLE); }

// Ownership of the descriptions passes to the caller; the array is empty if the scan finds
// nothing.
juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    return types;
}

// Returns null unless the scan finds exactly one type, so callers assert on the result before
// using it. The error check is an EXPECT because ASSERT macros can't be used in a function that
// returns a value.
std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate, int blockSize)
{
    auto types = scanBundle();
    if (types.size() != 1)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (Vst3Host, BundleHoldsOnePluginWithItsIdentity)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    EXPECT_TRUE (bundle().getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());

    const auto types = scanBundle();
    // Asserted, not expected, because the next line dereferences the first entry.
    ASSERT_EQ (types.size(), 1);
    const auto& type = *types[0];

    EXPECT_EQ (type.name, "Vorn");
    EXPECT_EQ (type.manufacturerName, "Zolva Audio");
    EXPECT_EQ (type.version, "1.0.0");
    EXPECT_EQ (type.pluginFormatName, "VST3");
    EXPECT_TRUE (type.isInstrument);
    EXPECT_TRUE (type.category.contains ("Instrument"));
    EXPECT_TRUE (type.category.contains ("Synth"));
}

TEST (Vst3Host, InstantiatesProcessesAndRoundTripsState)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    auto instance = instantiate (rate, blockSize);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Vorn");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 2.5);
    EXPECT_TRUE (instance->hasEditor());

    // Must come before the first processBlock, with the same rate and block size as the blocks
    // below.
    instance->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The note starts at sample 10 of block 0 and ends at block 8, which is sample 4096 or about
    // 85 ms. The other 24 blocks, about 256 ms, run after the note off.
    for (int block = 0; block < 32; ++block)
    {
        // The plug-in may write its own MIDI into this buffer, so it is emptied to keep that
        // output from returning as input.
        midi.clear();
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        if (block == 8)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        buffer.clear();
        instance->processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }

    // Saves, loads that state into the same instance and saves again; the two blocks must match
    // byte for byte.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock restored;
    instance->getStateInformation (restored);
    EXPECT_EQ (state, restored);

    instance->releaseResources();
}

TEST (Vst3Host, OpensTheEditorAtItsSizeInAWindow)
{
    auto instance = instantiate (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1140);
    EXPECT_EQ (editor->getHeight(), 660);
    EXPECT_FALSE (editor->isResizable());

    // Attached to a window of the host, the plug-in's view keeps its size.
    editor->addToDesktop (0);
    editor->setVisible (true);
    // Showing the window depends on events, so the loop has to run before the size is read again.
    ASSERT_TRUE (VornTest::pumpUntil ([&editor] { return editor->isShowing(); }));
    ASSERT_TRUE (VornTest::catchUpWithDisplay());

    EXPECT_EQ (editor->getWidth(), 1140);
    EXPECT_EQ (editor->getHeight(), 660);

    // The editor refers to its processor, so it is destroyed while the instance still exists.
    editor.reset();
}
