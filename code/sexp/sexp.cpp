// Mission language core: the node pool with its two locked atoms, the start-
// of-mission reset, operator lookups, the menus and the tree walks.
#include "sexp/sexp.h"

#include "globalincs/pstypes.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "sexp/sexp_internal.h"

training_context Training_context = {0, -1, 0.0f, 0, -1, 0, 0, 0, 0};
int Sexp_player_target = SEXP_UNINITIALIZED;
ship_subsys *Sexp_player_target_subsys = nullptr;
int Sexp_player_target_stamp = 0;
int Sexp_player_lock = SEXP_UNINITIALIZED;
int Sexp_player_lock_stamp = 0;

sexp_node *Sexp_nodes = nullptr;
int Num_sexp_nodes = 0;
// Pool indices of the two shared constant atoms, -1 while they are not built. Once they exist,
// sexp_build_node hands out these same indices for each true or false operator atom, so many lists
// can point at one node; the walks and frees below therefore skip them.
int Sexp_locked_false = -1;
int Sexp_locked_true = -1;

int Sexp_current_argument = -1;
unsigned Sexp_links_generation = 0;
sexp_argument_cell *Sexp_true_arguments = nullptr;

sexp_menu Sexp_operator_menus[] = {
    {"Objectives", OP_CATEGORY_OBJECTIVE},   {"Time", OP_CATEGORY_TIME},
    {"Logical", OP_CATEGORY_LOGICAL},        {"Arithmetic", OP_CATEGORY_ARITHMETIC},
    {"Status", OP_CATEGORY_STATUS},          {"Change", OP_CATEGORY_CHANGE},
    {"Conditionals", OP_CATEGORY_CONDITIONAL}, {"Ai goals", OP_CATEGORY_AI},
    {"Event/Goals", OP_CATEGORY_GOAL_EVENT}, {"Autopilot/NavPoints", OP_CATEGORY_NAVPOINTS},
    {"Training", OP_CATEGORY_TRAINING},
};
// Taken from the array itself, so a row added above is counted without a second edit.
int Num_sexp_operator_menus = (int)(sizeof(Sexp_operator_menus) / sizeof(Sexp_operator_menus[0]));

sexp_menu Sexp_change_submenus[] = {
    {"Messaging and Mission Goals", CHANGE_SUBCATEGORY_MESSAGING},
    {"AI and IFF", CHANGE_SUBCATEGORY_AI_CONTROL},
    {"Subsystems and Cargo", CHANGE_SUBCATEGORY_SUBSYSTEMS},
    {"Ship Status", CHANGE_SUBCATEGORY_SHIP_STATUS},
    {"Beams and Turrets", CHANGE_SUBCATEGORY_BEAMS_AND_TURRETS},
    {"Mission and Campaign", CHANGE_SUBCATEGORY_MISSION_AND_CAMPAIGN},
    {"Models and Textures", CHANGE_SUBCATEGORY_MODELS_AND_TEXTURES},
    {"Coordinate Manipulation", CHANGE_SUBCATEGORY_COORDINATE_MANIPULATION},
    {"Music and Sound", CHANGE_SUBCATEGORY_MUSIC_AND_SOUND},
    {"Hud", CHANGE_SUBCATEGORY_HUD},
    {"Cutscenes", CHANGE_SUBCATEGORY_CUTSCENES},
    {"Jump Nodes", CHANGE_SUBCATEGORY_JUMP_NODES},
    {"Special", CHANGE_SUBCATEGORY_SPECIAL},
    {"Backgrounds and Nebula", CHANGE_SUBCATEGORY_BACKGROUND_AND_NEBULA},
};
int Num_sexp_change_submenus = (int)(sizeof(Sexp_change_submenus) / sizeof(Sexp_change_submenus[0]));

