// Mission-language operators: camera, subtitle, fade-out and time-compression
// operators for cutscenes staged inside a mission. They move the "Free"
// camera, add subtitles and change the fade and the game clock; nothing here
// touches the simulation.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "camera/camera.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "math/vecmat.h"
#include "object/object.h"

#include <utility>

// Turns cutscene operators into changes of camera, subtitle, fade and clock state. Each handler
// receives the first node of an argument chain, walks it with next_arg and reports 1 even when it
// changed nothing. The camera handlers go through camera_take_view before they touch free_camera,
// because that call proves the pointer is set and makes it the current view. Optional arguments
// are found by position, so one can be given only if those before it are given too. The two tables
// at the end link operator codes to handlers and help texts, and the register function hands both
// over.
static const float DEGREES_TO_RADIANS = 0.017453292f;

// An absent argument is -1, and -1 gives -1 again. Handlers can therefore step past several
// missing optional arguments without testing each step and without indexing Sexp_nodes with a
// negative number.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Milliseconds of an argument as seconds.
static float arg_seconds(int node)
{
    // The division is done in float, so fractions of a second survive: 1500 becomes 1.5, where an
    // integer division would give 1.
    return (float)sexp_eval_num(node) / 1000.0f;
}

// The view switches to the mission's camera. Without a level (no "Free"
// camera) nothing changes, so the view is never left on no camera.
static bool camera_take_view(bool hide_hud)
{
    // Callers must stop when this returns false, since they dereference free_camera right
    // afterwards.
    if (!free_camera) {
        return false;
    }
    // The flag is added with OR, so other viewer mode bits stay set.
    Viewer_mode |= VM_FREECAMERA;
    current_camera = free_camera;
    // With hide_hud false the HUD is left alone rather than shown, so a HUD hidden by an earlier
    // camera operator stays hidden.
    if (hide_hud) {
        hud_set_visible(0);
    }
    return true;
}

// The optional turn and acceleration times starting at node: the second is
// read only when the first is there.
static void read_turn_times(int node, float *time, float *accel_time)
{
    *time = 0.0f;
    *accel_time = 0.0f;
    // Both outputs are already zero here, so a caller can use them even when node is -1. With one
    // optional argument of 2000 the result is a time of 2.0 and an acceleration time of 0.0.
    if (node >= 0) {
        *time = arg_seconds(node);
        const int accel_node = next_arg(node);
        if (accel_node >= 0) {
            *accel_time = arg_seconds(accel_node);
        }
    }
}

// Three number arguments from node on; returns the node after them.
static int read_three(int node, float *a, float *b, float *c)
{
    *a = (float)sexp_eval_num(node);
    // The chain must be advanced between the reads, because each value lives in its own node.
    node = next_arg(node);
    *b = (float)sexp_eval_num(node);
    node = next_arg(node);
    *c = (float)sexp_eval_num(node);
    // This is the first optional argument, or -1 when the formula ends after the three numbers;
    // read_turn_times accepts either.
    return next_arg(node);
}

// The camera always jumps: the time arguments are not read.
static int sexp_op_set_camera_position(int node, int, int)
{
    if (!camera_take_view(true)) {
        return 1;
    }
    vec3d pos;
    read_three(node, &pos.x, &pos.y, &pos.z);
    // Both times are passed as zero, whatever the formula holds in places 4 and 5.
    free_camera->set_position(&pos, 0.0f, 0.0f);
    return 1;
}

// Reads the angles in the order pitch, bank, heading and converts them in place, so read_three
// must fill all three before the multiplications. The angles are not reduced to one turn: 450
// degrees is passed on as about 7.85 radians.
static int sexp_op_set_camera_rotation(int node, int, int)
{
    if (!camera_take_view(true)) {
        return 1;
    }
    angles a;
    const int times = read_three(node, &a.p, &a.b, &a.h);
    a.p *= DEGREES_TO_RADIANS;
    a.b *= DEGREES_TO_RADIANS;
    a.h *= DEGREES_TO_RADIANS;
    float time, accel_time;
    read_turn_times(times, &time, &accel_time);
    free_camera->set_rotation_from_angles(&a, time, accel_time);
    return 1;
}

