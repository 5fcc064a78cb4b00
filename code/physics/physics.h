/*
 * Physics of moving objects: the per-object physics record, one frame of
 * motion, flying controls, impulses and shockwave pushes, and the roll of the
 * watched viewer.
 *
 * Invariants callers rely on:
 * - Velocities approach their desired values by closed-form exponential
 *   damping per axis in the object's own frame, so the motion does not
 *   depend on how a span of time is cut into frames (a damping time below
 *   0.0001 jumps to the goal at once).
 * - Without reduced or dead damping the forward axis is undamped: the forward
 *   velocity equals the desired one after every step.
 * - Units are world units per second and radians per second; times are
 *   seconds unless a name says _ms. Timed states end by game-clock
 *   timestamps.
 * - physics_viewer_roll stays in [0, 2 pi).
 */
#ifndef PHYSICS_PHYSICS_H
#define PHYSICS_PHYSICS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct flight_controls;

// Physics flag bits (physics_info.flags).
#define PF_ACCELERATES 0x2         // flying controls ramp the thrust velocity
#define PF_USE_VEL 0x4             // impulses do not cap the speed
#define PF_AFTERBURNER_ON 0x8      // afterburner top speeds and acceleration
#define PF_SLIDE_ENABLED 0x10      // sideways and vertical inputs give thrust
#define PF_REDUCED_DAMP 0x20       // until reduced_damp_decay
#define PF_IN_SHOCKWAVE 0x40       // until shockwave_decay
#define PF_DEAD_DAMP 0x80          // engines gone: every axis damped
#define PF_CONST_VEL 0x200         // the position moves by the velocity only
#define PF_WARP_IN 0x400           // warp-in stage (kept for the ship code)
#define PF_ARRIVING 0x800          // forward over-speed decays fast
#define PF_GLIDING 0x1000          // gliding: set by object_set_glide, read by the autopilot
#define PF_DEPARTING 0x2000        // forward speed ramps toward the ramped velocity
#define PF_BOOSTER_ON 0x4000       // booster top speeds and acceleration
#define PF_FIXED_VEL 0x8000        // the object moves with fixed_vel

// Reduced damping and a shockwave last at most this long (ms).
#define PHYSICS_REDUCED_DAMP_MS 2000
#define PHYSICS_SHOCKWAVE_MS 2000
// An impulse that would push past this speed leaves the object at the cut speed.
#define PHYSICS_MAX_HIT_SPEED 300.0f
#define PHYSICS_HIT_SPEED_CUT 240.0f
// Time constant of the arrival and departure ramps (s).
#define PHYSICS_WARP_RAMP_TIME 0.651f

struct physics_info {
    uint flags;                  // PF_ bits
    float mass;
    vec3d center_of_mass;        // not read by the physics code
    matrix I_body_inv;           // inverse moment of inertia, object frame
    float rotdamp;               // time constant of the rotational approach (s)
    float side_slip_time_const;  // time constant of the velocity approach (s)
    vec3d max_vel;               // top speed along right, up, forward
    vec3d afterburner_max_vel;
    vec3d booster_max_vel;
    vec3d max_rotvel;            // top rates about pitch (x), heading (y), bank (z)
    float max_rear_vel;
    float forward_accel_time_const;
    float afterburner_forward_accel_time_const;
    float booster_forward_accel_time_const;
    float forward_decel_time_const;
    float slide_accel_time_const;
    float slide_decel_time_const;
    float shockwave_shake_amp;
    vec3d prev_ramp_vel;         // ramped thrust velocity, object frame
    vec3d desired_vel;           // world
    vec3d desired_rotvel;        // object frame: pitch, heading, bank
    float forward_thrust;        // this frame's inputs, -1..1
    float side_thrust;
    float vert_thrust;
    vec3d vel;                   // world
    vec3d rotvel;                // object frame
    float speed;                 // |vel|, set by physics_sim
    float fspeed;                // vel along the forward row, set by physics_sim
    float heading;               // not written here
    vec3d prev_fvec;             // not written here
    matrix last_rotmat;          // rotation applied in the last step
    int afterburner_decay;       // timestamp: end of the view shake
    int shockwave_decay;         // timestamp
    int reduced_damp_decay;      // timestamp
    vec3d fixed_vel;             // used while PF_FIXED_VEL is set
};

// Roll angle of the viewer, radians in [0, 2 pi); screen-facing rotated
// bitmaps add it so they turn with the view.
extern float physics_viewer_roll;
// 1 lets engine wash add rotation to the flying controls ("engine_wash").
extern int Wash_on;

// Zeroes the record, then sets the defaults (mass 10, max velocity 100 on
// every axis, rotational damping 0.1, side slip 0.05, ...).
void physics_init(physics_info *pi);

// One frame of motion of position and orientation over t seconds; sets speed
// and fspeed.
void physics_sim(vec3d *position, matrix *orient, physics_info *pi, float t);
// The velocity part of physics_sim: moves position and updates vel.
void physics_step_velocity(vec3d *position, physics_info *pi, float t, const matrix *orient);
// The rotation part of physics_sim: updates rotvel, last_rotmat and orient.
void physics_step_rotation(matrix *orient, physics_info *pi, float t);

// Turns control inputs into desired velocities and thrust values. wash_rot
// may be null. The record keeps the clamped inputs (-1..1) and the forward
// value with the throttle added.
void physics_read_flying_controls(const matrix *orient, physics_info *pi, flight_controls *controls, float t,
                                  const vec3d *wash_rot);

// Closed-form approach of current toward goal with time constant damping
// over time: new value and distance covered (either out may be null).
void physics_damped_approach(float damping, float goal, float current, float time, float *new_value,
                             float *distance);
// current ramped toward goal with the given ramp time over time seconds.
float physics_ramp_velocity(float current, float goal, float ramp_time, float time);

// Caps the rotation rates (16.3 -> 16.2 under dead damping, else just under
// max_rotvel). Returns 1 when a component was limited; 0 when flags is 0.
int physics_limit_rotvel(physics_info *pi);
// Lengthens reduced damping by an impulse of the given magnitude.
void physics_extend_reduced_damping(physics_info *pi, float impulse);

// A weapon or damage hit: impulse (world) at point (relative to the centre,
// world axes) on an object of the given mass.
void physics_hit_impulse(const vec3d *impulse, const vec3d *point, physics_info *pi, const matrix *orient,
                         float mass);
// A collision response: impulse and world rotational-velocity change.
void physics_collision_impulse(const vec3d *impulse, const vec3d *delta_rotvel, physics_info *pi,
                               const matrix *orient);
// A shockwave of the given pressure arriving along direction on an object
// with that bounding box and radius; objects above radius 50 are unaffected.
void physics_shockwave_push(const vec3d *direction, float pressure, physics_info *pi, const matrix *orient,
                            const vec3d *box_min, const vec3d *box_max, float radius);

// Watches pi for the viewer's roll with axis mode 0..4; a change of record or
// mode restarts the roll at 0. pi may be null.
void physics_watch_for_viewer(const physics_info *pi, int mode);

#endif
