// Context help overlays: the "help.tbl" reader, the on/off state, the
// drawing, the F1 handler and the console commands that nudge elements while
// a layout is tuned.

#include "popup/contexthelp.h"
#include "popup/contexthelp_internal.h"

#include "bmpman/bmpman.h"
#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "graphics/font.h"
#include "localization/localize.h"
#include "menuui/mainhallmenu.h"
#include "parse/parselo.h"

#include <cstdlib>
#include <cstring>

// Keeps the help overlays in memory and draws the ones that are switched on. help_overlay_init
// creates the tint, loads the bracket images and has the table parsed, so it must run before
// anything is drawn. Parsing fills Help_overlay_defs section by section; launch_context_help turns
// the current game state into a toggle of one bit in Help_overlay_mask, and
// help_overlay_maybe_blit draws an overlay while its bit is set. Coordinates exist once per
// resolution, but label strings and vertex counts sit in record 0 alone, so code that needs them
// reads index 0 whatever the resolution. The console commands edit the same coordinates in memory.
help_overlay_def Help_overlay_defs[MAX_HELP_OVERLAYS];

// The position in this list is the overlay id, so the order must match the HELP_ constants:
// "$main2" is entry 10 because HELP_MAIN2 is 10.
const char *const Help_overlay_section_names[MAX_HELP_OVERLAYS] = {
    "$ship",        "$weapon", "$briefing", "$main",     "$barracks",  "$control", "$debrief", "$multicreate",
    "$multistart", "$multijoin", "$main2", "$hotkey", "$campaign", "$simulator", "$tech",    "$command"};

uint Help_overlay_mask = 0;
// Switching an overlay off leaves this as it is, so the nudge commands keep working on the overlay
// that was shown last.
int Help_overlay_last_on = -1;
tint Help_overlay_tint;
int Help_bracket_left_bm = -1;
int Help_bracket_right_bm = -1;