// Turns the camera towards a point in the world by building an orientation from the camera's
// present position to that point. The position is read when the operator runs, so a later move of
// the camera does not correct the direction.
static int sexp_op_set_camera_facing(int node, int, int)
{
    if (!camera_take_view(true)) {
        return 1;
    }
    vec3d point;
    const int times = read_three(node, &point.x, &point.y, &point.z);
    float time, accel_time;
    read_turn_times(times, &time, &accel_time);
    vec3d dir;
    vec3d_sub(&dir, &point, &free_camera->pos);
    // A zero vector has no direction to build a matrix from. The view has already switched and the
    // HUD is already hidden at this point; only the turn is left out.
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) {
        Warning("Camera tried to point to self");
        return 1;
    }
    matrix orient;
    // Only the forward direction is given. With no up or right vector, the roll is left to
    // matrix_from_vectors.
    matrix_from_vectors(&orient, &dir, nullptr, nullptr);
    free_camera->set_rotation(&orient, time, accel_time);
    return 1;
}

// Faces a ship, a wing's leader, a waypoint or a team's first ship; the HUD
// stays as it is.
static int sexp_op_set_camera_facing_object(int node, int, int)
{
    // The times start at the second argument because the first is the name; both are optional here
    // as well.
    float time, accel_time;
    read_turn_times(next_arg(node), &time, &accel_time);
    const char *name = sexp_node_text(node);
    sexp_object_ref ref;
    sexp_resolve_object_ref(&ref, name);
    switch (ref.kind) {
    case SEXP_REF_SHIP:
    case SEXP_REF_WING:
    case SEXP_REF_WAYPOINT:
    case SEXP_REF_TEAM: {
        // A waypoint reference uses its own object when it has one. The other kinds, and a
        // waypoint reference without one, use ref.object, which may be null and is tested before
        // use.
        const object *target = ref.kind == SEXP_REF_WAYPOINT && ref.waypoint ? ref.waypoint : ref.object;
        // The target is tested first, so a name that leads to no object does not switch the view.
        // Passing false keeps the HUD unchanged.
        if (target && camera_take_view(false)) {
            free_camera->face_point(&target->pos, time, accel_time);
        }
        break;
    }
    case SEXP_REF_GONE:
        Warning("Camera tried to face destroyed/departed object %s", name ? name : "");
        break;
    default:
        break;
    }
    return 1;
}

// A centre flag is set only by the operator "true" itself; it is not
// evaluated, so any other formula counts as false.
static bool arg_is_true_operator(int node)
{
    if (node < 0) {
        return false;
    }
    // An argument in brackets is a node whose first leads to the inner list. The value stored
    // there is compared, so nothing is run by this check.
    const int first = Sexp_nodes[node].first;
    if (first >= 0) {
        return Sexp_nodes[first].value == SEXP_STICKY_TRUE;
    }
    // An argument without an inner list counts as true only if it is the shared locked true node
    // itself, compared by index and not by content.
    return node == Sexp_locked_true;
}

// Limits a colour argument from above, so 300 becomes 255.
static int colour_component(int node)
{
    const int value = sexp_eval_num(node);
    return value > 255 ? 255 : value;
}

// Builds one subtitle from four leading arguments and up to eight optional ones, then appends it
// to the shared list. Each default is set before the optional part, so a formula that stops early
// still gives a complete subtitle. Once n is -1 all later tests fail too, which is why the blocks
// can simply follow one another.
static int sexp_op_show_subtitle(int node, int, int)
{
    const int x = sexp_eval_num(node);
    int n = next_arg(node);
    const int y = sexp_eval_num(n);
    n = next_arg(n);
    const char *text = sexp_node_text(n);
    n = next_arg(n);
    const float display_time = arg_seconds(n);

    const char *image = nullptr;
    float fade_time = 0.0f;
    bool center_x = false;
    bool center_y = false;
    int width = 200;
    int red = 255;
    int green = 255;
    int blue = 255;
    // The optional arguments in order; reading stops at the first missing one.
    n = next_arg(n);
    if (n >= 0) {
        image = sexp_node_text(n);
        n = next_arg(n);
    }
    if (n >= 0) {
        fade_time = arg_seconds(n);
        n = next_arg(n);
    }
    if (n >= 0) {
        center_x = arg_is_true_operator(n);
        n = next_arg(n);
    }
    if (n >= 0) {
        center_y = arg_is_true_operator(n);
        n = next_arg(n);
    }
    if (n >= 0) {
        width = sexp_eval_num(n);
        n = next_arg(n);
    }
    // The colour parts are nested because each needs the one before it. A part left out stays 255,
    // so giving only a red of 0 yields 0, 255, 255 and not black.
    if (n >= 0) {
        red = colour_component(n);
        n = next_arg(n);
        if (n >= 0) {
            green = colour_component(n);
            n = next_arg(n);
            if (n >= 0) {
                blue = colour_component(n);
            }
        }
    }
    color clr;
    gr_init_alphacolor(&clr, red, green, blue, 255, 1);
    subtitle sub(x, y, text, display_time, image, fade_time, &clr, center_x, center_y, width);
    // The local subtitle is moved into the list and must not be used after this line.
    subtitles.push_back(std::move(sub));
    return 1;
}

