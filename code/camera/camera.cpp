// Script cameras: the camera list, timed moves and turns.

#include "camera/camera.h"

#include "bmpman/bmpman.h"
#include "graphics/font.h"
#include "parse/textutil.h"

#include <strings.h>

// A move or turn within this many seconds of its end has arrived: frame
// times summed in floats fall a hair short of the total.
#define CAMERA_ARRIVAL_SLACK 0.0001f

// The list owns its cameras: cameras_add allocates them and cameras_close deletes them.
// current_camera and free_camera only point at entries, and because each camera is allocated
// separately, those pointers stay good when the vector grows.
std::vector<camera *> cameras;
camera *current_camera = nullptr;
camera *free_camera = nullptr;

// ------------------------------------------------------------------ profile

// Fraction 0..1 of a timed motion of length total_time done after elapsed
// seconds, accelerating for accel_time, cruising, then braking for accel_time
// (accel_time not above 0: constant speed). rate_out gets the fraction per
// second at that time. The fraction reaches 1 exactly at total_time.
static float camera_profile(float elapsed, float total_time, float accel_time, float *rate_out)
{
    if (elapsed <= 0.0f) {
        *rate_out = (accel_time > 0.0f) ? 0.0f : 1.0f / total_time;
        return 0.0f;
    }
    // The end is handled apart so that rounding in the formulas below cannot leave the fraction
    // just short of 1.
    if (elapsed >= total_time) {
        *rate_out = 0.0f;
        return 1.0f;
    }
    if (accel_time <= 0.0f) {
        *rate_out = 1.0f / total_time;
        return elapsed / total_time;
    }
    // The acceleration that covers the whole way: the cruise speed a x A held
    // for T - 2A plus the two ramps of A each.
    const float a = 1.0f / (total_time * accel_time - accel_time * accel_time);
    // For 10 seconds with ramps of 2, a is 1 / (20 - 4) = 0.0625. The fraction is 0.125 after 2
    // seconds, rises by 0.125 per second while cruising, reaches 0.875 at 8 seconds and 1 at 10,
    // so the three pieces join without a jump.
    if (elapsed < accel_time) {
        *rate_out = a * elapsed;
        return 0.5f * a * elapsed * elapsed;
    }
    // A ramp covers half the way that cruise speed would cover in the same time, hence half of
    // accel_time is taken off.
    if (elapsed <= total_time - accel_time) {
        *rate_out = a * accel_time;
        return a * accel_time * (elapsed - 0.5f * accel_time);
    }
    // Braking mirrors the acceleration, measured back from the end.
    const float left = total_time - elapsed;
    *rate_out = a * left;
    return 1.0f - 0.5f * a * left * left;
}

// The acceleration time actually used for a motion of total_time seconds.
static float camera_accel_time(float total_time, float accel_time)
{
    if (accel_time <= 0.0f) {
        return 0.0f;
    }
    // A motion too short for both ramps gets no cruise: 3 seconds with ramps of 2 becomes two
    // ramps of 1.5. This also keeps T x A - A x A above zero, which camera_profile and the setters
    // divide by.
    if (total_time < 2.0f * accel_time) {
        return total_time * 0.5f;
    }
    return accel_time;
}

// Reorders a rotation given about (right, up, forward) into the camera's
// order bank, heading, pitch.
static vec3d camera_bhp(const vec3d *xyz)
{
    return vec3d{xyz->z, xyz->y, xyz->x};
}

// ------------------------------------------------------------------ camera

camera::camera(const char *cam_name) : desired_pos(nullptr), desired_orient(nullptr)
{
    clear(cam_name);
}

// Both targets start as null because copy_from deletes whatever targets it finds in the object.
camera::camera(const camera &other) : desired_pos(nullptr), desired_orient(nullptr)
{
    copy_from(other);
}

camera &camera::operator=(const camera &other)
{
    if (this != &other) {
        copy_from(other);
    }
    return *this;
}

// Frees the targets and clears the global pointers that name this camera. If it was the current
// one, the first other camera in the list takes over, or none. The list entry itself is not
// removed here; cameras_close takes it out beforehand.
camera::~camera()
{
    delete desired_pos;
    delete desired_orient;
    desired_pos = nullptr;
    desired_orient = nullptr;

    if (free_camera == this) {
        free_camera = nullptr;
    }
    if (current_camera == this) {
        current_camera = nullptr;
        for (camera *cam : cameras) {
            if (cam != this) {
                current_camera = cam;
                break;
            }
        }
    }
}