// Spelled as missions name them, misspellings included.
const char *Sexp_hud_gauge_names[NUM_SEXP_HUD_GAUGES] = {
    "LEAD_INDICATOR", "ORIENTATION_TEE", "HOSTILE_TRIANGLE", "TARGET_TRIANGLE", "MISSION_TIME",
    "RETICLE_CIRCLE", "THROTTLE_GAUGE", "RADAR", "TARGET_MONITOR", "CENTER_RETICLE",
    "TARGET_MONITOR_EXTRA_DATA", "TARGET_SHIELD_ICON", "PLAYER_SHIELD_ICON", "ETS_GAUGE", "AUTO_TARGET",
    "AUTO_SPEED", "WEAPONS_GAUGE", "ESCORT_VIEW", "DIRECTIVES_VIEW", "THREAT_GAUGE",
    "AFTERBURNER_ENERGY", "WEAPONS_ENERGY", "WEAPON_LINKING_GAUGE", "TARGER_MINI_ICON", "OFFSCREEN_INDICATOR",
    "TALKING_HEAD", "DAMAGE_GAUGE", "MESSAGE_LINES", "MISSILE_WARNING_ARROW", "CMEASURE_GAUGE",
    "OBJECTIVES_NOTIFY_GAUGE", "WINGMEN_STATUS", "OFFSCREEN RANGE", "KILLS GAUGE", "ATTACKING TARGET COUNT",
    "TEXT FLASH", "MESSAGE BOX", "SUPPORT GUAGE", "LAG GUAGE",
};

// ---- pool ------------------------------------------------------------------

static bool sexp_is_locked(int node)
{
    // Both locked indices are -1 until they are built, and -1 is also the empty link. Without the
    // test for node >= 0 an empty link would count as a locked atom at that time.
    return node >= 0 && (node == Sexp_locked_true || node == Sexp_locked_false);
}

static bool sexp_valid_index(int node)
{
    return node >= 0 && node < Num_sexp_nodes;
}

// Every node below this index is in use, so the search for a free one starts
// here: reading a mission builds thousands of nodes, and a search from 0 for
// each made the read quadratic in their number.
static int Sexp_free_search_start = 0;

// Changes the pool to count records. The block may move, so no sexp_node pointer or reference
// survives this call; callers keep indices. Records gained by growth are zeroed, those kept are
// untouched.
static void sexp_pool_resize(int count)
{
    sexp_node *nodes = (sexp_node *)mem_realloc(Sexp_nodes, sizeof(sexp_node) * (size_t)count, 1);
    if (!nodes) {
        Error("Verify failure: %s\n", "Sexp_nodes != NULL");
    }
    if (count > Num_sexp_nodes) {
        memset(nodes + Num_sexp_nodes, 0, sizeof(sexp_node) * (size_t)(count - Num_sexp_nodes));
    }
    Sexp_nodes = nodes;
    Num_sexp_nodes = count;
    sexp_links_changed();
    // Matters only when the pool shrinks: the search start must not lie beyond the last record.
    if (Sexp_free_search_start > count) {
        Sexp_free_search_start = count;
    }
}

static void sexp_pool_release()
{
    sexp_eval_forget_pool();
    Sexp_nodes = (sexp_node *)mem_free(Sexp_nodes);
    Num_sexp_nodes = 0;
    sexp_links_changed();
    Sexp_free_search_start = 0;
}

// Returns the index of a free record, growing the pool when the search finds none. The record is
// not marked as used here, yet the search start already moves past it, so the caller has to fill
// it at once.
static int sexp_find_free_node()
{
    for (int i = Sexp_free_search_start; i < Num_sexp_nodes; i++) {
        if (Sexp_nodes[i].type == SEXP_NODE_FREE) {
            Sexp_free_search_start = i + 1;
            return i;
        }
    }
    // The old count is the index of the first record that growth adds. With 200 records in use,
    // slot is 200 and the next search starts at 201.
    int slot = Num_sexp_nodes;
    sexp_pool_resize(Num_sexp_nodes + SEXP_NODE_GROWTH);
    Sexp_free_search_start = slot + 1;
    return slot;
}