namespace {

// What the nudge commands remember from their last run (shared by all).
int Help_nudge_item = 0;
// Used by the polyline commands alone; text and bracket commands leave it unchanged.
int Help_nudge_vertex = 0;
int Help_nudge_amount = 0;

// Guards both the array index and the shift count: a negative id must not reach the 1u <<
// overlay_id expressions.
bool valid_id(int overlay_id)
{
    return overlay_id >= 0 && overlay_id < MAX_HELP_OVERLAYS;
}

// Picks the coordinate record: 1 for GR_1024, and 0 for whatever else the screen reports.
int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// Walks all slots rather than the first textcount ones, so strings left behind by an abandoned
// parse are found too. Setting the pointer to null keeps a later pass, such as the one at exit,
// from freeing a string twice.
void free_overlay_texts(help_overlay_def &def)
{
    for (auto &res : def.textlist) {
        for (help_label &label : res) {
            if (label.string) {
                mem_free(label.string);
                label.string = nullptr;
            }
        }
    }
}

// The loops here look at the text directly, so they need this test to stop at the end of the file
// when a section has no closing line.
bool at_end_of_text()
{
    return *parse_ptr == 0 || *parse_ptr == PARSE_EOF_CHAR;
}

// Moves past the element that starts here: the rest of its line and every
// following line that opens no other element or section.
void skip_element()
{
    advance_to_eoln(nullptr);
    ignore_white_space();
    // The check comes after the white space is skipped, so '+' and '$' count only as the first
    // character of a line; one inside a label does not end the skipping.
    while (!at_end_of_text() && *parse_ptr != '+' && *parse_ptr != '$') {
        advance_to_eoln(nullptr);
        ignore_white_space();
    }
}

void read_pair(int *x, int *y)
{
    stuff_int(x);
    stuff_int(y);
}

// Reads a vertex count, then all pairs for 640x480, then all pairs for 1024x768. A count of 3 is
// therefore followed by 12 numbers: 3 pairs for each of the 2 resolutions.
void parse_pline(help_overlay_def &def)
{
    int count = 0;
    stuff_int(&count);
    // A polyline that does not fit is dropped whole instead of being cut short. Its numbers still
    // have to be passed over, or the section loop would meet them as if they were elements.
    if (def.plinecount >= HELP_MAX_ITEM || count < 0 || count > HELP_MAX_PLINE_VERTICES) {
        skip_element();
        return;
    }
    const int n = def.plinecount;
    for (int res = 0; res < HELP_NUM_RES; res++) {
        help_polyline &line = def.plinelist[res][n];
        for (int v = 0; v < count; v++) {
            int x = 0, y = 0;
            read_pair(&x, &y);
            line.vtx[v].x = (float)x;
            line.vtx[v].y = (float)y;
            line.vtx[v].z = 0.0f;
            // The pointers lead into this same record, so a help_polyline must stay where it is: a
            // plain copy would still point at the vertices of the original.
            line.pvtx[v] = &line.vtx[v];
        }
    }
    // Stored once for both resolutions; drawing and nudging read the count from record 0.
    def.plinelist[0][n].vtx_count = count;
    def.plinecount++;
}

// Expects x and y for 640x480, x and y for 1024x768, and then the label on the same line.
void parse_text(help_overlay_def &def)
{
    if (def.textcount >= HELP_MAX_ITEM) {
        skip_element();
        return;
    }
    const int n = def.textcount;
    read_pair(&def.textlist[0][n].x_coord, &def.textlist[0][n].y_coord);
    read_pair(&def.textlist[1][n].x_coord, &def.textlist[1][n].y_coord);

    // The label is the rest of this line only, trailing blanks cut.
    ignore_blanks();
    char raw[HELP_MAX_STRING_LENGTH + 1];
    int len = 0;
    // Characters beyond HELP_MAX_STRING_LENGTH are read but not stored. The pointer still reaches
    // the end of the line, so the tail of a long label is not taken for another element.
    while (!at_end_of_text() && *parse_ptr != '\n') {
        if (len < HELP_MAX_STRING_LENGTH) {
            raw[len++] = *parse_ptr;
        }
        parse_ptr++;
    }
    while (len > 0 && (raw[len - 1] == ' ' || raw[len - 1] == '\t')) {
        len--;
    }
    raw[len] = 0;
    char text[HELP_MAX_STRING_LENGTH + 1];
    lcl_ext_localize(raw, text, HELP_MAX_STRING_LENGTH, nullptr);

    mem_free(def.textlist[0][n].string);
    def.textlist[0][n].string = mem_strdup(text);
    def.textcount++;
}

// Works on either bracket kind: list is the two-resolution table and count its counter, so the
// caller must pass a matching pair. Four numbers are read, the 640x480 position first.
void parse_bracket(help_bracket (*list)[HELP_MAX_ITEM], int *count)
{
    if (*count >= HELP_MAX_ITEM) {
        skip_element();
        return;
    }
    read_pair(&list[0][*count].x_coord, &list[0][*count].y_coord);
    read_pair(&list[1][*count].x_coord, &list[1][*count].y_coord);
    (*count)++;
}

void parse_section(int overlay_id)
{
    help_overlay_def &def = Help_overlay_defs[overlay_id];
    def.plinecount = def.textcount = def.rbracketcount = def.lbracketcount = 0;

    // Each search starts from the top of the text, so the sections may stand in the file in an
    // order other than that of the ids.
    reset_parse();
    if (!skip_to_start_of_string(Help_overlay_section_names[overlay_id])) {
        return;
    }
    // Leaves the heading line; otherwise the loop below would see its '$' or the rest of the name
    // first.
    advance_to_eoln(nullptr);

    for (;;) {
        ignore_white_space();
        if (at_end_of_text() || *parse_ptr == '$') {
            // "$end", or a section that forgot its own.
            return;
        }
        if (optional_string("+pline")) {
            parse_pline(def);
        } else if (optional_string("+text")) {
            parse_text(def);
        } else if (optional_string("+right_bracket")) {
            parse_bracket(def.rbracketlist, &def.rbracketcount);
        } else if (optional_string("+left_bracket")) {
            parse_bracket(def.lbracketlist, &def.lbracketcount);
        } else {
            // Unknown elements are passed over, and at least one line is consumed each time, so
            // the loop moves on.
            skip_element();
        }
    }
}

void draw_bracket(int bitmap, const help_bracket &b)
{
    // A negative handle, which is also the value before help_overlay_init, means there is no
    // image; the overlay is then drawn without its brackets.
    if (bitmap < 0 || !gr_screen.gf_set_bitmap) {
        return;
    }
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(b.x_coord, b.y_coord, true);
}

// help_overlay_active returns the bit itself, 1024 for overlay 10, so it is tested for zero and
// never compared with 1.
void toggle(int overlay_id)
{
    help_overlay_set_state(overlay_id, help_overlay_active(overlay_id) ? 0 : 1);
}

// The overlay the nudge commands act on, or null with a console line.
help_overlay_def *nudge_target()
{
    if (!valid_id(Help_overlay_last_on)) {
        console_printf("No help overlay is on");
        return nullptr;
    }
    return &Help_overlay_defs[Help_overlay_last_on];
}

// Prints the reason when it refuses, so callers just return. With a count of 0 each item is
// refused.
bool item_in_range(int item, int count, const char *kind)
{
    if (item < 0 || item >= count) {
        console_printf("No %s %d on overlay %d", kind, item, Help_overlay_last_on);
        return false;
    }
    return true;
}

// Takes the item number and then the distance. The change applies to the current resolution only
// and lives in memory: help_reload brings back the positions from the table.
void nudge_text(bool along_x)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_item = console_arg_int;
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_amount = console_arg_int;
        // The arguments are stored before they are checked, so a refused item number is also what
        // a later status request will use.
        help_overlay_def *def = nudge_target();
        if (!def || !item_in_range(Help_nudge_item, def->textcount, "text")) {
            return;
        }
        help_label &label = def->textlist[res_index()][Help_nudge_item];
        (along_x ? label.x_coord : label.y_coord) += Help_nudge_amount;
    }
    if (console_status) {
        // Looks the item up again instead of reusing the result from above, because status can be
        // asked for on its own, after another overlay was switched on or the table was reloaded.
        help_overlay_def *def = nudge_target();
        if (!def || !item_in_range(Help_nudge_item, def->textcount, "text")) {
            return;
        }
        const help_label &label = def->textlist[res_index()][Help_nudge_item];
        console_printf("text %d is now located at (%d, %d)", Help_nudge_item, label.x_coord, label.y_coord);
    }
}