static int sexp_op_fade_out(int node, int, int)
{
    // Without arguments the screen turns black at once: full alpha is set directly and no fade is
    // left running.
    if (node < 0) {
        gr_create_tint(&Fade_tint, 0.0f, 0.0f, 0.0f, 255.0f);
        Fade_type = FI_NONE;
        return 1;
    }
    const float seconds = arg_seconds(node);
    const int colour_node = next_arg(node);
    float r = 0.0f, g = 0.0f, b = 0.0f;
    // A missing colour argument counts as 0, and any number other than 1 or 2 also gives black.
    switch (colour_node >= 0 ? sexp_eval_num(colour_node) : 0) {
    case 1:
        r = g = b = 255.0f;
        break;
    case 2:
        r = 255.0f;
        break;
    default:
        break;
    }
    // The new colour takes over the current alpha, so a timed fade carries on from the present
    // darkness instead of jumping.
    gr_create_tint(&Fade_tint, r, g, b, Fade_tint.alpha);
    if (seconds > 0.0f) {
        Fade_type = FI_FADEOUT;
        Fade_time = seconds;
    } else {
        // Zero or negative milliseconds end up here: the fade type is cleared and the tint goes
        // straight to full alpha. With the arguments 0 and 2 the result is 255, 0, 0 at alpha 255.
        Fade_type = FI_NONE;
        gr_create_tint(&Fade_tint, Fade_tint.red, Fade_tint.green, Fade_tint.blue, 255.0f);
    }
    return 1;
}

// Locks the compression until "reset-time-compression"; an optional start
// factor is set at once before the ramp begins.
static int sexp_op_set_time_compression(int node, int, int)
{
    // Percent to factor: 25 becomes 0.25 and 100 becomes 1.0.
    const float factor = (float)sexp_eval_num(node) / 100.0f;
    const int ramp_node = next_arg(node);
    float ramp = 0.0f;
    if (ramp_node >= 0) {
        ramp = arg_seconds(ramp_node);
        const int start_node = next_arg(ramp_node);
        if (start_node >= 0) {
            // This has to come before the call for the target factor, or the start factor would
            // replace it. With the arguments 25, 2000 and 100 the calls are 1.0 with no ramp, then
            // 0.25 over 2.0 seconds.
            game_set_time_compression((float)sexp_eval_num(start_node) / 100.0f, 0.0f);
        }
    }
    game_set_time_compression(factor, ramp);
    game_set_time_compression_lock(1);
    return 1;
}

// Pairs each operator code with its handler. The register function takes the row count from the
// array size, so a new row needs no count changed.
static const sexp_body_row Sexp_camera_bodies[] = {
    {OP_SET_CAMERA_POSITION, sexp_op_set_camera_position},
    {OP_SET_CAMERA_ROTATION, sexp_op_set_camera_rotation},
    {OP_SET_CAMERA_FACING, sexp_op_set_camera_facing},
    {OP_SET_CAMERA_FACING_OBJECT, sexp_op_set_camera_facing_object},
    {OP_SHOW_SUBTITLE, sexp_op_show_subtitle},
    {OP_FADE_OUT, sexp_op_fade_out},
    {OP_SET_TIME_COMPRESSION, sexp_op_set_time_compression},
};

