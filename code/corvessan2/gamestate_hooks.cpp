/*
 * Empties each state's script hook during static initialisation: language 0 and chunk -1, the
 * value that the state code takes for no chunk.
 */
#include "corvessan2/corvessan2.h"

// ENGINE_STUB: filled by the reader of "scripting.tbl".
script_hook GS_state_hooks[GS_NUM_STATES] = {};

static struct gs_state_hooks_init {
    gs_state_hooks_init()
    {
        for (int i = 0; i < GS_NUM_STATES; i++) {
            GS_state_hooks[i].override_language = 0;
            GS_state_hooks[i].override_chunk = -1;
            GS_state_hooks[i].hook_language = 0;
            GS_state_hooks[i].hook_chunk = -1;
        }
    }
} gs_state_hooks_init_instance;
