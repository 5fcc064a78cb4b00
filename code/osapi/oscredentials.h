/*
 * A small store for user secrets (the tracker password), kept apart from the
 * settings file.
 *
 * Invariants callers rely on:
 * - The store is one file, OS_CREDENTIALS_FILE_NAME in the user folder
 *   ($HOME/Library/MRV Zorevoze). Every write replaces it whole through a
 *   fresh file created with mode 0600, so it is never readable by others and
 *   never left half written.
 * - Nothing here writes a secret to a log, stdout or stderr.
 * - Names are 1 to OS_CREDENTIAL_NAME_MAX characters of letters, digits,
 *   "_", "." and "-"; any other name is refused.
 * - The user folder is not created here; without it (or without HOME) every
 *   write fails and reads find nothing.
 */
#ifndef OSAPI_OSCREDENTIALS_H
#define OSAPI_OSCREDENTIALS_H

#include "globalincs/pstypes.h"

#define OS_CREDENTIALS_FILE_NAME "cv2_credentials"
#define OS_CREDENTIAL_NAME_MAX 64
// The name under which the tracker password is kept.
#define OS_CREDENTIAL_TRACKER_PASSWORD "tracker_password"

// Stores secret under name, replacing an older one. Returns 1 when the store
// was written, 0 when it was not (bad name, no user folder, unreadable old
// store, write error); the old store is then left as it was.
int os_credential_set(const char *name, const char *secret);

// Copies the secret stored under name into out (out_size > 0). Returns 1 when
// found, 0 when there is none, -1 when it does not fit or the store cannot be
// read; out is empty unless the result is 1.
int os_credential_get(const char *name, char *out, size_t out_size);

// Removes the secret stored under name. Returns 1 when the store no longer
// holds it (also when it never did), 0 when the store could not be changed.
int os_credential_remove(const char *name);

#endif
