#include "physics/physics.h"

// ENGINE_STUB: the physics step that turns this with the watched object.
float physics_viewer_roll = 0.0f;