// Copies everything, including a motion under way, which the copy continues from the same elapsed
// time. The targets get allocations of their own, so two cameras never delete the same one.
void camera::copy_from(const camera &other)
{
    vec3d *own_pos = desired_pos;
    matrix *own_orient = desired_orient;

    SAFE_STRCPY(name, other.name);
    pos = other.pos;
    vel = other.vel;
    max_vel = other.max_vel;
    accel = other.accel;
    orient = other.orient;
    rotvel = other.rotvel;
    max_rotvel = other.max_rotvel;
    max_rotaccel = other.max_rotaccel;
    move_start = other.move_start;
    move_time = other.move_time;
    move_accel_time = other.move_accel_time;
    move_elapsed = other.move_elapsed;
    turn_start = other.turn_start;
    turn_axis = other.turn_axis;
    turn_angle = other.turn_angle;
    turn_time = other.turn_time;
    turn_accel_time = other.turn_accel_time;
    turn_elapsed = other.turn_elapsed;

    desired_pos = other.desired_pos ? new vec3d(*other.desired_pos) : nullptr;
    desired_orient = other.desired_orient ? new matrix(*other.desired_orient) : nullptr;
    delete own_pos;
    delete own_orient;
}

// Puts the camera at the origin, unrotated and at rest, and drops any running motion. It deletes
// the targets, so the pointers must be null or owned before the call, as the constructors make
// sure. A null name gives an empty one.
void camera::clear(const char *cam_name)
{
    if (cam_name) {
        SAFE_STRCPY(name, cam_name);
    } else {
        name[0] = '\0';
    }
    delete desired_pos;
    delete desired_orient;
    desired_pos = nullptr;
    desired_orient = nullptr;

    pos = vmd_zero_vector;
    vel = vmd_zero_vector;
    max_vel = vmd_zero_vector;
    accel = vmd_zero_vector;
    orient = vmd_identity_matrix;
    rotvel = vmd_zero_vector;
    max_rotvel = vmd_zero_vector;
    max_rotaccel = vmd_zero_vector;

    move_start = vmd_zero_vector;
    move_time = 0.0f;
    move_accel_time = 0.0f;
    move_elapsed = 0.0f;
    turn_start = vmd_identity_matrix;
    turn_axis = vec3d{1.0f, 0.0f, 0.0f};
    turn_angle = 0.0f;
    turn_time = 0.0f;
    turn_accel_time = 0.0f;
    turn_elapsed = 0.0f;
}

void camera::set_position(const vec3d *new_pos, float time, float accel_time)
{
    // Without a positive time the camera jumps to new_pos at once. A null new_pos, whatever the
    // time, stops the camera where it is. Either way a running move is cancelled.
    if (time <= 0.0f || !new_pos) {
        if (new_pos && time <= 0.0f) {
            pos = *new_pos;
        }
        delete desired_pos;
        desired_pos = nullptr;
        vel = vmd_zero_vector;
        max_vel = vmd_zero_vector;
        accel = vmd_zero_vector;
        move_time = 0.0f;
        move_accel_time = 0.0f;
        move_elapsed = 0.0f;
        return;
    }

    // A non-null desired_pos is what tells step that a move is running. A new move during an old
    // one reuses the allocation and starts from the position reached so far.
    if (!desired_pos) {
        desired_pos = new vec3d;
    }
    *desired_pos = *new_pos;
    move_start = pos;
    move_time = time;
    move_accel_time = camera_accel_time(time, accel_time);
    move_elapsed = 0.0f;

    vec3d d;
    vec3d_sub(&d, new_pos, &pos);
    // For 160 units along x in 10 seconds with ramps of 2, k is 16, accel 10 and max_vel 20: two
    // ramps of 20 units and 6 seconds at 20 make 160. Both are stored as magnitudes; step takes
    // the position from camera_profile and does not read them.
    if (move_accel_time > 0.0f) {
        const float k = time * move_accel_time - move_accel_time * move_accel_time;
        accel = vec3d{fabsf(d.x / k), fabsf(d.y / k), fabsf(d.z / k)};
        max_vel = vec3d{fabsf(move_accel_time * accel.x), fabsf(move_accel_time * accel.y),
                        fabsf(move_accel_time * accel.z)};
        vel = vmd_zero_vector;
    } else {
        vec3d_copy_scale(&vel, &d, 1.0f / time);
        max_vel = vec3d{fabsf(vel.x), fabsf(vel.y), fabsf(vel.z)};
        accel = vmd_zero_vector;
    }
}

