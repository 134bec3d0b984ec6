/*
 * Checks the tree of objects that a script builds: how dotted names find an object, in which order
 * a frame runs objects and events, and in which order they are destroyed. Each test starts a
 * script through the demo_test fixture, which loads it at once, then moves the clock with frame_at
 * and compares the log that the test types write. That log also holds what loading created, so a
 * test that looks at a frame empties it with take_log first.
 */
#include "tests/demo/demo_fixture.h"

TEST_F(demo_test, commands_reach_children_by_dotted_name_ignoring_letter_case)
{
    start("DEMO\naddobject Box test_box\nBOX.ADDOBJECT Inner Test_Owner\nbox.inner.addevent R run END=3\n");
    EXPECT_TRUE(has("box.INNER"));
    take_log();
    EXPECT_TRUE(frame_at(0.5));
    // Log entries carry the spelling used at creation, whatever case later commands were typed in.
    EXPECT_EQ(take_log(), (log_t{"frame Box 0.5", "frame Inner 0.5", "update R 0.5"}));
}

TEST_F(demo_test, find_object_resolves_one_dot)
{
    start("DEMO\nAddObject Box TEST_BOX\nBox.AddObject Inner TEST_BOX\nBox.Inner.AddObject Deep TEST_OWNER\n"
          "AddObject " +
          std::string(40, 'L') + " TEST_PLAIN\n");
    const demo_object_c* box = demo->find_object("box");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->name.c_str(), "Box");
    EXPECT_STREQ(demo->find_object("Box.inner")->name.c_str(), "Inner");
    EXPECT_EQ(demo->find_object("Nope"), nullptr);
    EXPECT_EQ(demo->find_object("Box.Nope"), nullptr);
    EXPECT_EQ(demo->find_object("Box.Inner.Deep"), nullptr) << "children search their own children only";
    // In script commands a name followed by a dot is cut to 31 characters; this one has 40 and
    // must be found whole.
    EXPECT_NE(demo->find_object(std::string(40, 'L').c_str()), nullptr) << "a name without a dot is not cut";
    // A missing last part gives a null pointer, but a missing object before the dot is a fatal
    // error.
    EXPECT_FATAL(demo->find_object("Nope.Inner"), "DEMO", "Nope", "Object not found!");
}

TEST_F(demo_test, names_shared_by_two_objects_reach_the_first_created)
{
    // X and x count as the same name, so the first X.AddEvent gives R to the object created first.
    // Once RemoveObject X has taken that one away, the same command reaches x.
    start("DEMO\nAddObject X TEST_BOX\nAddObject x TEST_BOX\nX.AddEvent R RUN END=10\n"
          "WaitFor 1\nRemoveObject X\nX.AddEvent S RUN END=10\n");
    take_log();
    frame_at(0.5);
    EXPECT_EQ(take_log(), (log_t{"frame X 0.5", "update R 0.5", "frame x 0.5"}));
    frame_at(1);
    // The script is read before the objects run, so S is created and updated within one frame.
    EXPECT_EQ(take_log(), (log_t{"destroy R", "destroy X", "create S at 1", "frame x 1", "update S 1"}));
}

TEST_F(demo_test, a_container_runs_every_child_then_its_events)
{
    // The events are added as Long, Own, Once but run as Once, Long, Own: children go in order of
    // creation, each with its own events, and the container's events come last. Once has no END
    // and is finished after a single update.
    start("DEMO\nAddObject Box TEST_BOX\nBox.AddObject C1 TEST_OWNER\nBox.AddObject C2 TEST_OWNER\n"
          "Box.C2.AddEvent Long RUN END=2\nBox.AddEvent Own RUN END=1\nBox.C1.AddEvent Once RUN\n");
    take_log();
    EXPECT_TRUE(frame_at(0.5));
    EXPECT_EQ(take_log(), (log_t{"frame Box 0.5", "frame C1 0.5", "update Once 0.5", "destroy Once", "frame C2 0.5",
                                 "update Long 0.5", "update Own 0.5"}));
    EXPECT_TRUE(frame_at(1)) << "only the second child still runs";
    EXPECT_EQ(take_log(),
              (log_t{"frame Box 1", "frame C1 1", "frame C2 1", "update Long 1", "update Own 1", "destroy Own"}));
    EXPECT_FALSE(frame_at(2));
}

