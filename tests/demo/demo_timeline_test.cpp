/*
 * Checks how demo time drives a script: where reading pauses and goes on, what ends the demo, what
 * is destroyed first and which fatal errors are raised. Tests start a script through the demo_test
 * fixture and set its clock by hand, with time 0 at the end of loading. Loading reads up to the
 * first wait above zero, so later commands take effect only in a frame_at call that reaches their
 * time. The search for the largest free memory block is tested at the end without a demo, against
 * a pretended limit.
 */
#include "demo/memory_probe.h"
#include "math/random.h"
#include "tests/demo/demo_fixture.h"

#include <new>

namespace {

// A script whose Box keeps running for 100 seconds, so that only the waits decide what is read.
std::string running(const std::string& rest)
{
    return "DEMO\nAddObject Box TEST_BOX\nBox.AddEvent Keep RUN END=100\n" + rest;
}

}  // namespace

TEST_F(demo_test, loading_reads_up_to_the_first_wait_above_zero_and_the_clock_starts_after_it)
{
    clock.step = 1000;  // every read of the clock finds a second gone
    // Waits of zero or less do not pause reading, so A is made while loading; WaitFor 10 is the
    // first that does, and B has to wait for it.
    start(running("WaitFor 0\nWait 0\nWait -1\nAddObject A TEST_PLAIN\nWaitFor 10\nAddObject B TEST_PLAIN\n"));
    EXPECT_TRUE(has("A"));
    EXPECT_FALSE(has("B"));
    EXPECT_EQ(clock.reads, 2u);  // at the start and at the end of loading
    clock.step = 0;
    // The two reads saw 0 and 1000, and the second one became demo time 0.
    EXPECT_EQ(loaded_ms, 1000u);
    EXPECT_TRUE(frame_at(9.999));
    EXPECT_FALSE(has("B"));
    EXPECT_EQ(clock.reads, 3u);  // once per frame
    EXPECT_TRUE(frame_at(10));
    EXPECT_TRUE(has("B"));
}

TEST_F(demo_test, every_run_starts_the_random_generators_afresh)
{
    // What an earlier run drew in this process does not reach the next one.
    for (const random_use_e use : {random_use_e::emitters, random_use_e::stars, random_use_e::flare_streaks}) {
        random_c& generator = random_generator(use);
        generator.restart();
        const random_c::state_s first = generator.state();
        // One draw moves the generator on from its first state, so finding that state again after
        // start shows that start restarted it.
        generator.next();
        start("DEMO\n");
        EXPECT_EQ(generator.state(), first);
    }
}

TEST_F(demo_test, waits_count_from_the_frame_that_reads_them)
{
    // WaitFor names a point in demo time, while Wait is a span counted from the frame that reads
    // it. A frame goes on reading until it meets a wait that is not yet over, so one frame can
    // pass several commands.
    start(running("WaitFor 3\nWaitFor 2\nAddObject A TEST_PLAIN\nWait 2\nAddObject B TEST_PLAIN\n"
                  "Wait 1\nAddObject C TEST_PLAIN\nWait 1\nAddObject D TEST_PLAIN\nWait 0\nAddObject E TEST_PLAIN\n"));
    frame_at(3.25);  // WaitFor 2 is past: reading goes on in the same frame
    EXPECT_TRUE(has("A"));
    frame_at(5.125);
    EXPECT_FALSE(has("B"));
    frame_at(5.25);  // 3.25 + 2; the next wait is read in this frame and ends at 6.25
    EXPECT_TRUE(has("B"));
    frame_at(7);  // late: the wait read now counts from 7, not from 6.25
    EXPECT_TRUE(has("C"));
    frame_at(7.875);
    EXPECT_FALSE(has("D"));
    // The last wait was read at 7 and ends at 8. Wait 0 does not pause, so E comes in the same
    // frame as D.
    frame_at(8);
    EXPECT_TRUE(has("D"));
    EXPECT_TRUE(has("E"));
}

TEST_F(demo_test, reset_timer_restarts_demo_time_for_the_rest_of_the_frame)
{
    start(running("WaitFor 5\nResetTimer\nBox.AddEvent Late RUN END=1\nWaitFor 2\nAddObject A TEST_PLAIN\n"));
    take_log();
    frame_at(5.5);
    // The new zero is the frame that reads ResetTimer, at 5.5, and not the 5 that the wait named.
    // The frame at 7.375 is therefore at 1.875, still short of WaitFor 2.
    EXPECT_EQ(demo->now(), 0.0f);
    const log_t log = take_log();
    EXPECT_EQ(log.front(), "create Late at 0");
    EXPECT_EQ(log.at(1), "frame Box 0");
    frame_at(7.375);
    EXPECT_FALSE(has("A"));
    EXPECT_FLOAT_EQ(demo->now(), 1.875f);
    frame_at(7.5);  // two seconds after the reset
    EXPECT_TRUE(has("A"));
}