void nudge_pline(bool along_x)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_item = console_arg_int;
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_vertex = console_arg_int;
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_amount = console_arg_int;
        help_overlay_def *def = nudge_target();
        if (!def || !item_in_range(Help_nudge_item, def->plinecount, "pline")) {
            return;
        }
        // The vertex limit comes from record 0 even when record 1 is edited below. The polyline
        // number has to be checked first, since it is the index used here.
        if (!item_in_range(Help_nudge_vertex, def->plinelist[0][Help_nudge_item].vtx_count, "vertex")) {
            return;
        }
        vec3d &v = def->plinelist[res_index()][Help_nudge_item].vtx[Help_nudge_vertex];
        (along_x ? v.x : v.y) += (float)Help_nudge_amount;
    }
    if (console_help) {
        console_printf("Usage: help_nudgepline [pline_number] [vertex_number] [distance]\n");
    }
    if (console_status) {
        help_overlay_def *def = nudge_target();
        if (!def || !item_in_range(Help_nudge_item, def->plinecount, "pline")) {
            return;
        }
        console_printf("pline %d on overlay %d vertices are now ", Help_nudge_item, Help_overlay_last_on);
        const help_polyline &line = def->plinelist[res_index()][Help_nudge_item];
        // Lists all vertices of the polyline, not just the one moved, so the whole shape can be
        // copied back into the table.
        for (int i = 0; i < def->plinelist[0][Help_nudge_item].vtx_count; i++) {
            console_printf("(%3.0f %3.0f) ", line.vtx[i].x, line.vtx[i].y);
        }
    }
}

// One body serves four commands: right chooses the list together with its counter, along_x the
// coordinate.
void nudge_bracket(bool right, bool along_x, const char *usage)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_item = console_arg_int;
        console_get_arg(CONSOLE_ARG_INT);
        Help_nudge_amount = console_arg_int;
        help_overlay_def *def = nudge_target();
        // Without a target the count is a mere placeholder; the !def test comes first, so
        // item_in_range is not called and no second message appears.
        const int count = def ? (right ? def->rbracketcount : def->lbracketcount) : 0;
        if (!def || !item_in_range(Help_nudge_item, count, right ? "rbracket" : "lbracket")) {
            return;
        }
        help_bracket &b = (right ? def->rbracketlist : def->lbracketlist)[res_index()][Help_nudge_item];
        (along_x ? b.x_coord : b.y_coord) += Help_nudge_amount;
    }
    if (console_help) {
        console_printf("%s", usage);
    }
    if (console_status) {
        help_overlay_def *def = nudge_target();
        const int count = def ? (right ? def->rbracketcount : def->lbracketcount) : 0;
        if (!def || !item_in_range(Help_nudge_item, count, right ? "rbracket" : "lbracket")) {
            return;
        }
        const help_bracket &b = (right ? def->rbracketlist : def->lbracketlist)[res_index()][Help_nudge_item];
        if (right) {
            console_printf("rbracket %d is now located at (%d, %d)", Help_nudge_item, b.x_coord, b.y_coord);
        } else {
            console_printf("lbracket %d on overlay %d is now located at (%d, %d)", Help_nudge_item,
                           Help_overlay_last_on, b.x_coord, b.y_coord);
        }
    }
}

}  // namespace

