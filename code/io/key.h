/*
 * Keyboard input: SDL key symbols turned into one-byte key codes (the PC
 * keyboard's set-1 scan codes, 0x80 added for the extended keys), per-key held
 * state, press counts and held-time fractions, and a queue of pressed keys
 * with their modifier bits.
 *
 * Invariants callers rely on:
 * - A queued code is 16 bits: the key code in the low byte, plus
 *   KEY_SHIFTED_BIT, KEY_ALTED_BIT, KEY_CTRLED_BIT and KEY_DEBUGGED_BIT as the
 *   modifiers were held when the key went down. 0 means "no key".
 * - The queue holds at most KEY_QUEUE_SIZE - 1 keys; further presses are
 *   dropped, but held state and counts still change.
 * - Before key_init every reading operation returns 0 and recording does
 *   nothing; key_down_state is all zero.
 * - All key state is guarded by one SDL mutex that the holding thread may take
 *   again (key_init holds it while it flushes).
 */
#ifndef IO_KEY_H
#define IO_KEY_H

#include "globalincs/pstypes.h"

#define NUM_KEYS 256
#define KEY_QUEUE_SIZE 16
#define KEY_FILTER_MAX 64

// Modifier bits of queued codes.
#define KEY_MASK 0x00FF
#define KEY_DEBUGGED_BIT 0x0800
#define KEY_SHIFTED_BIT 0x1000
#define KEY_ALTED_BIT 0x2000
#define KEY_CTRLED_BIT 0x4000

// Key codes (set-1 scan codes; extended keys have 0x80 added).
#define KEY_ESC 0x01
#define KEY_1 0x02
#define KEY_2 0x03
#define KEY_3 0x04
#define KEY_4 0x05
#define KEY_5 0x06
#define KEY_6 0x07
#define KEY_7 0x08
#define KEY_8 0x09
#define KEY_9 0x0A
#define KEY_0 0x0B
#define KEY_MINUS 0x0C
#define KEY_EQUAL 0x0D
#define KEY_BACKSP 0x0E
#define KEY_TAB 0x0F
#define KEY_Q 0x10
#define KEY_W 0x11
#define KEY_E 0x12
#define KEY_R 0x13
#define KEY_T 0x14
#define KEY_Y 0x15
#define KEY_U 0x16
#define KEY_I 0x17
#define KEY_O 0x18
#define KEY_P 0x19
#define KEY_LBRACKET 0x1A
#define KEY_RBRACKET 0x1B
#define KEY_ENTER 0x1C
#define KEY_LCTRL 0x1D
#define KEY_A 0x1E
#define KEY_S 0x1F
#define KEY_D 0x20
#define KEY_F 0x21
#define KEY_G 0x22
#define KEY_H 0x23
#define KEY_J 0x24
#define KEY_K 0x25
#define KEY_L 0x26
#define KEY_SEMICOLON 0x27
#define KEY_RAPOSTRO 0x28
#define KEY_LAPOSTRO 0x29
#define KEY_LSHIFT 0x2A
#define KEY_BACKSLASH 0x2B
#define KEY_Z 0x2C
#define KEY_X 0x2D
#define KEY_C 0x2E
#define KEY_V 0x2F
#define KEY_B 0x30
#define KEY_N 0x31
#define KEY_M 0x32
#define KEY_COMMA 0x33
#define KEY_PERIOD 0x34
#define KEY_SLASH 0x35
#define KEY_RSHIFT 0x36
#define KEY_PADMULTIPLY 0x37
#define KEY_LALT 0x38
#define KEY_SPACEBAR 0x39
#define KEY_CAPSLOCK 0x3A
#define KEY_F1 0x3B
#define KEY_F2 0x3C
#define KEY_F3 0x3D
#define KEY_F4 0x3E
#define KEY_F5 0x3F
#define KEY_F6 0x40
#define KEY_F7 0x41
#define KEY_F8 0x42
#define KEY_F9 0x43
#define KEY_F10 0x44
#define KEY_NUMLOCK 0x45
#define KEY_PAUSE 0x45  // shares the code of Num Lock
#define KEY_SCROLLOCK 0x46
#define KEY_PAD7 0x47
#define KEY_PAD8 0x48
#define KEY_PAD9 0x49
#define KEY_PADMINUS 0x4A
#define KEY_PAD4 0x4B
#define KEY_PAD5 0x4C
#define KEY_PAD6 0x4D
#define KEY_PADPLUS 0x4E
#define KEY_PAD1 0x4F
#define KEY_PAD2 0x50
#define KEY_PAD3 0x51
#define KEY_PAD0 0x52
#define KEY_PADPERIOD 0x53
#define KEY_EXTRA_BACKSLASH 0x56  // the extra key of 102-key boards, read as 0x2B
#define KEY_F11 0x57
#define KEY_F12 0x58
#define KEY_PADENTER 0x9C
#define KEY_RCTRL 0x9D
#define KEY_FAKE_SHIFT 0xAA  // never queued
#define KEY_PADDIVIDE 0xB5
#define KEY_PRINT_SCRN 0xB7
#define KEY_RALT 0xB8
#define KEY_BREAK 0xC6
#define KEY_HOME 0xC7
#define KEY_UP 0xC8
#define KEY_PAGEUP 0xC9
#define KEY_LEFT 0xCB
#define KEY_RIGHT 0xCD
#define KEY_END 0xCF
#define KEY_DOWN 0xD0
#define KEY_PAGEDOWN 0xD1
#define KEY_INSERT 0xD2
#define KEY_DELETE 0xD3

