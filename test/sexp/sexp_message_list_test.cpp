// The message list operator on the action world: groups of four queued with
// cumulative delays through the real message queue, negative delays, and an
// incomplete last group.
#include "sexp/sexp_action_fixture.h"
#include "sexp/sexp_eval_test_util.h"

#include "io/timer.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "support/warning_sink.h"

#include <cstring>

namespace {

using sexpaction::ActionWorldTest;

// The cases also use a message called Hello, which is not added here, so it has to exist once the
// base set-up has run. Three distinct names let a queue entry be identified by its message alone.
class SexpMessageListTest : public ActionWorldTest {
protected:
    void SetUp() override
    {
        ActionWorldTest::SetUp();
        add_message("$Name: Second\n$Message: Two.\n");
        add_message("$Name: Third\n$Message: Three.\n");
    }
    // Index into Messages of the first exact, case-sensitive match, or -1 when no message has the
    // name.
    static int message(const char *name)
    {
        for (int i = 0; i < Num_messages; i++) {
            if (!strcmp(Messages[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    // The queued entry of that message, or null.
    static const message_queue_entry *queued(const char *name)
    {
        const int msgnum = message(name);
        // The scan stops at the first entry for the message, so a message queued twice would show
        // just its earlier entry.
        for (int i = 0; i < Num_messages_queued; i++) {
            if (Message_queue[i].message_num == msgnum) {
                return &Message_queue[i];
            }
        }
        return nullptr;
    }
};

TEST_F(SexpMessageListTest, GroupsQueueWithRunningDelays)
{
    struct list_case {
        const char *formula;
        // Expected delay of each message from the moment of the run: the sum of its own delay and
        // those before it, as in 0, 0 + 2000, 2000 + 3000.
        int totals[3];
    };
    const list_case cases[] = {
        {"( send-message-list \"Alpha 1\" \"normal\" \"Hello\" 0 \"Alpha 2\" \"normal\" \"Second\" 2000 "
         "\"Alpha 1\" \"normal\" \"Third\" 3000 )",
         {0, 2000, 5000}},
        // A negative delay shortens the running total for all later messages.
        {"( send-message-list \"Alpha 1\" \"normal\" \"Hello\" 3000 \"Alpha 2\" \"normal\" \"Second\" -1000 "
         "\"Alpha 1\" \"normal\" \"Third\" 500 )",
         {3000, 2000, 2500}},
        {"( send-message-list \"Alpha 1\" \"normal\" \"Hello\" ( + 100 200 ) \"Alpha 2\" \"normal\" \"Second\" 0 "
         "\"Alpha 1\" \"normal\" \"Third\" 1 )",
         {300, 300, 301}},
    };
    const char *names[] = {"Hello", "Second", "Third"};
    const char *senders[] = {"Alpha 1", "Alpha 2", "Alpha 1"};
    for (const list_case &c : cases) {
        SCOPED_TRACE(c.formula);
        restore_actions();
        // With the ticker set to a known value, the stamp made while queuing can be compared
        // exactly with timestamp(total) taken afterwards.
        timestamp_set_ticker(10000);
        run(c.formula, true);
        ASSERT_EQ(Num_messages_queued, 3);
        // Entries are looked up by name because queue order need not follow list order: in the
        // second case the totals 3000, 2000, 2500 make Hello due last.
        for (int k = 0; k < 3; k++) {
            const message_queue_entry *q = queued(names[k]);
            ASSERT_NE(q, nullptr) << names[k];
            EXPECT_EQ(q->min_delay_stamp, timestamp(c.totals[k])) << names[k];
            EXPECT_STREQ(q->who_from, senders[k]);
            EXPECT_EQ(q->priority, MESSAGE_PRIORITY_NORMAL);
            EXPECT_EQ(q->group, 1);
        }
    }
}

TEST_F(SexpMessageListTest, PriorityTextsOfEachGroup)
{
    run("( send-message-list \"Alpha 1\" \"high\" \"Hello\" 0 \"Alpha 2\" \"low\" \"Second\" 10 )", true);
    ASSERT_EQ(Num_messages_queued, 2);
    EXPECT_EQ(queued("Hello")->priority, MESSAGE_PRIORITY_HIGH);
    EXPECT_EQ(queued("Second")->priority, MESSAGE_PRIORITY_LOW);
}

TEST_F(SexpMessageListTest, IncompleteLastGroupIsWarnedAboutAfterTheCompleteOnes)
{
    // The tails stop after one, two and three of a group's four arguments; the last one lacks just
    // the delay.
    for (const char *tail : {"\"Alpha 2\"", "\"Alpha 2\" \"normal\"", "\"Alpha 2\" \"normal\" \"Second\""}) {
        SCOPED_TRACE(tail);
        restore_actions();
        testutil::WarningRecorder warnings;
        const std::string formula =
            std::string("( send-message-list \"Alpha 1\" \"normal\" \"Hello\" 0 ") + tail + " )";
        run(formula.c_str(), true);
        EXPECT_EQ(Num_messages_queued, 1);
        EXPECT_NE(queued("Hello"), nullptr);
        EXPECT_EQ(queued("Second"), nullptr);
        // One warning covers the whole partial group, however many arguments it lacks.
        EXPECT_EQ(warnings.count("Detected incomplete parameter list in sexp-send-message-list"), 1)
            << warnings.joined();
    }
}

TEST_F(SexpMessageListTest, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"send-message-list"});
}

}  // namespace
