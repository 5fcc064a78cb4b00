// Mission-language operators: the message list. A scripted conversation is
// queued at once, each message delayed by the running total of the delays so
// far, so that they play one after another.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "globalincs/pstypes.h"

// The argument after node, or -1.
static int next_arg(int node)
{
    // Passing -1 through lets calls be chained without a test between them: after the first
    // missing argument, all later ones are -1 too.
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Reads groups of four arguments: sender, priority, message, delay. At the top of the loop node is
// the sender of the next group.
static int sexp_op_send_message_list(int node, int, int)
{
    int total_ms = 0;
    while (node >= 0) {
        const int priority = next_arg(node);
        const int message = next_arg(priority);
        const int delay = next_arg(message);
        // Tested before this group sends anything, but earlier groups are already queued: nine
        // arguments send two messages, then warn.
        if (priority < 0 || message < 0 || delay < 0) {
            Warning("Detected incomplete parameter list in sexp-send-message-list");
            break;
        }
        // Added before sending, so a message's own delay counts: delays of 500, 2000 and 3000 are
        // sent with 500, 2500 and 5500.
        total_ms += sexp_eval_num(delay);
        sexp_send_one_message(sexp_node_text(message), sexp_node_text(node), sexp_node_text(priority), 1, total_ms);
        node = next_arg(delay);
    }
    // Also the result after an incomplete group, so the formula does not see the difference.
    return 1;
}

static const sexp_body_row Sexp_message_list_bodies[] = {
    {OP_SEND_MESSAGE_LIST, sexp_op_send_message_list},
};

static const sexp_help_text Sexp_message_list_help[] = {
    {OP_SEND_MESSAGE_LIST,
     "send-message-list\r\n\tSends a list of messages, each after the one before it: every message waits for "
     "its own delay plus the delays of all the messages before it.\r\n\r\n"
     "Takes a multiple of 4 arguments...\r\n"
     "\t1:\tName of who the message is from.\r\n\t2:\tPriority of message (\"Low\", \"Normal\" or \"High\").\r\n"
     "\t3:\tName of the message.\r\n\t4:\tDelay in milliseconds after the previous message.\r\n"
     "Use as many groups of four as there are messages."},
};

void sexp_family_message_list_register()
{
    sexp_register_operator_bodies(Sexp_message_list_bodies,
                                  (int)(sizeof(Sexp_message_list_bodies) / sizeof(Sexp_message_list_bodies[0])));
    sexp_register_help_texts(Sexp_message_list_help,
                             (int)(sizeof(Sexp_message_list_help) / sizeof(Sexp_message_list_help[0])));
}