TEST_F(demo_test, demo_time_survives_the_millisecond_clock_wrapping)
{
    clock.ms = 0xFFFFF000u;  // 4.096 s before the 32-bit count wraps
    start(running("WaitFor 5\nAddObject A TEST_PLAIN\n"));
    frame_at(5);
    // The 5000 ms run 904 past the wrap. The elapsed time has to come from an unsigned difference,
    // which stays 5000 across it; comparing the raw counts would give a time far in the past.
    EXPECT_LT(clock.ms, 1000u);
    EXPECT_FLOAT_EQ(demo->now(), 5.0f);
    EXPECT_TRUE(has("A"));
}

TEST_F(demo_test, the_demo_ends_in_the_first_frame_where_nothing_runs)
{
    // The wait is still pending here, yet it does not keep the demo alive: only running events do.
    start("DEMO\nWaitFor 1\n");
    EXPECT_FALSE(frame_at(0)) << "no objects";

    start("DEMO\nAddObject Box TEST_BOX\nBox.AddEvent R RUN END=2\n");
    EXPECT_TRUE(frame_at(0.5)) << "the end of the script alone ends nothing";
    EXPECT_TRUE(frame_at(1.999));
    EXPECT_FALSE(frame_at(2));

    start("DEMO\nAddObject Box TEST_BOX\nBox.AddEvent R RUN END=1\nWaitFor 5\nBox.AddEvent S RUN END=9\n");
    EXPECT_TRUE(frame_at(0.5));
    EXPECT_FALSE(frame_at(1)) << "a wait in which nothing runs ends the demo";

    // Idle exists to the end but has no events, so it does not count as running once Box is gone.
    start("DEMO\nAddObject Box TEST_BOX\nBox.AddEvent R RUN END=10\nAddObject Idle TEST_PLAIN\n"
          "WaitFor 1\nRemoveObject box\n");
    EXPECT_TRUE(frame_at(0.5));
    take_log();
    EXPECT_FALSE(frame_at(1)) << "the running object was removed";
    // The frame that ends the demo is still a full one: Idle gets its call after the removal.
    EXPECT_EQ(take_log(), (log_t{"destroy R", "destroy Box", "frame Idle 1"}));
    EXPECT_FALSE(has("Box"));
}

TEST_F(demo_test, objects_are_destroyed_last_created_first_with_their_contents)
{
    start("DEMO\nAddObject A TEST_BOX\nA.AddObject A1 TEST_OWNER\nA.AddObject A2 TEST_BOX\n"
          "A.A1.AddEvent E1 RUN END=5\nA.AddEvent E2 RUN END=5\nA.AddEvent E3 RUN END=5\nAddObject B TEST_PLAIN\n");
    take_log();
    demo.reset();
    // This is not simply creation order reversed, which would put E1 before A2. E1 belongs to A1
    // and goes with it, after A2, while the events of A itself go before its children.
    EXPECT_EQ(take_log(),
              (log_t{"destroy B", "destroy E3", "destroy E2", "destroy A2", "destroy E1", "destroy A1", "destroy A"}));
}

