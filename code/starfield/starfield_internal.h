/*
 * Starfield state read by its tests.
 */
#ifndef STARFIELD_STARFIELD_INTERNAL_H
#define STARFIELD_STARFIELD_INTERNAL_H

// The mission's background model, or -1.
extern int Background_model;

#endif
