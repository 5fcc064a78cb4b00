// Stand-in asteroid types for tests that need rocks in the world but not the
// bundled asteroid table.
#ifndef TEST_SUPPORT_ASTEROID_FIXTURE_H
#define TEST_SUPPORT_ASTEROID_FIXTURE_H

namespace testutil {

// Replaces the asteroid types by `types` types ("type 0", "type 1", ...)
// that all use the model in every variant, with the hit points given and a
// speed limit of 1000; enables asteroids, resets the level's asteroids and
// makes the field a cube of half_size about the origin that holds type 0
// only. The caller clears Asteroid_info when done.
void stand_in_asteroids(int model, int types, float hit_points, float half_size);

}  // namespace testutil

#endif