// Stores one node and returns its index; null text is stored as empty. For an operator atom that
// reads true or false the shared atom is returned instead, and the first and rest passed in are
// not stored, since changing them would alter each list that uses that atom.
int sexp_build_node(const char *text, int type, int subtype, int first, int rest)
{
    if (!text) {
        text = "";
    }
    if (type == SEXP_NODE_ATOM && subtype == SEXP_SUB_OPERATOR) {
        int row = sexp_operator_index(text);
        if (row >= 0 && Sexp_operators[row].value == OP_TRUE && Sexp_locked_true >= 0) {
            return Sexp_locked_true;
        }
        if (row >= 0 && Sexp_operators[row].value == OP_FALSE && Sexp_locked_false >= 0) {
            return Sexp_locked_false;
        }
    }
    int node = sexp_find_free_node();
    // Take the reference only after the search, which may reallocate the pool and leave an earlier
    // reference dangling.
    sexp_node &n = Sexp_nodes[node];
    engine_strlcpy(n.text, text, sizeof(n.text));
    n.type = type;
    n.subtype = subtype;
    n.first = first;
    n.rest = rest;
    n.value = SEXP_RESULT_UNKNOWN;
    n.flags = SEXP_FLAG_ARGUMENT_VALID;
    sexp_links_changed();
    return node;
}

// Frees every unmarked node; releases or shrinks the array behind the last
// marked one.
static void sexp_pool_clean_up()
{
    sexp_eval_forget_pool();
    if (Num_sexp_nodes == 0 || !Sexp_nodes) {
        return;
    }
    int last_marked = -1;
    for (int i = 0; i < Num_sexp_nodes; i++) {
        if (Sexp_nodes[i].type & SEXP_NODE_MARKED) {
            last_marked = i;
        } else {
            Sexp_nodes[i].type = SEXP_NODE_FREE;
        }
    }
    // Records were freed at any position, so the next search has to begin at 0 again.
    Sexp_free_search_start = 0;
    sexp_links_changed();
    if (last_marked < 0) {
        sexp_pool_release();
        return;
    }
    // Shrinks only when more than two growth steps lie unused behind the last marked node, which
    // avoids reallocating for small gains. The new size is a whole number of steps above the last
    // marked index: with a step of G and 2G + 5 records to keep, it is 3G.
    if (Num_sexp_nodes - last_marked - 1 > 2 * SEXP_NODE_GROWTH) {
        sexp_pool_resize(((last_marked + 1) / SEXP_NODE_GROWTH) * SEXP_NODE_GROWTH + SEXP_NODE_GROWTH);
    }
}

// Empties the list and leaves the head null. The next pointer is read before its cell goes, and
// the cells must come from new because they are released with delete.
void sexp_clear_true_arguments()
{
    while (Sexp_true_arguments) {
        sexp_argument_cell *next = Sexp_true_arguments->next;
        delete Sexp_true_arguments;
        Sexp_true_arguments = next;
    }
}

static void sexp_build_locked(int *slot, const char *text, int sticky)
{
    *slot = sexp_build_node(text, SEXP_NODE_ATOM, SEXP_SUB_OPERATOR, -1, -1);
    Sexp_nodes[*slot].type = SEXP_NODE_ATOM;
    // sexp_build_node has just stored SEXP_RESULT_UNKNOWN; the constant gets its fixed result
    // here.
    Sexp_nodes[*slot].value = sticky;
    sexp_links_changed();
}

