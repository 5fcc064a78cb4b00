/*
 * Screen-capture state shared with its tests: the screenshot count, -1
 * until it is read from the settings file.
 */
#ifndef GRAPHICS_GRSCREENCAP_INTERNAL_H
#define GRAPHICS_GRSCREENCAP_INTERNAL_H

extern int Screenshot_num;

#endif
