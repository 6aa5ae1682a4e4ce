/*
 * Checks the built CLAP module's entry point and plug-in factory from the host's side. The entry
 * tests cover the version, repeated initialising and the lookup of factories. The factory tests
 * cover the descriptor, the ids and hosts that are turned down, and the creation of instances.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace VornClapTest;

namespace
{

std::vector<std::string> featuresOf (const clap_plugin_descriptor& descriptor)
{
    std::vector<std::string> features;

    // CLAP ends the feature list with a null pointer, so there is no count to read; a null list
    // gives an empty result.
    for (auto* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    return features;
}

} // namespace

TEST (ClapEntry, ExportsEntryOfVersion_1_2_10)
{
    ASSERT_TRUE (loadedModule().isLoaded()) << VORN_CLAP_MODULE_PATH;

    const auto version = loadedModule().getEntry().clap_version;
    EXPECT_EQ (version.major, 1u);
    EXPECT_EQ (version.minor, 2u);
    EXPECT_EQ (version.revision, 10u);
}

TEST (ClapEntry, InitAndDeinitMayBeRepeated)
{
    const auto& entry = loadedModule().getEntry();

    EXPECT_TRUE (entry.init (VORN_CLAP_MODULE_PATH));
    EXPECT_TRUE (entry.init (VORN_CLAP_MODULE_PATH));
    // One deinit for each init, so the test leaves the module's balance as it found it.
    entry.deinit();
    entry.deinit();

    EXPECT_NE (loadedModule().getFactory(), nullptr);
}

TEST (ClapEntry, OffersOnlyThePluginFactory)
{
    const auto& entry = loadedModule().getEntry();

    EXPECT_NE (entry.get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);

    // Near misses, such as a trailing dot or capitals, show that the id must match exactly.
    for (const char* id : { "clap.preset-discovery-factory/2", "clap.plugin-factory.", "", "CLAP.PLUGIN-FACTORY" })
        EXPECT_EQ (entry.get_factory (id), nullptr) << id;

    EXPECT_EQ (entry.get_factory (nullptr), nullptr);
}

TEST (ClapFactory, HasExactlyOneDescriptorWithVornsIdentity)
{
    const auto* factory = loadedModule().getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);

    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_EQ (descriptor->clap_version.minor, 2u);
    EXPECT_EQ (descriptor->clap_version.revision, 10u);
    EXPECT_STREQ (descriptor->id, "com.zolvaaudio.vorn");
    EXPECT_STREQ (descriptor->name, "Vorn");
    EXPECT_STREQ (descriptor->vendor, "Zolva Audio");
    EXPECT_STREQ (descriptor->url, "");
    EXPECT_STREQ (descriptor->manual_url, "");
    EXPECT_STREQ (descriptor->support_url, "");
    EXPECT_STREQ (descriptor->version, "1.0.0");
    EXPECT_STREQ (descriptor->description, "Vorn");
    // Comparing vectors checks the order of the features too.
    EXPECT_EQ (featuresOf (*descriptor), (std::vector<std::string> { "instrument", "note-effect", "midi", "stereo" }));

    // The first index past the end and the largest possible one both give null.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, UINT32_MAX), nullptr);
}

TEST (ClapFactory, RefusesEveryOtherId)
{
    const auto* factory = loadedModule().getFactory();
    const TestHost host;

    // The real id made longer, cut short and in capitals, then an empty id and the display name.
    for (const char* id : { "com.zolvaaudio.vorn2", "com.zolvaaudio", "COM.ZOLVAAUDIO.VORN", "", "Vorn" })
        EXPECT_EQ (factory->create_plugin (factory, host.get(), id), nullptr) << id;

    EXPECT_EQ (factory->create_plugin (factory, host.get(), nullptr), nullptr);
}

TEST (ClapFactory, RefusesAMissingOrIncompatibleHost)
{
    const auto* factory = loadedModule().getFactory();
    EXPECT_EQ (factory->create_plugin (factory, nullptr, "com.zolvaaudio.vorn"), nullptr);

    TestHost host;
    // A copy of the working host, so the version is the only thing that can cause the refusal.
    // CLAP counts versions below 1.0.0 as incompatible.
    auto oldHost = *host.get();
    oldHost.clap_version = { 0, 26, 0 };
    EXPECT_EQ (factory->create_plugin (factory, &oldHost, "com.zolvaaudio.vorn"), nullptr);
}

TEST (ClapFactory, CreatesAnInstanceThatPresentsTheDescriptor)
{
    const auto* factory = loadedModule().getFactory();
    const TestHost host;

    const auto* plugin = factory->create_plugin (factory, host.get(), "com.zolvaaudio.vorn");
    ASSERT_NE (plugin, nullptr);
    // Compares addresses: the instance must point at the factory's own descriptor, not at an equal
    // copy.
    EXPECT_EQ (plugin->desc, factory->get_plugin_descriptor (factory, 0));
    EXPECT_TRUE (plugin->init (plugin));
    // Created without PluginInstance, so it has to be destroyed by hand.
    plugin->destroy (plugin);
}

TEST (ClapFactory, InstancesLiveSideBySide)
{
    const TestHost host;
    const PluginInstance first (loadedModule(), host);
    const PluginInstance second (loadedModule(), host);

    ASSERT_NE (first.get(), nullptr);
    ASSERT_NE (second.get(), nullptr);
    EXPECT_NE (first.get(), second.get());
}