TEST_F(demo_test, script_failures_are_reported_with_their_exact_texts)
{
    const std::string box = "DEMO\nAddObject Box TEST_BOX\n";
    // Each case holds a script and the three parts of the report it must raise. Missing parameters
    // are reported by SCRIPT with the command as typed, such as Box.AddEvent. DEMO names only the
    // part it could not resolve, cut to 31 characters where it was an object name before a dot.
    // TEST_OWNER takes no child objects, so it treats X.AddEvent as one unknown command instead of
    // looking for X.
    struct {
        std::string script;
        const char* module;
        std::string object;
        const char* message;
    } cases[] = {
        {"demo\nWaitFor 1\n", "DEMO", "test.dem", "Unknown file format!"},
        {"", "DEMO", "test.dem", "Unknown file format!"},
        {"; only a comment\n", "DEMO", "test.dem", "Unknown file format!"},
        {"DEMO\nFrobnicate\n", "DEMO", "Frobnicate", "Unknown command!"},
        {"DEMO\nRenderer.Foo\n", "DEMO", "Renderer", "Object not found!"},
        {"DEMO\n" + std::string(40, 'A') + ".Foo\n", "DEMO", std::string(31, 'A'), "Object not found!"},
        {box + "Box.Nope.AddEvent X RUN\n", "DEMO", "Nope", "Object not found!"},
        {box + "Box." + std::string(40, 'B') + ".Go\n", "DEMO", std::string(31, 'B'), "Object not found!"},
        {box + "Box.Jump\n", "DEMO", "Jump", "Unknown command!"},
        {box + "Box.Inner.\n", "DEMO", "Inner", "Object not found!"},
        {"DEMO\nAddObject P TEST_PLAIN\nP.AddEvent X RUN\n", "DEMO", "AddEvent", "Unknown command!"},
        {"DEMO\nAddObject O TEST_OWNER\nO.AddObject X TEST_BOX\n", "DEMO", "AddObject", "Unknown command!"},
        {"DEMO\nAddObject O TEST_OWNER\nO.X.AddEvent E RUN\n", "DEMO", "X.AddEvent", "Unknown command!"},
        {"DEMO\nAddObject Box NO_SUCH_TYPE\n", "DEMO", "NO_SUCH_TYPE", "Unknown object type!"},
        {box + "Box.AddObject X TEST_PLAIN\n", "DEMO", "TEST_PLAIN", "Unknown object type!"},
        {box + "Box.AddEvent X FADE\n", "DEMO", "FADE", "Unknown event type!"},
        {"DEMO\nRemoveObject Ghost\n", "DEMO", "Ghost", "Object not found!"},
        {box + "Box.RemoveObject Ghost\n", "DEMO", "Ghost", "Object not found!"},
        {"DEMO\nWaitFor\n", "SCRIPT", "WaitFor", "Invalid number of parameters!"},
        {"DEMO\nWait\n", "SCRIPT", "Wait", "Invalid number of parameters!"},
        {"DEMO\nAddObject A\n", "SCRIPT", "AddObject", "Invalid number of parameters!"},
        {"DEMO\nRemoveObject\n", "SCRIPT", "RemoveObject", "Invalid number of parameters!"},
        {box + "Box.AddEvent R\n", "SCRIPT", "Box.AddEvent", "Invalid number of parameters!"},
        {box + "Box.RemoveEvent\n", "SCRIPT", "Box.RemoveEvent", "Invalid number of parameters!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // No wait above zero comes before a faulty command, so the error is raised by start and
        // not by a later frame.
        EXPECT_FATAL(start(c.script), c.module, c.object, c.message);
    }
}

TEST_F(demo_test, a_failure_after_loading_is_reported_in_its_frame)
{
    // The wait keeps the faulty command unread while loading, so start succeeds and the error
    // comes from the frame that reaches 1.
    start(running("WaitFor 1\nRenderer.AddEvent Fade FADE\n"));
    EXPECT_TRUE(frame_at(0.5));
    EXPECT_FATAL(frame_at(1), "DEMO", "Renderer", "Object not found!");
}

TEST_F(demo_test, the_demo_names_out_of_memory_reports_while_it_exists)
{
    const std::new_handler before = std::get_new_handler();
    start("DEMO\n");
    ASSERT_NE(std::get_new_handler(), nullptr);
    // The handler is called directly, which gives the report without having to use up the memory.
    EXPECT_FATAL(std::get_new_handler()(), "DEMO", "test.dem", "Out of memory!");
    demo.reset();
    // The end of the demo puts back the handler it found. With two demos alive, the order of their
    // ends would matter, so the fixture destroys the old one first.
    EXPECT_EQ(std::get_new_handler(), before);
}

TEST_F(demo_test, free_memory_probes_and_reading_goes_on)
{
    start("DEMO\nFreeMemory\nAddObject A TEST_PLAIN\n");
    EXPECT_TRUE(has("A"));
}

namespace {

// The probe's callback takes nothing but a size, so the pretended limit and the record of tries
// have to live outside it. Each case sets both anew.
unsigned heap_limit_mb;
std::vector<unsigned> tries;

bool try_limited(unsigned megabytes)
{
    tries.push_back(megabytes);
    return megabytes <= heap_limit_mb;
}

}  // namespace

TEST(memory_probe, finds_the_largest_block_to_a_megabyte)
{
    // The search halves from 512 until a size fits, then tries to add ever smaller halves, keeping
    // those that fit. With a limit of 300, 256 fits, 384 and 320 fail, 288 fits, 304 fails, 296
    // and 300 fit, 302 and 301 fail, which leaves 300. The result is never above 512, even with a
    // limit of 4096, and is 0 when not even 1 fits.
    struct {
        unsigned limit;
        unsigned found;
        std::vector<unsigned> tries;
    } cases[] = {
        {4096, 512, {512}},
        {512, 512, {512}},
        {511, 511, {512, 256, 384, 448, 480, 496, 504, 508, 510, 511}},
        {300, 300, {512, 256, 384, 320, 288, 304, 296, 300, 302, 301}},
        {3, 3, {512, 256, 128, 64, 32, 16, 8, 4, 2, 3}},
        {1, 1, {512, 256, 128, 64, 32, 16, 8, 4, 2, 1}},
        {0, 0, {512, 256, 128, 64, 32, 16, 8, 4, 2, 1}},
    };
    for (const auto& c : cases) {
        heap_limit_mb = c.limit;
        tries.clear();
        EXPECT_EQ(probe_free_memory(try_limited), c.found) << "limit " << c.limit;
        EXPECT_EQ(tries, c.tries) << "limit " << c.limit;
    }
    // The real allocation function is tried with a single megabyte, as larger sizes would depend
    // on the machine.
    EXPECT_TRUE(try_system_allocation(1));
}