// Can run again for each mission: nodes marked through sexp_mark_tree survive with their indices,
// unmarked ones are freed, and the locked atoms are built anew.
void sexp_init()
{
    static bool exit_registered = false;

    Sexp_current_argument = -1;
    sexp_clear_true_arguments();

    // The exit handler is registered once, however often this runs; otherwise the release would be
    // queued again at each reset.
    if (!exit_registered) {
        atexit(sexp_pool_release);
        exit_registered = true;
    }

    sexp_pool_clean_up();

    for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
        Sexp_variables[i].type = SEXP_VARIABLE_FREE;
    }

    // The clean-up freed the old atoms too, as marking skips them. Both indices must be -1 before
    // building, or sexp_build_node would return the stale index instead of making a new node.
    Sexp_locked_false = -1;
    Sexp_locked_true = -1;
    sexp_build_locked(&Sexp_locked_false, "false", SEXP_STICKY_FALSE);
    sexp_build_locked(&Sexp_locked_true, "true", SEXP_STICKY_TRUE);
}

// ---- operator table --------------------------------------------------------

int sexp_operator_index(const char *text)
{
    if (!text) {
        return -1;
    }
    for (int i = 0; i < Num_sexp_operators; i++) {
        if (!strcasecmp(text, Sexp_operators[i].text)) {
            return i;
        }
    }
    return -1;
}

int sexp_operator_row_of_value(int op_value)
{
    for (int i = 0; i < Num_sexp_operators; i++) {
        if (Sexp_operators[i].value == op_value) {
            return i;
        }
    }
    return -1;
}

// Row of an operator given as row index or value; -1 when no row holds it.
static int sexp_operator_row(int op)
{
    // One parameter serves two kinds of number: 0 to SEXP_MAX_ROW_INDEX is read as a row, anything
    // else is searched as an operator value. An operator value inside that range could not be
    // found through here.
    if (op >= 0 && op <= SEXP_MAX_ROW_INDEX) {
        return op < Num_sexp_operators ? op : -1;
    }
    return sexp_operator_row_of_value(op);
}

int sexp_operator_return_type(int op)
{
    int row = sexp_operator_row(op);
    return row < 0 ? SEXP_RETURN_UNKNOWN : Sexp_operators[row].return_type;
}

int sexp_operator_arg_type(int op, int position)
{
    if (op > SEXP_MAX_ROW_INDEX) {
        parse_developer_warning("Possible unnecessary search for operator index.  Trace out and see if this is necessary.\n");
    }
    int row = sexp_operator_row(op);
    if (row < 0 || position < 0) {
        return SEXP_ARG_UNKNOWN;
    }
    const sexp_operator &o = Sexp_operators[row];
    // max is exclusive: with a max of 4, positions 0 to 3 take an argument and 4 gives
    // SEXP_ARG_NONE.
    if (position >= o.max) {
        return SEXP_ARG_NONE;
    }
    if (position >= o.num_arg_types) {
        if (o.repeat_from < 0 || o.repeat_from >= o.num_arg_types) {
            return SEXP_ARG_UNKNOWN;
        }
        // Past the listed types, those from repeat_from onwards repeat as a group. With 5 listed
        // types and repeat_from 3 the group is 2, so position 5 maps to 3, 6 to 4 and 7 to 3
        // again.
        int group = o.num_arg_types - o.repeat_from;
        position = o.repeat_from + (position - o.repeat_from) % group;
    }
    return o.arg_types[position];
}

// Expects an operator value, not a row index. Gives -1 outside the change category and for a value
// that no row holds.
int sexp_operator_submenu(int op_value)
{
    if ((op_value & OP_CATEGORY_MASK) != OP_CATEGORY_CHANGE) {
        return -1;
    }
    int row = sexp_operator_row_of_value(op_value);
    return row < 0 ? -1 : Sexp_operators[row].submenu;
}

const char *sexp_operator_help_text(int op_value)
{
    for (int i = 0; i < Num_sexp_help_texts; i++) {
        if (Sexp_help_texts[i].value == op_value) {
            return Sexp_help_texts[i].text;
        }
    }
    return nullptr;
}

// ---- tree walks ------------------------------------------------------------