void help_overlay_init()
{
    gr_create_tint(&Help_overlay_tint, HELP_TINT_R, HELP_TINT_G, HELP_TINT_B, HELP_TINT_ALPHA);
    Help_overlay_mask = 0;
    Help_bracket_right_bm = bm_load("right_bracket");
    Help_bracket_left_bm = bm_load("left_bracket");
    // Guards against registering the exit handler again if the init function is called more than
    // once.
    static bool exit_registered = false;
    if (!exit_registered) {
        atexit(help_overlay_free_texts);
        exit_registered = true;
    }
    help_overlay_parse_table();
}

void help_overlay_parse_table()
{
    // Old strings go first, because parsing starts each overlay again at slot 0 and would
    // otherwise overwrite pointers that still own memory.
    for (help_overlay_def &def : Help_overlay_defs) {
        free_overlay_texts(def);
        def.plinecount = def.textcount = def.rbracketcount = def.lbracketcount = 0;
    }

    lcl_externalization_open();
    try {
        read_file_text("help.tbl", CF_TYPE_TABLES);
        for (int id = 0; id < MAX_HELP_OVERLAYS; id++) {
            parse_section(id);
        }
    } catch (const parse_abort_exception &abort) {
        Warning(PARSE_ABORT_MESSAGE, "help.tbl", abort.code);
        // One abort empties all overlays, including those already read, so a half-read table is
        // not shown. Label strings read so far stay in their slots and are freed by the next parse
        // or at exit.
        for (help_overlay_def &def : Help_overlay_defs) {
            def.plinecount = def.textcount = def.rbracketcount = def.lbracketcount = 0;
        }
    }
    // Placed after the handler so that it runs both after a full read and after an abort, pairing
    // with the open above.
    lcl_externalization_close();
}

int help_overlay_active(int overlay_id)
{
    if (!valid_id(overlay_id)) {
        return 0;
    }
    // Gives the bit and not 1: for overlay 3 the result is 8.
    return (int)(Help_overlay_mask & (1u << overlay_id));
}

// Bits are independent, so switching one overlay on does not switch another off.
void help_overlay_set_state(int overlay_id, int state)
{
    if (!valid_id(overlay_id)) {
        return;
    }
    if (state > 0) {
        Help_overlay_mask |= 1u << overlay_id;
        Help_overlay_last_on = overlay_id;
    } else {
        Help_overlay_mask &= ~(1u << overlay_id);
    }
}

void help_overlay_load(int overlay_id)
{
    (void)overlay_id;
}

void help_overlay_unload(int overlay_id)
{
    (void)overlay_id;
}

void help_overlay_maybe_blit(int overlay_id)
{
    if (!help_overlay_active(overlay_id)) {
        return;
    }
    const help_overlay_def &def = Help_overlay_defs[overlay_id];
    const int r = res_index();

    // The tint has to be laid down first; drawn later it would dim the labels, brackets and lines
    // as well.
    gr_set_tint(&Help_overlay_tint);
    gr_draw_tint_rect(gr_screen.clip_left, gr_screen.clip_top, gr_screen.clip_width, gr_screen.clip_height, false);

    for (int i = 0; i < def.textcount; i++) {
        // The string comes from record 0 and the position from the record of the current
        // resolution. The null check matters after help_overlay_free_texts, which clears the
        // strings but leaves the counts.
        const char *text = def.textlist[0][i].string ? def.textlist[0][i].string : "";
        const help_label &label = def.textlist[r][i];
        gr_set_color(0, 0, 0);
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, text);
        // The black box is a little larger than the text: a label of 60 by 10 at (100, 50) gets a
        // box of 64 by 14 at (98, 47), which leaves 2 pixels on each side, 3 above and 1 below.
        gr_draw_rect(label.x_coord - 2, label.y_coord - 3, w + 4, h + 4, true);
        gr_set_color(255, 255, 255);
        if (gr_screen.gf_string) {
            gr_screen.gf_string(label.x_coord, label.y_coord, text, true);
        }
    }

    for (int i = 0; i < def.rbracketcount; i++) {
        draw_bracket(Help_bracket_right_bm, def.rbracketlist[r][i]);
    }
    for (int i = 0; i < def.lbracketcount; i++) {
        draw_bracket(Help_bracket_left_bm, def.lbracketlist[r][i]);
    }

    gr_set_color(255, 255, 0);
    for (int i = 0; i < def.plinecount; i++) {
        const help_polyline &line = def.plinelist[r][i];
        // The length must come from record 0, as the parser never sets vtx_count in record 1.
        gr_draw_thick_polyline(line.pvtx, def.plinelist[0][i].vtx_count, 2.0f, true);
    }
}