static const sexp_help_text Sexp_camera_help[] = {
    {OP_SET_CAMERA_POSITION,
     "set-camera-position\r\n\tThe view switches to the mission camera, which jumps to the point; the HUD "
     "is hidden.\r\n\r\nTakes 3 to 5 arguments...\r\n\t1:\tX coordinate.\r\n\t2:\tY coordinate.\r\n"
     "\t3:\tZ coordinate.\r\n\t4:\tNot used.\r\n\t5:\tNot used."},
    {OP_SET_CAMERA_ROTATION,
     "set-camera-rotation\r\n\tThe view switches to the mission camera, which turns to the angles; the HUD is "
     "hidden.\r\n\r\nTakes 3 to 5 arguments...\r\n\t1:\tPitch in degrees.\r\n\t2:\tBank in degrees.\r\n"
     "\t3:\tHeading in degrees.\r\n\t4:\tMilliseconds the turn takes (optional).\r\n"
     "\t5:\tMilliseconds spent speeding up and slowing down (optional)."},
    {OP_SET_CAMERA_FACING,
     "set-camera-facing\r\n\tThe view switches to the mission camera, which turns to face the point; the HUD "
     "is hidden.\r\n\r\nTakes 3 to 5 arguments...\r\n\t1:\tX coordinate.\r\n\t2:\tY coordinate.\r\n"
     "\t3:\tZ coordinate.\r\n\t4:\tMilliseconds the turn takes (optional).\r\n"
     "\t5:\tMilliseconds spent speeding up and slowing down (optional)."},
    {OP_SET_CAMERA_FACING_OBJECT,
     "set-camera-facing-object\r\n\tThe view switches to the mission camera, which turns to face a ship, wing "
     "or waypoint.\r\n\r\nTakes 1 to 3 arguments...\r\n\t1:\tName of the ship, wing or waypoint.\r\n"
     "\t2:\tMilliseconds the turn takes (optional).\r\n"
     "\t3:\tMilliseconds spent speeding up and slowing down (optional)."},
    {OP_SHOW_SUBTITLE,
     "show-subtitle\r\n\tShows a line of text, a picture or both for a while.\r\n\r\n"
     "Takes 4 to 12 arguments...\r\n\t1:\tX position (negative: from the right edge).\r\n"
     "\t2:\tY position (negative: from the bottom edge).\r\n\t3:\tThe text.\r\n"
     "\t4:\tMilliseconds it shows.\r\n\t5:\tPicture file name (optional).\r\n"
     "\t6:\tMilliseconds of the fade in and out (optional).\r\n\t7:\tTrue to centre it across (optional).\r\n"
     "\t8:\tTrue to centre it down (optional).\r\n\t9:\tWidth of the text in pixels (optional, 200).\r\n"
     "\t10:\tRed 0 to 255 (optional).\r\n\t11:\tGreen 0 to 255 (optional).\r\n"
     "\t12:\tBlue 0 to 255 (optional)."},
    {OP_FADE_OUT,
     "fade-out\r\n\tFades the screen out to a colour.\r\n\r\nTakes 0 to 2 arguments...\r\n"
     "\t1:\tMilliseconds the fade takes (optional; none darkens the screen at once).\r\n"
     "\t2:\tColour (optional): 0 black, 1 white, 2 red."},
    {OP_SET_TIME_COMPRESSION,
     "set-time-compression\r\n\tSets the speed of time and stops the player changing it until "
     "reset-time-compression.\r\n\r\nTakes 1 to 3 arguments...\r\n\t1:\tNew speed in percent.\r\n"
     "\t2:\tMilliseconds to reach it (optional).\r\n\t3:\tStarting speed in percent (optional)."},
};

// Until this has run, the operator codes above are not linked to their handlers by this code.
void sexp_family_camera_register()
{
    sexp_register_operator_bodies(Sexp_camera_bodies, (int)(sizeof(Sexp_camera_bodies) / sizeof(Sexp_camera_bodies[0])));
    sexp_register_help_texts(Sexp_camera_help, (int)(sizeof(Sexp_camera_help) / sizeof(Sexp_camera_help[0])));
}