static void sexp_set_mark(int node, bool mark)
{
    // Iterates along rest so that long argument chains do not deepen the stack.
    for (; sexp_valid_index(node); node = Sexp_nodes[node].rest) {
        if (sexp_is_locked(node)) {
            continue;
        }
        sexp_node &n = Sexp_nodes[node];
        if (mark) {
            n.type |= SEXP_NODE_MARKED;
        } else {
            n.type &= ~SEXP_NODE_MARKED;
        }
        // Recursion follows first only, so stack depth grows with nesting, not with the length of
        // a list.
        if (n.first >= 0 && !sexp_is_locked(n.first)) {
            sexp_set_mark(n.first, mark);
        }
    }
}

// Marks node, the elements after it along rest and all that is nested in them, so that sexp_init
// keeps them. To mark a single list, pass a node whose rest is -1.
void sexp_mark_tree(int node)
{
    if (sexp_is_locked(node)) {
        return;
    }
    sexp_set_mark(node, true);
    sexp_links_changed();
}

void sexp_unmark_tree(int node)
{
    if (sexp_is_locked(node)) {
        return;
    }
    sexp_set_mark(node, false);
    sexp_links_changed();
}

// Covers the same nodes as marking does: later elements by the loop, nested ones by recursion.
void sexp_reset_tree_values(int node)
{
    for (; sexp_valid_index(node); node = Sexp_nodes[node].rest) {
        Sexp_nodes[node].value = SEXP_RESULT_UNKNOWN;
        if (!sexp_is_locked(node)) {
            sexp_reset_tree_values(Sexp_nodes[node].first);
        }
    }
}

// Frees node and what hangs below its first, but keeps its later siblings by joining them to
// whatever pointed at node. Example: list 5 has first 6, and 6 has rest 7. Freeing 6 sets the
// first of 5 to 7, freeing 7 sets it to -1, then links to 5 are moved to its rest; the result is
// 3. Invalid and locked indices give 0.
int sexp_free_node(int node)
{
    if (!sexp_valid_index(node) || sexp_is_locked(node)) {
        return 0;
    }
    int count = 1;
    Sexp_nodes[node].type = SEXP_NODE_FREE;
    sexp_links_changed();
    // Keeps the rule that no free node lies below the search start; otherwise this slot would be
    // passed over.
    if (node < Sexp_free_search_start) {
        Sexp_free_search_start = node;
    }
    // Each freed element unlinks itself, so the chain is re-read from first.
    int element = Sexp_nodes[node].first;
    while (sexp_valid_index(element) && element != node) {
        if (sexp_is_locked(element)) {
            element = Sexp_nodes[element].rest;
            continue;
        }
        int next = Sexp_nodes[element].rest;
        count += sexp_free_node(element);
        element = next;
    }
    const int rest = Sexp_nodes[node].rest;
    // Nodes hold no link to their parent, so the whole pool is searched for links to this one.
    // Each freed node costs one such pass.
    for (int i = 0; i < Num_sexp_nodes; i++) {
        if (sexp_is_locked(i)) {
            continue;
        }
        if (Sexp_nodes[i].first == node) {
            Sexp_nodes[i].first = rest;
        }
        if (Sexp_nodes[i].rest == node) {
            Sexp_nodes[i].rest = rest;
        }
    }
    return count;
}

// Unlike sexp_free_node, this also frees the siblings after node. They go first, each one
// shortening the rest of node, so when node itself goes last its parent is left with the end of
// the chain instead of a freed sibling.
int sexp_free_tree(int node)
{
    if (!sexp_valid_index(node) || sexp_is_locked(node)) {
        return 0;
    }
    int count = 0;
    int element = Sexp_nodes[node].rest;
    while (sexp_valid_index(element) && element != node) {
        int next = Sexp_nodes[element].rest;
        count += sexp_free_node(element);
        element = next;
    }
    count += sexp_free_node(node);
    return count;
}
