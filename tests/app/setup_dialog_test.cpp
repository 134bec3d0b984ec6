/*
 * Checks the packing of a display mode into one 32-bit number and the setup dialog that uses such
 * numbers as the data of its list entries. The dialog is given pointers to a configuration and two
 * switches together with the system's modes; it filters and sorts the modes, proposes the entry
 * nearest the stored mode, and run_demo writes the choices back through the pointers. The tests
 * therefore look at the entries on one side and at the pointed-to values on the other.
 */
#include "app/display_mode.h"
#include "app/setup_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const setup_dialog_c& dialog)
{
    std::vector<std::string> out;
    for (const setup_dialog_c::entry_s& entry : dialog.entries())
        out.push_back(entry.text);
    return out;
}

// Holds the values a dialog points at, so it has to be declared before the dialog and outlive it.
struct switches_s {
    gl_display_config_c config;
    bool sound_fx = true;
    bool benchmark_mode = false;
};

}  // namespace

TEST(display_mode, packs_into_twelve_twelve_and_eight_bits)
{
    EXPECT_EQ(pack_display_mode({0, 0, 0}), 0u);
    // Width takes the low twelve bits, height starts at bit 12 and the colour depth at bit 24.
    EXPECT_EQ(pack_display_mode({640, 480, 16}), 640u | 480u << 12 | 16u << 24);
    for (const display_mode_s mode : {display_mode_s{1, 2, 3}, {4095, 4095, 255}, {1920, 1080, 32}}) {
        const display_mode_s back = unpack_display_mode(pack_display_mode(mode));
        EXPECT_EQ(back.width, mode.width);
        EXPECT_EQ(back.height, mode.height);
        EXPECT_EQ(back.bits, mode.bits);
    }
    EXPECT_TRUE(packable({4095, 4095, 32}));
    // 4096 needs a thirteenth bit, which would run into the height, so 4095 is the largest side.
    EXPECT_FALSE(packable({4096, 2160, 32}));
    EXPECT_FALSE(packable({3840, 4096, 32}));
    EXPECT_FALSE(packable({640, 480, 256}));
}

TEST(setup_dialog, lists_current_first_then_modes_above_eight_bits_sorted)
{
    switches_s s;
    // The 8 and 4 bit modes drop out while 9 bits stays, and 5120 is too wide to pack. Equal modes
    // are both kept.
    const std::vector<display_mode_s> system = {
        {1024, 768, 32}, {640, 480, 8},  {800, 600, 16},
        {640, 480, 32},  {640, 480, 16}, {1024, 768, 32},  // the same mode at another refresh rate
        {800, 600, 4},   {320, 200, 9},  {5120, 2880, 32},
    };
    const setup_dialog_c dialog(&s.config, &s.sound_fx, &s.benchmark_mode, system);
    EXPECT_EQ(texts(dialog), (std::vector<std::string>{"Current", "320x200x9", "640x480x16", "640x480x32", "800x600x16",
                                                       "1024x768x32", "1024x768x32"}));
    EXPECT_EQ(dialog.entries()[0].data, 0u);
    EXPECT_EQ(dialog.entries()[2].data, pack_display_mode({640, 480, 16}));
}

TEST(setup_dialog, selects_the_entry_nearest_the_stored_mode)
{
    // Sorting puts 640x480x16 at index 1 and 1024x768x16 at index 2, after "Current". The distance
    // is the sum of the absolute differences: 800x600x16 is 160 + 120 + 0 = 280 from the first.
    // For the extreme values the sums need more than 32 bits: "Current" is 4294967295 away and
    // 640x480x16 is 176 further.
    const std::vector<display_mode_s> system = {{1024, 768, 16}, {640, 480, 16}};
    struct {
        gl_display_config_c config;
        int expected;
    } cases[] = {
        {{}, 0},                                   // nothing stored: "Current"
        {{800, 600, 16, 24}, 1},                   // 280 against 392 for 1024x768x16 and 1416 for "Current"
        {{1024, 768, 32, 0}, 2},                   // 16 bits off is nearer than anything else
        {{832, 624, 16, 0}, 1},                    // a tie: 336 both ways, the first wins
        {{-2147483647 - 1, 2147483647, 0, 0}, 0},  // garbage from the settings file does not overflow
    };
    for (auto& c : cases) {
        bool sound_fx = true, benchmark_mode = false;
        const setup_dialog_c dialog(&c.config, &sound_fx, &benchmark_mode, system);
        EXPECT_EQ(dialog.initial_selection(), c.expected) << c.config.width << "x" << c.config.height;
    }
}

TEST(setup_dialog, ticks_the_switches_and_run_demo_stores_the_choices)
{
    switches_s s;
    s.config = {800, 600, 16, 24};
    s.sound_fx = false;
    s.benchmark_mode = true;
    setup_dialog_c dialog(&s.config, &s.sound_fx, &s.benchmark_mode, {{1280, 1024, 32}});
    EXPECT_FALSE(dialog.sound_fx_ticked());
    EXPECT_TRUE(dialog.benchmark_mode_ticked());

    dialog.run_demo(1, true, false);
    EXPECT_EQ(s.config.width, 1280);
    EXPECT_EQ(s.config.height, 1024);
    EXPECT_EQ(s.config.color_bits, 32);
    EXPECT_EQ(s.config.depth_bits, 24);  // the dialog never touches the depth
    EXPECT_TRUE(s.sound_fx);
    EXPECT_FALSE(s.benchmark_mode);

    // The same dialog can be run again, since it still points at the same values.
    dialog.run_demo(0, false, false);  // "Current" zeroes the mode
    EXPECT_EQ(s.config.width, 0);
    EXPECT_EQ(s.config.height, 0);
    EXPECT_EQ(s.config.color_bits, 0);

    s.config = {640, 480, 16, 0};
    dialog.run_demo(-1, true, true);  // nothing selected: the mode stays, the switches are stored
    EXPECT_EQ(s.config.width, 640);
    EXPECT_TRUE(s.benchmark_mode);
}
