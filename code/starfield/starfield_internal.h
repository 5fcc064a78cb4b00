// Module state behind starfield.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef STARFIELD_STARFIELD_INTERNAL_H
#define STARFIELD_STARFIELD_INTERNAL_H

#include "starfield/starfield.h"

extern int Current_background;  // -1 none

extern star_point Star_points[MAX_STARS];
extern star_settings Star_settings;
extern dust_speck Dust_specks[MAX_DUST_SPECKS];
extern int Dust_set_loaded;  // 0 none, 1 normal, 2 nebula
extern int Dust_reset;

// The subspace tunnel: models, glow and the scrolling offsets.
extern float Subspace_offset_u;
extern float Subspace_offset_u_inner;
extern float Subspace_offset_v;
extern float Subspace_glow_time;
extern float Subspace_u_speed;  // 0.07
extern float Subspace_v_speed;  // 0.05
extern int Background_model;          // -1 none
extern int Background_model_texture;  // forced texture, -1 none

// Set for the length of an environment-map draw: no lights, no dust.
extern int Rendering_to_env;

// Suns that reached the screen in the last sun pass.
extern int Num_suns_drawn;

#endif
