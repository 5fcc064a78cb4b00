/*
 * OpenGL lights: the dynamic lights of the scene converted to OpenGL light
 * records (up to OGL_MAX_LIGHTS per frame), sorted, and loaded into the
 * driver's limited set of light units in batches; the light model and the
 * material of lit polygons.
 *
 * Invariants callers rely on:
 * - With -nohtl every renderer slot here does nothing.
 * - Batch b holds the sorted records b x GL_max_lights to
 *   (b + 1) x GL_max_lights - 1; loading a batch switches every other unit
 *   off.
 * - Light positions are loaded under the view of the 3-D module's eye, so
 *   the records hold world coordinates.
 * - The records and the unit bytes exist from opengl_light_init (or
 *   opengl_light_setup) until opengl_light_shutdown.
 */
#ifndef GRAPHICS_GROPENGLLIGHT_H
#define GRAPHICS_GROPENGLLIGHT_H

#include "graphics/2d.h"

// Most lights kept in one frame.
#define OGL_MAX_LIGHTS 256

// Light types (the lighting module's kinds).
#define OGL_LIGHT_DIRECTIONAL 0
#define OGL_LIGHT_POINT 1
#define OGL_LIGHT_TUBE 2

// One converted light, in the order OpenGL takes the values.
struct opengl_light {
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[4];  // w = 0 for a direction
    float spot_direction[3];
    float spot_exponent;
    float spot_cutoff;  // degrees
    float constant_attenuation;
    float linear_attenuation;
    float quadratic_attenuation;
    ubyte occupied;  // the record holds a light
    int type;        // OGL_LIGHT_*
};

// How many of the frame's records are in use.
extern int Num_active_gl_lights;
// Light units of the driver.
extern int GL_max_lights;
// The lighting flag of the last slot 84 call (lighting on for the next
// drawing); 1 at start.
extern int GL_lighting_flag;
// The centre-light mode (-1, 0 or 1) waiting for the next vertex-buffer draw.
extern int GL_center_alpha;

// Start-up from the renderer's start-up: light model, the driver's unit
// count (fewer than 1 is fatal) and the records.
void opengl_light_init();
// The part of the start-up that needs no driver: the ambient colour with
// the ambient factor, the shininess, and records for max_lights units. A
// failed allocation is fatal ("Unable to allocate memory for lights!\n").
void opengl_light_setup(int max_lights);
// Frees the records and the unit bytes (at exit).
void opengl_light_shutdown();

// Slot 78 (no caller): returns index.
int gr_opengl_make_indexed_light(const light *l, int index, int priority);
// Slot 81: converts and keeps one light for this frame; nothing once
// OGL_MAX_LIGHTS are held or for a null light.
void gr_opengl_make_light(const light *l);
// Slot 82: forgets every light and switches every unit off.
void gr_opengl_reset_lighting();
// Slot 83: the ambient colour from 0..255 components (ambient factor applied).
void gr_opengl_set_ambient_light(int r, int g, int b);
// Slot 84: the lighting flag for the drawing code, and OpenGL lighting on
// or off.
void gr_opengl_set_lighting(bool set, bool state);
// Slot 85: the centre-light mode for the next vertex-buffer draw: -1 lights
// the faces that look at the eye, 1 the edges seen side-on, 0 none.
void gr_opengl_center_alpha(int mode);

// The ambient colour for r, g, b in 0..1 under an ambient factor: unchanged
// at 128, else each component plus (2 x factor - 255) / 255, clamped to
// 0.02..1.0. out holds four floats (alpha 1).
void opengl_light_ambient_for(float r, float g, float b, int ambient_factor, float *out);
// Fills a record from a light (not marked occupied).
void opengl_convert_light(const light *l, opengl_light *out);
// Sort order: directional, tube, point; then increasing linear attenuation;
// then decreasing diffuse red + green + blue. <0, 0 or >0.
int opengl_compare_lights(const opengl_light *a, const opengl_light *b);
// Switches every enabled unit off and sorts this frame's records.
void opengl_sort_lights();
// The record index that unit goes with in a batch, or -1 when the unit
// stays off (past the frame's lights or an empty record).
int opengl_light_for_unit(int batch, int unit);
// Number of batches after batch 0 that a buffer draws again: batches 1 to
// the smaller of (count - 1) / max_lights and 2 - detail level; 0 when the
// lights fit one batch. Lights past the last drawn batch are left out.
int opengl_extra_light_batches(int count, int max_lights, int detail_level);
// Loads the lights of a batch into the units (only with the lighting flag).
void opengl_load_light_batch(int batch);
// Front-face material, only with the lighting flag: 0.8 grey diffuse with
// the ambient colour (else black ambient-and-diffuse), 0.09 grey emission
// unless -no_emissive_light, white specular.
void opengl_set_material(int set_diffuse, int set_emission, int set_specular);

// The centre light of a vertex-buffer draw: one light at the eye; mode -1
// gives intensity x |n . v|, mode 1 intensity x (1 - |n . v|); alpha is the
// polygon alpha. The end restores the ambient colour, the unit and the
// OpenGL lighting switch.
void opengl_start_center_alpha(int mode, float intensity, float alpha);
void opengl_end_center_alpha();

#endif
