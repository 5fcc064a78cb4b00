/*
 * The one-way text scrambler: the key-control code compares what the player
 * typed with codes it keeps in scrambled form. Only the first
 * SCRAMBLE_MAX_LENGTH characters of a text count; every output character is
 * printable and not 0, so the output has the input's length.
 */
#ifndef MATH_SCRAMBLE_H
#define MATH_SCRAMBLE_H

#define SCRAMBLE_MAX_LENGTH 17

// Scrambles text (null counts as empty) into one static buffer of
// SCRAMBLE_MAX_LENGTH + 1 characters that every call overwrites; returns it.
char *string_scramble(const char *text);

#endif