TEST_F(demo_test, finished_events_are_retired_in_place_and_the_rest_keep_their_order)
{
    // B and D have no END and finish in the first frame. Taking B out during the pass must not
    // skip C, which comes right after it.
    start("DEMO\nAddObject O TEST_OWNER\nO.AddEvent A RUN END=1\nO.AddEvent B RUN\nO.AddEvent C RUN END=1\n"
          "O.AddEvent D RUN\n");
    take_log();
    EXPECT_TRUE(frame_at(0));
    EXPECT_EQ(take_log(),
              (log_t{"frame O 0", "update A 0", "update B 0", "destroy B", "update C 0", "update D 0", "destroy D"}));
    EXPECT_FALSE(frame_at(1));
    EXPECT_EQ(take_log(), (log_t{"frame O 1", "update A 1", "destroy A", "update C 1", "destroy C"}));
}

TEST_F(demo_test, remove_event_takes_the_first_of_a_name_and_ignores_a_missing_one)
{
    // The first matching removal takes E, the second takes e, and the third finds nothing, just
    // like Ghost. After is created only if reading goes on past these.
    start("DEMO\nAddObject O TEST_OWNER\nO.AddEvent E RUN END=5\nO.AddEvent e RUN END=1\n"
          "O.RemoveEvent Ghost\nO.removeevent E\nO.RemoveEvent E\nO.RemoveEvent E\nAddObject After TEST_PLAIN\n");
    EXPECT_TRUE(has("After"));
    const log_t log = take_log();
    EXPECT_EQ(log_t(log.end() - 3, log.end()), (log_t{"destroy E", "destroy e", "create After"}));
    EXPECT_FALSE(frame_at(0));
}

TEST_F(demo_test, removing_a_container_destroys_its_subtree_last_created_first)
{
    start("DEMO\nAddObject Box TEST_BOX\nBox.AddObject A TEST_BOX\nBox.A.AddEvent EA RUN END=9\n"
          "Box.AddObject B TEST_OWNER\nBox.B.AddEvent EB RUN END=9\nBox.AddEvent E1 RUN END=9\n"
          "Box.AddEvent E2 RUN END=9\nAddObject Keep TEST_OWNER\nKeep.AddEvent K RUN END=9\n"
          "WaitFor 1\nRemoveObject Box\nBox.Foo\n");
    take_log();
    // Box.Foo fails in the very frame that removes Box, so the name is gone at once. The error
    // comes before any object runs, which is why the log has no entry for Keep.
    EXPECT_FATAL(frame_at(1), "DEMO", "Box", "Object not found!");
    // A container's own events go first, then its children, the last created before the others,
    // and each child follows the same rule.
    EXPECT_EQ(take_log(),
              (log_t{"destroy E2", "destroy E1", "destroy EB", "destroy B", "destroy EA", "destroy A", "destroy Box"}));
    EXPECT_TRUE(has("Keep"));
}

TEST_F(demo_test, dump_lists_the_objects_and_their_memory)
{
    start("DEMO\nAddObject Box TEST_BOX MEMORY=3000\nBox.AddObject In TEST_OWNER MEMORY=1024\n"
          "Box.AddEvent R RUN END=5 MEMORY=2000\nAddObject P TEST_PLAIN\nAddObject O TEST_OWNER MEMORY=1500\n");
    // The sizes are whole kilobytes with the rest dropped: O has 1500 bytes and shows 1 kb. P is
    // counted among the 3 objects but adds only an empty line.
    EXPECT_EQ(dump(), "DEMO \"test.dem\" (7 kb)\nObjects: 3 (7 kb)\n"
                      "\nTEST_BOX Object \"Box\" (5 kb)\nObjects: 1\n"
                      "\nTEST_OWNER Object \"In\" (1 kb)\nEvents: 0\n"
                      "Events: 1\n\nTEST.RUN Event \"R\"\nRelative End Time: 5\n"
                      "\n"
                      "\nTEST_OWNER Object \"O\" (1 kb)\nEvents: 0\n");
}