void camera::set_rotation(const matrix *new_orient, float time, float accel_time)
{
    // The same rules as in set_position: no positive time means an instant turn, a null
    // orientation means stop and keep the present one. Clearing rotvel also ends a free spin.
    if (time <= 0.0f || !new_orient) {
        if (new_orient && time <= 0.0f) {
            orient = *new_orient;
        }
        delete desired_orient;
        desired_orient = nullptr;
        rotvel = vmd_zero_vector;
        max_rotvel = vmd_zero_vector;
        max_rotaccel = vmd_zero_vector;
        turn_time = 0.0f;
        turn_accel_time = 0.0f;
        turn_elapsed = 0.0f;
        return;
    }

    if (!desired_orient) {
        desired_orient = new matrix;
    }
    *desired_orient = *new_orient;
    turn_start = orient;
    turn_time = time;
    turn_accel_time = camera_accel_time(time, accel_time);
    turn_elapsed = 0.0f;

    // The target seen from the start orientation, as one turn about a fixed
    // axis; that axis keeps its coordinates in the turning frame, so every
    // frame's orientation lies on the same path.
    matrix start_t;
    matrix rel;
    // The transpose of a rotation matrix is its inverse, so rel is exactly the turn that step puts
    // on top of turn_start; at the full angle the result is new_orient.
    matrix_copy_transpose(&start_t, &orient);
    matrix_multiply(&rel, &start_t, new_orient);
    matrix_to_axis_angle(&rel, &turn_angle, &turn_axis);

    vec3d per_axis;
    vec3d_copy_scale(&per_axis, &turn_axis, turn_angle);
    const vec3d turn_bhp = camera_bhp(&per_axis);
    if (turn_accel_time > 0.0f) {
        const float k = time * turn_accel_time - turn_accel_time * turn_accel_time;
        max_rotaccel = vec3d{fabsf(turn_bhp.x / k), fabsf(turn_bhp.y / k), fabsf(turn_bhp.z / k)};
        vec3d_copy_scale(&max_rotvel, &max_rotaccel, turn_accel_time);
        rotvel = vmd_zero_vector;
    } else {
        vec3d_copy_scale(&rotvel, &turn_bhp, 1.0f / time);
        max_rotvel = rotvel;
        max_rotaccel = vmd_zero_vector;
    }
}

void camera::set_rotation_from_angles(const angles *new_angles, float time, float accel_time)
{
    matrix m = vmd_identity_matrix;
    // Null angles turn the camera to the identity orientation; unlike a null matrix in
    // set_rotation, they do not mean stop.
    if (new_angles) {
        matrix_from_angles(&m, new_angles);
    }
    set_rotation(&m, time, accel_time);
}

void camera::face_point(const vec3d *point, float time, float accel_time)
{
    matrix m = vmd_identity_matrix;
    // The direction is taken from the position at the time of the call, so a camera that moves
    // during or after the turn does not keep following the point. A null point gives the identity
    // orientation.
    if (point) {
        vec3d forward;
        vec3d_sub(&forward, point, &pos);
        matrix_from_vectors(&m, &forward, nullptr, nullptr);
    }
    set_rotation(&m, time, accel_time);
}

