/*
 * The settings file "cv2_core.ini" in the user folder.
 */
#ifndef OSAPI_OSREGISTRY_H
#define OSAPI_OSREGISTRY_H

// The value of a key as a decimal integer, or the default when the file, the
// section or the key is missing. A null section is the default section.
unsigned int settings_read_uint(const char *section, const char *name, unsigned int default_value);

#endif
