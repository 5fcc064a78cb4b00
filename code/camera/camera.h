/*
 * Script cameras and subtitles: cameras that missions and scripts place, move
 * and turn in timed steps, and timed lines of text or an image that fade in
 * and out over the scene.
 *
 * Invariants callers rely on:
 * - A timed move or turn follows an accelerate, cruise and brake profile that
 *   lands exactly on its target after the requested time, whatever the frame
 *   times; the target is then cleared and the camera is at rest.
 * - A camera owns its two targets: a copy duplicates them, destruction frees
 *   them.
 * - The camera list holds each camera at a stable address, so current_camera
 *   and free_camera stay valid while cameras are added; a camera handle of
 *   the scripts is its index in the list.
 * - When the camera current_camera points at is destroyed, current_camera
 *   moves to the first camera of the list, or null when the list is empty.
 * - A subtitle holds one reference on its image for its whole life.
 */
#ifndef CAMERA_CAMERA_H
#define CAMERA_CAMERA_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"
#include "math/vecmat.h"

#include <string>
#include <vector>

#define CAMERA_NAME_LENGTH 32
// A subtitle's text is wrapped into at most this many lines.
#define SUBTITLE_MAX_LINES 64
#define SUBTITLE_IMAGE_NAME_LENGTH 32

class camera {
public:
    char name[CAMERA_NAME_LENGTH];
    vec3d pos;
    vec3d *desired_pos;  // owned; set while a timed move runs
    vec3d vel;           // world velocity
    vec3d max_vel;       // per-axis peak speed of the running move
    vec3d accel;         // per-axis acceleration of the running move
    matrix orient;
    matrix *desired_orient;  // owned; set while a timed turn runs
    // Rotation rates in the camera's own frame, in the order bank, heading,
    // pitch (radians per second), with the peak rates and accelerations of
    // the running turn in the same order.
    vec3d rotvel;
    vec3d max_rotvel;
    vec3d max_rotaccel;

    // Progress of the running move: where it started, its length, the
    // acceleration time used and the time gone (seconds).
    vec3d move_start;
    float move_time;
    float move_accel_time;
    float move_elapsed;
    // Progress of the running turn: the start orientation and the rotation
    // from it to the target (unit axis in the start frame, angle in radians).
    matrix turn_start;
    vec3d turn_axis;
    float turn_angle;
    float turn_time;
    float turn_accel_time;
    float turn_elapsed;

    // A cleared camera named name (null: empty).
    explicit camera(const char *cam_name = nullptr);
    camera(const camera &other);
    camera &operator=(const camera &other);
    ~camera();

    // Name copied (at most 31 characters), no targets, everything at rest at
    // the origin with the identity orientation.
    void clear(const char *cam_name);

    // time not above 0: jump to new_pos (null keeps the position) and stop any
    // move. Otherwise with new_pos: move there in time seconds, accelerating
    // for accel_time (at most half the time; not above 0: constant speed).
    void set_position(const vec3d *new_pos, float time = 0.0f, float accel_time = 0.0f);
    // The same for the orientation; the turn goes about one fixed axis.
    void set_rotation(const matrix *new_orient, float time = 0.0f, float accel_time = 0.0f);
    // set_rotation to the orientation of the angles (identity when null).
    void set_rotation_from_angles(const angles *new_angles, float time = 0.0f, float accel_time = 0.0f);
    // set_rotation to the orientation looking from pos at the world point
    // (identity when null).
    void face_point(const vec3d *point, float time = 0.0f, float accel_time = 0.0f);

    // One frame of motion over frametime seconds.
    void step(float frametime);

private:
    void copy_from(const camera &other);
};

// The camera list; every element is owned by the list.
extern std::vector<camera *> cameras;
// The camera the view uses, or null.
extern camera *current_camera;
// The camera named "Free" that the mission language moves, or null.
extern camera *free_camera;

// Index in cameras of the first camera with that name (case ignored), or -1.
int camera_find(const char *name);
// Appends a copy of cam to the list and returns its index.
int cameras_add(const camera &cam);

// Level start: appends the camera "Free" and makes it current and free.
void cameras_level_start();
// camera::step for every camera in list order.
void cameras_step_all(float frametime);
// Level close: empties the list; current_camera and free_camera become null.
void cameras_close();

class subtitle {
public:
    std::vector<std::string> lines;  // the text, wrapped
    int text_x, text_y;              // screen position of the first line
    float display_time;              // seconds at full strength
    float fade_time;                 // seconds of the fade in and of the fade out
    color text_color;                // its alpha is rewritten every frame
    char image_filename[SUBTITLE_IMAGE_NAME_LENGTH];  // empty when none
    int image_id;                    // bitmap handle, -1 when none
    int image_x, image_y;
    float time_displayed;            // seconds shown so far
    float time_displayed_end;        // 2 x fade_time + display_time

    // x, y: position in pixels, negative counting from the right or bottom
    // edge; text and image_name may be null; clr null gives white. The text
    // is wrapped to width pixels in the current font. A missing image leaves
    // the subtitle without one (the text still shows).
    subtitle(int x, int y, const char *text, float display, const char *image_name, float fade,
             const color *clr, bool center_x, bool center_y, int width);
    // An empty subtitle that shows nothing.
    subtitle();
    // Copies load the image again by name; moves take over the reference.
    subtitle(const subtitle &other);
    subtitle(subtitle &&other) noexcept;
    subtitle &operator=(const subtitle &other);
    subtitle &operator=(subtitle &&other) noexcept;
    ~subtitle();

    // Draws the subtitle with this frame's alpha (nothing once its time is
    // over) and advances its clock by frametime seconds.
    void step_and_draw(float frametime);
    // The alpha (0..255) the subtitle is drawn with at its current time.
    int current_alpha() const;

private:
    void clear_fields();
    void copy_from(const subtitle &other);
    void release_image();
};

// The subtitles shown, in creation order.
extern std::vector<subtitle> subtitles;

// Draws every subtitle in list order and advances its clock.
void subtitles_draw_all(float frametime);
// Level close: empties the list (each subtitle releases its image).
void subtitles_close();

#endif
