/*
 * The multiplayer tab of the options screen. The options screen owns the
 * window; this tab adds its gadgets to it when first shown in a visit, and
 * is shown, hidden, run and drawn by the options screen.
 */
#ifndef NETWORK_OPTIONSMULTI_H
#define NETWORK_OPTIONSMULTI_H

#include "globalincs/pstypes.h"

class UI_WINDOW;

// First visit of the tab in one opening of the options screen: its gadgets
// in the options screen's window.
void options_multi_init(UI_WINDOW *wnd);
// The tab becomes current.
void options_multi_show();
// Another tab becomes current: the tab's gadgets are hidden.
void options_multi_close();
// At the options screen's close: releases what the tab loaded.
void options_multi_free();
// One frame of the tab with the key the window left over.
void options_multi_do_frame(int key);
// Draws the microphone test after the gadgets.
void options_multi_draw_mic_test();
// Keeps the values edited on the tab (the options screen was accepted).
void options_multi_accept();
// The tab's background bitmap, -1 none.
int options_multi_background_bitmap();
// 1 while the login, password or squad box has the keyboard focus.
int options_multi_login_has_focus();
// 1 while the address input is open: Escape then only closes it.
int options_multi_address_input_open();
// One chunk of the microphone test's capture: the raw samples are kept for
// the waveform, the compressed data decoded onto the end of the test buffer
// while it has room.
void options_multi_voice_chunk(const ubyte *raw, int raw_length, const ubyte *compressed, int compressed_length,
                               int decoded_length, double gain);

#endif
