// Mission-language operators: message list operator.
#include "parse/sexp.h"
#include "parse/sexp_families.h"
#include "parse/sexp_support.h"

#include "globalincs/pstypes.h"

// "send-message" (sender, priority, message): queues the mission message
// from the named sender, or from Command when the sender is gone and the
// priority is high.
static int sexp_op_send_message(int node, int, int)
{
    ENGINE_STUB();
    if (node < 0 || Sexp_nodes[node].rest < 0 || Sexp_nodes[Sexp_nodes[node].rest].rest < 0) {
        return 1;
    }
    const int priority_node = Sexp_nodes[node].rest;
    const int name_node = Sexp_nodes[priority_node].rest;
    sexp_send_one_message(sexp_node_text(name_node), sexp_node_text(node), sexp_node_text(priority_node), 0, 0);
    return 1;
}

static const sexp_body_row Sexp_message_list_bodies[] = {
    {OP_SEND_MESSAGE, sexp_op_send_message},
};

void sexp_family_message_list_register()
{
    sexp_register_operator_bodies(Sexp_message_list_bodies,
                                  (int)(sizeof(Sexp_message_list_bodies) / sizeof(Sexp_message_list_bodies[0])));
}