// Asking again in the same state switches the overlay off, since most cases go through toggle.
// States without a case do nothing.
void launch_context_help()
{
    const int state = gameseq_get_state();
    switch (state) {
    case GS_STATE_MAIN_MENU:
        toggle(main_hall_is_not_first() ? HELP_MAIN2 : HELP_MAIN);
        break;
    case GS_STATE_GAME_PLAY:
    case GS_STATE_GAME_PAUSED:
    case GS_STATE_TRAINING_PAUSED:
        // During play and in its paused states no overlay is toggled; the request is handed on as
        // an event for the game sequence to deal with.
        gameseq_post_event(GS_EVENT_GAMEPLAY_HELP);
        break;
    case GS_STATE_SHIP_SELECT:
        toggle(HELP_SHIP);
        break;
    case GS_STATE_WEAPON_SELECT:
        toggle(HELP_WEAPON);
        break;
    case GS_STATE_BRIEFING:
        toggle(HELP_BRIEFING);
        break;
    case GS_STATE_BARRACKS_MENU:
        toggle(HELP_BARRACKS);
        break;
    case GS_STATE_CONTROL_CONFIG:
        toggle(HELP_CONTROL);
        break;
    case GS_STATE_DEBRIEF:
        toggle(HELP_DEBRIEF);
        break;
    case GS_STATE_MULTI_HOST_SETUP:
        toggle(HELP_MULTICREATE);
        break;
    case GS_STATE_MULTI_START_GAME:
        toggle(HELP_MULTISTART);
        break;
    case GS_STATE_MULTI_JOIN_GAME:
        toggle(HELP_MULTIJOIN);
        break;
    case GS_STATE_HOTKEY_SCREEN:
        toggle(HELP_HOTKEY);
        break;
    case GS_STATE_CAMPAIGN_ROOM:
        toggle(HELP_CAMPAIGN);
        break;
    case GS_STATE_SIMULATOR_ROOM:
        toggle(HELP_SIMULATOR);
        break;
    case GS_STATE_TECH_MENU:
        toggle(HELP_TECH);
        break;
    case GS_STATE_CMD_BRIEF:
        toggle(HELP_COMMAND);
        break;
    default:
        break;
    }
}

// Registered with atexit by help_overlay_init. Freed slots become null, so calling it earlier as
// well does not lead to a second free.
void help_overlay_free_texts()
{
    for (help_overlay_def &def : Help_overlay_defs) {
        free_overlay_texts(def);
    }
}

// Leaves the mask and Help_overlay_last_on alone, so an overlay that is on stays on and shows the
// new data the next time it is drawn. Nudged positions are lost.
CONSOLE_COMMAND(help_reload, "Reloads help overlay data from help.tbl")
{
    if (console_process) {
        help_overlay_parse_table();
    }
    if (console_status) {
        console_printf("Yes, my master.");
    }
}

// The flag picks the axis in this and the following commands: true moves along x, false along y.
CONSOLE_COMMAND(help_nudgetext_x, "Use to visually position overlay text.")
{
    nudge_text(true);
}

CONSOLE_COMMAND(help_nudgetext_y, "Use to visually position overlay text.")
{
    nudge_text(false);
}

// Needs three numbers, polyline, vertex and distance, where the text and bracket commands take
// two.
CONSOLE_COMMAND(help_nudgepline_x, "Use to visually position overlay polylines.")
{
    nudge_pline(true);
}

CONSOLE_COMMAND(help_nudgepline_y, "Use to visually position overlay polylines.")
{
    nudge_pline(false);
}

// The first flag selects the right bracket list; the left bracket commands below pass false.
CONSOLE_COMMAND(help_nudgerbracket_x, "Use to visually position overlay right bracket.")
{
    nudge_bracket(true, true, "Usage: help_nudgerbracket_x [num] [amount]\n");
}

CONSOLE_COMMAND(help_nudgerbracket_y, "Use to visually position overlay right bracket.")
{
    nudge_bracket(true, false, "Usage: help_nudgerbracket_y [num] [amount]\n");
}

CONSOLE_COMMAND(help_nudgelbracket_x, "Use to visually position overlay left bracket.")
{
    nudge_bracket(false, true, "Usage: help_nudgelbracket_x [num] [amount]\n");
}

CONSOLE_COMMAND(help_nudgelbracket_y, "Use to visually position overlay left bracket.")
{
    nudge_bracket(false, false, "Usage: help_nudgelbracket_y [num] [amount]\n");
}