// Advances the turn and the move by one frame. The two are independent, each with its own clock,
// and each ends when its target is deleted.
void camera::step(float frametime)
{
    if (desired_orient) {
        turn_elapsed += frametime;
        if (turn_elapsed >= turn_time - CAMERA_ARRIVAL_SLACK) {
            // Arrival copies the target itself, so the final orientation carries no rounding from
            // the path.
            orient = *desired_orient;
            delete desired_orient;
            desired_orient = nullptr;
            rotvel = vmd_zero_vector;
            max_rotvel = vmd_zero_vector;
            max_rotaccel = vmd_zero_vector;
        } else {
            float rate;
            // Each frame is computed afresh from turn_start and the total elapsed time instead of
            // adding to the last orientation, so errors do not build up and the path does not
            // depend on the frame rate.
            const float done = camera_profile(turn_elapsed, turn_time, turn_accel_time, &rate);
            matrix rot;
            matrix_from_axis_angle(&rot, turn_angle * done, &turn_axis);
            matrix_multiply(&orient, &turn_start, &rot);
            vec3d rates;
            vec3d_copy_scale(&rates, &turn_axis, turn_angle * rate);
            rotvel = camera_bhp(&rates);
        }
    } else if (rotvel.x != 0.0f || rotvel.y != 0.0f || rotvel.z != 0.0f) {
        // A free spin: the rates are per second.
        angles a;
        angles_from_matrix(&a, &orient);
        // rotvel is kept in the order bank, heading, pitch, so z drives the pitch and x the bank.
        a.p += rotvel.z * frametime;
        a.b += rotvel.x * frametime;
        a.h += rotvel.y * frametime;
        matrix_from_angles(&orient, &a);
    }

    if (desired_pos) {
        move_elapsed += frametime;
        if (move_elapsed >= move_time - CAMERA_ARRIVAL_SLACK) {
            pos = *desired_pos;
            delete desired_pos;
            desired_pos = nullptr;
            vel = vmd_zero_vector;
            max_vel = vmd_zero_vector;
            accel = vmd_zero_vector;
        } else {
            float rate;
            const float done = camera_profile(move_elapsed, move_time, move_accel_time, &rate);
            vec3d d;
            vec3d_sub(&d, desired_pos, &move_start);
            vec3d_scale_add(&pos, &move_start, &d, done);
            // The whole way times the fraction per second gives the present velocity in units per
            // second.
            vec3d_copy_scale(&vel, &d, rate);
        }
    } else {
        // Without a target the camera drifts at vel. Arrival and a cancelled move both set vel to
        // zero, so after them it stays put.
        vec3d_add_scaled(&pos, &vel, frametime);
    }
}

// ------------------------------------------------------------------ list

int camera_find(const char *name)
{
    if (!name) {
        return -1;
    }
    // Case is ignored and the first match wins, so a later camera of the same name is not found by
    // name.
    for (size_t i = 0; i < cameras.size(); i++) {
        if (!strcasecmp(cameras[i]->name, name)) {
            return (int)i;
        }
    }
    return -1;
}

int cameras_add(const camera &cam)
{
    // The list stores a copy; the caller keeps its own object, and later changes to that object do
    // not reach the list.
    cameras.push_back(new camera(cam));
    return (int)cameras.size() - 1;
}

void cameras_level_start()
{
    const int index = cameras_add(camera("Free"));
    // The pointers are taken from the list, because the camera passed to cameras_add is a
    // temporary that is gone by now. Cameras already in the list stay there.
    current_camera = cameras[index];
    free_camera = cameras[index];
}

void cameras_step_all(float frametime)
{
    for (camera *cam : cameras) {
        cam->step(frametime);
    }
}

void cameras_close()
{
    while (!cameras.empty()) {
        camera *cam = cameras.back();
        // The entry is taken out before it is deleted, since the destructor looks through the list
        // for a new current camera and must find only living ones.
        cameras.pop_back();
        delete cam;
    }
    current_camera = nullptr;
    free_camera = nullptr;
}

// ------------------------------------------------------------------ subtitles

std::vector<subtitle> subtitles;

// Marks text that is passed over unmeasured when a subtitle is wrapped.
#define SUBTITLE_SKIP_CHAR ((char)255)

void subtitle::clear_fields()
{
    // Only resets values and releases no image, so it suits an object that holds no reference yet.
    // release_image gives a reference back.
    lines.clear();
    text_x = 0;
    text_y = 0;
    display_time = 0.0f;
    fade_time = 0.0f;
    memset(&text_color, 0, sizeof(text_color));
    image_filename[0] = '\0';
    image_id = -1;
    image_x = 0;
    image_y = 0;
    time_displayed = 0.0f;
    time_displayed_end = 0.0f;
}

subtitle::subtitle()
{
    clear_fields();
}