// Held while another key goes down, it adds KEY_DEBUGGED_BIT when developer
// keys are allowed.
#define KEY_DEBUG_KEY KEY_LAPOSTRO

// 1 while the key is held, indexed by key code. Read directly by the controls.
extern ubyte key_down_state[NUM_KEYS];

// Once: creates the mutex, builds the key table for the current language,
// clears all state and the filter, registers key_close at exit.
void key_init();
// At exit: clears the ready flag and destroys the mutex.
void key_close();
// Fills the SDL symbol table from the language (German or any other).
void key_map_init();
// The key code of an SDL key symbol; 0 when the symbol has none (or the table
// has not been built).
int key_code_from_symbol(int sdl_symbol);

// Records one key event (pressed 1 or released 0) that happened latency_ms ago.
// Called by the event pump with latency 0.
void key_record_event(int code, int pressed, uint latency_ms);

// The next queued code, or 0 when the queue is empty or the module not ready.
int key_get_next();
// As key_get_next, but keeps polling the OS while the queue is empty; 0 only
// when the module is not ready.
int key_wait_next();
// True when a key waits in the queue.
int key_pending();
// Empties the queue and releases every key (times set to now, counts 0).
void key_flush();

// Presses of the key since the last call (resets the count); 0 for codes
// outside 0 to 255.
int key_down_count(int code);
// Part of the time since the last call for this key during which it was held,
// 0 to 1; 0 for codes outside 0 to 255.
float key_down_fraction(int code);

// Character of a queued code (the shift bit picks the shifted table); 255 when
// the module is not ready, the low byte is above 126 or the key types nothing.
int key_to_ascii(int code);

// Empties the key filter (every entry -1, count 0).
void key_clear_filter();

// Level start: samples whether the running game is a single-player game (the
// debug modifier is only given there) and resets the per-level press counters.
void key_level_init();

// What the keyboard asks the game before it gives the debug modifier: whether
// the running game is a single-player game (asked by key_level_init) and
// whether cheats are on (asked at each press). The game installs them at
// start-up; null: no, so the modifier needs a single-player game to be
// installed.
typedef bool (*key_game_flag_fn)();
void key_set_game_sources(key_game_flag_fn single_player, key_game_flag_fn cheats);

#endif
