// Module state behind 3d.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef RENDER_3D_INTERNAL_H
#define RENDER_3D_INTERNAL_H

#include "render/3d.h"

// The view state only the pipeline's setup and its tests read: the canvas
// scale and the instance frame handed to the hardware renderer.
extern vec3d r3d_canvas_scale;
extern matrix r3d_hw_instance_orient;
extern vec3d r3d_hw_instance_origin;

// Frames begun since start-up, and how many instance frames are pushed.
extern int r3d_frame_count;
extern int r3d_instance_depth;

// The room, in vertices, of the clipper's two working lists (0 before the
// first clipped polygon). The lists only grow.
int r3d_clip_list_capacity();

#endif