subtitle::subtitle(int x, int y, const char *text, float display, const char *image_name, float fade,
                   const color *clr, bool center_x, bool center_y, int width)
{
    clear_fields();

    const bool has_text = text && text[0];
    const bool has_image_name = image_name && image_name[0];
    if (!has_text && !has_image_name) {
        // Nothing to show.
        return;
    }

    if (has_text) {
        int line_lengths[SUBTITLE_MAX_LINES];
        const char *line_starts[SUBTITLE_MAX_LINES];
        const int count =
            split_text_into_lines(text, width, line_lengths, line_starts, SUBTITLE_MAX_LINES, SUBTITLE_SKIP_CHAR);
        // Each piece is a start and a length within text, so it is copied into a string that no
        // longer depends on the caller's buffer.
        for (int i = 0; i < count; i++) {
            lines.emplace_back(line_starts[i], (size_t)line_lengths[i]);
        }
    }

    if (clr) {
        text_color = *clr;
    } else {
        gr_init_alphacolor(&text_color, 255, 255, 255, 255, AC_TYPE_HALF);
    }

    display_time = fabsf(display);
    fade_time = fabsf(fade);

    if (has_image_name) {
        // bm_load adds a reference that release_image later drops. The name is kept only when the
        // load worked, because copy_from uses it to load the image again.
        const int handle = bm_load(image_name);
        if (handle >= 0) {
            image_id = handle;
            SAFE_STRCPY(image_filename, image_name);
        }
    }

    int image_w = 0;
    int image_h = 0;
    if (image_id >= 0) {
        bm_get_info(image_id, &image_w, &image_h, nullptr, nullptr, nullptr);
    }

    // Text and image are centred as one block. On a 1024 x 768 screen, text of 200 x 30 with a 64
    // x 64 image makes a block of 264 x 64, so the image goes to 380, 352 and the text starts at x
    // 444.
    if (center_x || center_y) {
        int block_w = 0;
        int block_h = 0;
        for (const std::string &line : lines) {
            int w = 0;
            int h = 0;
            gr_get_string_size(&w, &h, line.c_str());
            if (w > block_w) {
                block_w = w;
            }
            block_h += h;
        }
        if (image_id >= 0) {
            block_w += image_w;
            if (image_h > block_h) {
                block_h = image_h;
            }
        }
        if (center_x) {
            image_x = (gr_screen.max_w - block_w) / 2;
        }
        if (center_y) {
            image_y = (gr_screen.max_h - block_h) / 2;
        }
    }

    // Negative positions count from the right and bottom edges.
    if (center_x) {
        x = image_x;
    } else {
        // On a screen 1024 wide, -100 becomes 924. image_x is still 0 here, so adding x places the
        // image at the same spot as the text.
        if (x < 0) {
            x += gr_screen.max_w;
        }
        image_x += x;
    }
    if (center_y) {
        y = image_y;
    } else {
        if (y < 0) {
            y += gr_screen.max_h;
        }
        image_y += y;
    }

    // A centred block puts the text beside the image.
    if (image_id >= 0 && (center_x || center_y)) {
        x += image_w;
    }

    text_x = x;
    text_y = y;
    time_displayed = 0.0f;
    // Fade in, full display, fade out: a fade of 1 and a display of 3 seconds last 5 in all.
    time_displayed_end = 2.0f * fade_time + display_time;
}

void subtitle::copy_from(const subtitle &other)
{
    lines = other.lines;
    text_x = other.text_x;
    text_y = other.text_y;
    display_time = other.display_time;
    fade_time = other.fade_time;
    text_color = other.text_color;
    image_x = other.image_x;
    image_y = other.image_y;
    time_displayed = other.time_displayed;
    time_displayed_end = other.time_displayed_end;

    // The copy holds a reference of its own.
    image_id = -1;
    image_filename[0] = '\0';
    if (other.image_filename[0]) {
        // Loading by name shares the image already loaded and counts one more reference. image_id
        // is overwritten without a release, so the caller must have given up its old image first.
        // If the load fails, the copy has no image.
        image_id = bm_load(other.image_filename);
        if (image_id >= 0) {
            SAFE_STRCPY(image_filename, other.image_filename);
        }
    }
}

subtitle::subtitle(const subtitle &other)
{
    clear_fields();
    copy_from(other);
}

