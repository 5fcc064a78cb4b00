/*
 * Effects drawn with a model that are not polygons of its submodels: engine
 * glows and exhaust particles of the thruster banks, blinking glow-point
 * banks, squad insignia faces and electrical arcs on damaged submodels.
 *
 * The thruster state is module-wide: ship rendering sets it before each ship
 * (model_set_thruster_info) and the model renderer reads it while drawing
 * that ship (thruster submodels are stretched by its length). Its length is
 * always inside 0.1..1.
 */
#ifndef MODEL_MODELTHRUST_H
#define MODEL_MODELTHRUST_H

#include "model/model.h"

struct ship;

// Fifteen brightness factors that make glows flicker (engine glows, the
// subspace tunnel's glow, the warp glow), indexed by a counter modulo 15.
#define FLICKER_NOISE_COUNT 15
extern const float Flicker_noise[FLICKER_NOISE_COUNT];

// Optional extra thruster bitmaps and factors (secondary beam, tertiary
// rotated glow) of model_set_thruster_info.
struct model_thruster_secondary {
    int secondary_glow_bitmap;   // -1 none
    int tertiary_glow_bitmap;    // -1 none
    const vec3d *rotvel;         // the object's rotational velocity, or null
    float primary_radius_factor;
    float secondary_width_factor;
    float tertiary_radius_factor;
    float secondary_length_factor;
};

// The thruster render state read by the model renderer and the glow drawer.
struct model_thruster_state {
    float x_scale;
    float y_scale;
    float length;                // 0.1..1
    int flame_bitmap;            // drawn on thruster submodels; -1 none
    int primary_glow_bitmap;     // -1: no engine glows at all
    float glow_length_factor;
    bool afterburner;
    int secondary_glow_bitmap;
    int tertiary_glow_bitmap;
    float primary_radius_factor;
    float secondary_width_factor;
    float tertiary_radius_factor;
    float secondary_length_factor;
    vec3d rotation;              // cleared after every model drawn
};

extern model_thruster_state Model_thruster_state;

// Sets the thruster state for the next ship drawn. scale points at three
// floats (x scale, y scale, length); the length is clamped to 0.1..1.
// secondary may be null (extra bitmaps -1, factors 1.0, rotation zero).
// reserved is not read.
void model_set_thruster_info(int reserved, const float *scale, int flame_bitmap, int glow_bitmap,
                             float glow_length_factor, bool afterburner, const model_thruster_secondary *secondary);

// Engine glows and particles of the model's thruster banks; called by the
// model renderer inside the model's instance, only when the render flags
// carry MRF_SHOW_THRUSTERS. Nothing without a primary glow bitmap. shipp may
// be null (no particles, no subsystem test).
void model_render_thrusters(int model_num, int objnum, ship *shipp, const matrix *orient, const vec3d *pos);

// Blinking of the model's glow-point banks against the current timestamp.
void model_update_glow_banks(loaded_model *pm);

// Draws the lit glow-point banks of the model being drawn (shipp may be
// null); software selects the rotate-and-project path. Called inside the
// model's instance; a point's world position comes from that instance.
void model_render_glow_points(loaded_model *pm, ship *shipp, const matrix *orient, bool software);

// Insignia faces of the given detail level with the insignia bitmap set by
// model_set_insignia_bitmap; nothing when that is -1.
void model_render_insignias(int model_num, int detail_level);

// Electrical arcs of a submodel, in the submodel's current frame (flags are
// the render flags of the draw; nothing under MRF_OUTLINE_NO_COLOR).
void model_draw_arcs(int model_num, int submodel_num, uint flags);

// 1 unless objnum is a ship whose subsystem of that class subsystem index is
// destroyed or disrupted.
int model_subsystem_is_working(int objnum, int subsystem_index);

// Console switch "Arcs": electrical arcs are drawn while set.
extern int Interp_lightning;

#endif
