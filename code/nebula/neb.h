/*
 * The full nebula.
 */
#ifndef NEBULA_NEB_H
#define NEBULA_NEB_H

// Selects the nebula's detail record for preset 0 to 3.
void neb2_set_detail_level(int level);

#endif