// Takes over the image reference and leaves the source without one, so its destructor releases
// nothing. Being noexcept, it lets std::vector move subtitles when it grows instead of copying
// them, which would load and release each image.
subtitle::subtitle(subtitle &&other) noexcept
{
    clear_fields();
    lines = std::move(other.lines);
    text_x = other.text_x;
    text_y = other.text_y;
    display_time = other.display_time;
    fade_time = other.fade_time;
    text_color = other.text_color;
    SAFE_STRCPY(image_filename, other.image_filename);
    image_id = other.image_id;
    image_x = other.image_x;
    image_y = other.image_y;
    time_displayed = other.time_displayed;
    time_displayed_end = other.time_displayed_end;
    other.image_id = -1;
    other.image_filename[0] = '\0';
}

subtitle &subtitle::operator=(const subtitle &other)
{
    if (this != &other) {
        // The source holds its own reference, so releasing first does not free an image that both
        // share.
        release_image();
        copy_from(other);
    }
    return *this;
}

subtitle &subtitle::operator=(subtitle &&other) noexcept
{
    if (this != &other) {
        release_image();
        subtitle taken(std::move(other));
        lines = std::move(taken.lines);
        text_x = taken.text_x;
        text_y = taken.text_y;
        display_time = taken.display_time;
        fade_time = taken.fade_time;
        text_color = taken.text_color;
        SAFE_STRCPY(image_filename, taken.image_filename);
        image_id = taken.image_id;
        image_x = taken.image_x;
        image_y = taken.image_y;
        time_displayed = taken.time_displayed;
        time_displayed_end = taken.time_displayed_end;
        // The reference now belongs to this object; without this reset the destructor of taken
        // would release it at the end of the block.
        taken.image_id = -1;
        taken.image_filename[0] = '\0';
    }
    return *this;
}

subtitle::~subtitle()
{
    release_image();
}

void subtitle::release_image()
{
    // Resetting image_id afterwards makes a second call harmless, so each reference is dropped
    // once.
    if (image_id >= 0) {
        bm_release(image_id);
    }
    image_id = -1;
    image_filename[0] = '\0';
}

int subtitle::current_alpha() const
{
    float alpha;
    // With a fade of 2 and a display of 3 seconds, alpha is 127 at 1 second, 255 from 2 to 5, 127
    // again at 6 and 0 at 7. With no fade this test fails from time 0 on, so there is no division
    // by zero.
    if (time_displayed < fade_time) {
        alpha = 255.0f * time_displayed / fade_time;
    } else if (time_displayed - fade_time <= display_time) {
        alpha = 255.0f;
    } else if (fade_time > 0.0f) {
        alpha = 255.0f * (1.0f - (time_displayed - fade_time - display_time) / fade_time);
    } else {
        alpha = 0.0f;
    }
    int value = (int)alpha;
    if (value < 0) {
        value = 0;
    } else if (value > 255) {
        value = 255;
    }
    return value;
}

void subtitle::step_and_draw(float frametime)
{
    // A finished subtitle stays in the list and draws nothing until subtitles_close removes it.
    if (time_displayed > time_displayed_end) {
        return;
    }

    const int alpha = current_alpha();
    text_color.alpha = (ubyte)alpha;
    gr_set_color_record(&text_color);

    if (!lines.empty() && gr_screen.gf_string) {
        const int line_height = gr_get_font_height();
        int y = text_y;
        for (const std::string &line : lines) {
            gr_screen.gf_string(text_x, y, line.c_str(), false);
            y += line_height;
        }
    }

    if (image_id >= 0 && gr_screen.gf_set_bitmap) {
        // The image takes its opacity as 0 to 1 while the text takes it from the colour record;
        // both come from the same alpha, so they fade together.
        gr_screen.gf_set_bitmap(image_id, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, (float)alpha / 255.0f);
        gr_draw_bitmap(image_x, image_y, false);
    }

    // Time is added after drawing, so the first frame shows the state at time 0.
    time_displayed += frametime;
}

void subtitles_draw_all(float frametime)
{
    for (subtitle &sub : subtitles) {
        sub.step_and_draw(frametime);
    }
}

void subtitles_close()
{
    // Destroying the entries gives back their image references.
    subtitles.clear();
}

// The list holds owned pointers; free them at exit like the list itself.
namespace {
struct camera_list_cleanup {
    ~camera_list_cleanup()
    {
        // Objects of one source file are destroyed in reverse order of definition, so this runs
        // while cameras still exists. After an earlier cameras_close the list is empty and nothing
        // happens.
        cameras_close();
    }
} Camera_list_cleanup;
}  // namespace
