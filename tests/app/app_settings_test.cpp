/*
 * Checks how the two switches and the display configuration travel between memory and a
 * registry-style text file. The fixture points XDG_CONFIG_HOME at a scratch directory, so a test
 * either plants user.reg by hand and reads it through the shared settings object, or writes
 * through that object and inspects what was stored. Reading has to leave the caller's value alone
 * where an entry is absent or of the wrong type, and writing has to report failure through its
 * result.
 */
#include "app/app_settings.h"
#include "core/registry.h"
#include "platform/user_settings_file.h"
#include "render/gl_display_config.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const app_key = "Software\\Brannix\\Kesto Demo";

// Every test keeps its settings in a scratch directory of its own.
class player_settings : public ::testing::Test {
protected:
    void write_settings(const std::string& text) const { scratch.write("kesto-demo/user.reg", text); }

    // The order of these members matters: config_home takes its path from scratch, and both must
    // exist before settings is built. Destruction runs the other way, so the directory goes last.
    scratch_dir_c scratch;
    environment_c config_home{"XDG_CONFIG_HOME", scratch.path().c_str()};
    user_settings_file_c settings;
};

}  // namespace

TEST(demo_script_name, follows_the_two_switches)
{
    EXPECT_STREQ(demo_script_name({false, false}), "kesto-demo.dem");
    EXPECT_STREQ(demo_script_name({true, false}), "kesto-demo-sfx.dem");
    EXPECT_STREQ(demo_script_name({false, true}), "kesto-demo-fps.dem");
    EXPECT_STREQ(demo_script_name({true, true}), "kesto-demo-sfx-fps.dem");
}

TEST_F(player_settings, switches_default_to_sound_on_and_benchmark_off)
{
    const app_switches_s switches = read_switches(settings);
    EXPECT_TRUE(switches.sound_fx);
    EXPECT_FALSE(switches.benchmark_mode);
    EXPECT_STREQ(demo_script_name(switches), "kesto-demo-sfx.dem");
}

TEST_F(player_settings, a_switch_stored_as_text_is_ignored_and_any_other_number_is_on)
{
    // SoundFX is a string here, not a dword, so its "0" does not switch the sound off and the
    // default stands.
    write_settings("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo]\n"
                   "\"SoundFX\"=\"0\"\n\"BenchmarkMode\"=dword:00000005\n");
    const app_switches_s switches = read_switches(settings);
    EXPECT_TRUE(switches.sound_fx);
    EXPECT_TRUE(switches.benchmark_mode);
}

TEST_F(player_settings, switches_are_written_as_zero_or_one)
{
    ASSERT_TRUE(write_switches(settings, {false, true}));
    const iregistry_c reg(settings, app_key);
    // Starts at 9, which is neither expected result, so a read that stored nothing would show.
    uint32_t value = 9;
    EXPECT_TRUE(reg.read_dword("SoundFX", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reg.read_dword("BenchmarkMode", value));
    EXPECT_EQ(value, 1u);
}

TEST_F(player_settings, display_configuration_keeps_fields_whose_values_are_missing)
{
    // Only Width is a usable dword, 0x320 = 800. Height is absent and ColorBits is text, so the
    // presets 480 and 24 must survive.
    write_settings("[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo\\Z3N OpenGL Renderer]\n"
                   "\"Width\"=dword:00000320\n\"ColorBits\"=\"16\"\n");
    gl_display_config_c config;
    config.height = 480;
    config.color_bits = 24;
    config.read(settings, "Kesto Demo");
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.height, 480);
    EXPECT_EQ(config.color_bits, 24);
    EXPECT_EQ(config.depth_bits, 0);

    gl_display_config_c other;
    other.read(settings, "Another Demo");  // every application has a key of its own
    EXPECT_EQ(other.width, 0);
}

TEST_F(player_settings, display_configuration_reads_back_what_it_wrote)
{
    const gl_display_config_c written{1024, 768, 32, 24};
    ASSERT_TRUE(written.write(settings, "Kesto Demo"));
    gl_display_config_c read;
    read.read(settings, "Kesto Demo");
    EXPECT_EQ(read.width, 1024);
    EXPECT_EQ(read.height, 768);
    EXPECT_EQ(read.color_bits, 32);
    EXPECT_EQ(read.depth_bits, 24);
    // A round trip alone would also pass with a wrong key or format, so the text is checked too:
    // 1024 is 0x400 and 24 is 0x18.
    const std::string file = read_whole_file(scratch.path() / "kesto-demo" / "user.reg");
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo\\Z3N OpenGL Renderer]\n"
                        "\"Width\"=dword:00000400\n\"Height\"=dword:00000300\n\"ColorBits\"=dword:00000020\n"
                        "\"DepthBits\"=dword:00000018\n"),
              std::string::npos)
        << file;
}

TEST_F(player_settings, writes_fail_when_the_settings_cannot_be_stored)
{
    // With a plain file under the folder's name, user.reg cannot be created below it.
    scratch.write("kesto-demo", "a file where the settings folder should be");
    EXPECT_FALSE(write_switches(settings, {true, false}));
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_FALSE((gl_display_config_c{640, 480, 16, 0}.write(settings, "Kesto Demo")));
}
