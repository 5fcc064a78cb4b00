/*
 * Translates SDL key symbols to key codes and tracks, per code, whether the key is held, for how
 * long and how often it was pressed. key_init has to come first: it creates the mutex, fills the
 * tables and raises Key_ready, which recording and reading test before they touch key state.
 * Events enter through key_record_event, which updates held state and counts and then queues the
 * code with its modifier bits; key_get_next and key_wait_next take codes out, and key_to_ascii
 * turns them into characters. Reading a count or a fraction uses it up.
 */
#include "io/key.h"

#include <SDL.h>

#include "cmdline/cmdline.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "osapi/osapi.h"

ubyte key_down_state[NUM_KEYS];

namespace {

// Hold time is kept in two parts: held_ms sums the holds that have ended, while a hold still going
// on is measured from went_down_ms, which key_down_fraction moves forward as it takes time out.
struct key_info {
    uint went_down_ms;  // last press, or when the down time was last taken
    uint held_ms;       // down time accumulated at releases since last taken
    uint checked_ms;    // last key_down_fraction for this key
    int press_count;    // presses since key_down_count last read it
};

struct key_queue_entry {
    ushort code;
    uint time_ms;
};

int Key_ready = 0;
int Key_exit_registered = 0;
SDL_mutex *Key_mutex = nullptr;

ubyte Key_map[SDLK_LAST];
key_info Key_info[NUM_KEYS];

key_queue_entry Key_queue[KEY_QUEUE_SIZE];
int Key_queue_head = 0;  // next to read
int Key_queue_tail = 0;  // next to write; head == tail means empty

int Key_filter[KEY_FILTER_MAX];
int Key_filter_count = 0;

// Sampled at level start: debug modifiers exist only in single-player games.
int Key_single_player_game = 0;
// Per-level press counters; kept for the level-start reset, nothing reads them.
int Key_level_presses[NUM_KEYS];

// Characters of codes 0 to 126, unshifted and shifted; 255 types nothing.
ubyte Ascii_plain[127];
ubyte Ascii_shifted[127];
int Ascii_built = 0;

// Does nothing while there is no mutex, so functions that lock can also run before key_init or
// after key_close.
void key_lock()
{
    if (Key_mutex) {
        SDL_mutexP(Key_mutex);
    }
}

void key_unlock()
{
    if (Key_mutex) {
        SDL_mutexV(Key_mutex);
    }
}

// The length comes from plain alone, so shifted must be at least as long. With first_code 0x10,
// 'q' and 'Q' go to 0x10, and the twelfth pair, ']' and '}', goes to 0x1B.
void ascii_set_run(int first_code, const char *plain, const char *shifted)
{
    size_t n = strlen(plain);
    for (size_t i = 0; i < n; i++) {
        Ascii_plain[first_code + i] = (ubyte)plain[i];
        Ascii_shifted[first_code + i] = (ubyte)shifted[i];
    }
}

void ascii_tables_build()
{
    if (Ascii_built) {
        return;
    }
    // Has to come before the runs, which leave gaps: 0x0E and 0x1C, for example, keep 255 and so
    // read as typing nothing.
    memset(Ascii_plain, 255, sizeof(Ascii_plain));
    memset(Ascii_shifted, 255, sizeof(Ascii_shifted));
    ascii_set_run(0x02, "1234567890-=", "!@#$%^&*()_+");
    ascii_set_run(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
    ascii_set_run(0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    ascii_set_run(0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    Ascii_plain[0x37] = '*';
    Ascii_plain[0x39] = ' ';
    Ascii_shifted[0x39] = ' ';
    Ascii_built = 1;
}

void key_map_range(const SDLKey *symbols, int count, int first_code)
{
    for (int i = 0; i < count; i++) {
        Key_map[symbols[i]] = (ubyte)(first_code + i);
    }
}

struct key_map_pair {
    SDLKey symbol;
    int code;
};

void key_map_pairs(const key_map_pair *pairs, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        Key_map[pairs[i].symbol] = (ubyte)pairs[i].code;
    }
}

// The French keyboard puts some letters where the default layout has others;
// key codes name the positions the game's bindings expect.
int key_french_position(int code)
{
    // Rearranges codes one to one, so no two keys end up on the same code: 0x10 and 0x1E swap,
    // 0x11 and 0x2C swap, and 0x27, 0x32 and 0x33 rotate. SDLK_a arrives as 0x1E and leaves as
    // 0x10, the code of KEY_Q.
    switch (code) {
    case 0x10:
        return 0x1E;
    case 0x11:
        return 0x2C;
    case 0x1E:
        return 0x10;
    case 0x27:
        return 0x32;
    case 0x2C:
        return 0x11;
    case 0x32:
        return 0x33;
    case 0x33:
        return 0x27;
    default:
        return code;
    }
}

key_game_flag_fn Key_single_player_source = nullptr;
key_game_flag_fn Key_cheats_source = nullptr;

int key_debug_allowed()
{
    // Cheats are asked for at each call, so a change takes effect with the next press, whereas the
    // single-player flag holds the answer from the last key_level_init. The callback runs while
    // key_record_event holds the key lock.
    const bool cheats = Key_cheats_source && Key_cheats_source();
    return (cheats || Cmdline_ktitpwlczdq) && Key_single_player_game;
}

// Flush without the ready check: key_init uses it before the flag is set.
void key_flush_state()
{
    key_lock();
    uint now = (uint)timer_milliseconds();
    Key_queue_head = 0;
    Key_queue_tail = 0;
    for (int i = 0; i < NUM_KEYS; i++) {
        key_down_state[i] = 0;
        // Both times restart at now, so no hold or interval from before the flush enters the next
        // fraction. The later release of a key that was down adds nothing.
        Key_info[i].went_down_ms = now;
        Key_info[i].checked_ms = now;
        Key_info[i].held_ms = 0;
        Key_info[i].press_count = 0;
    }
    key_unlock();
}

}  // namespace

void key_map_init()
{
    // Starting from zeros lets a later call change the language without keeping entries from the
    // other branch below.
    memset(Key_map, 0, sizeof(Key_map));

    Key_map[SDLK_ESCAPE] = KEY_ESC;
    static const SDLKey digits[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9, SDLK_0};
    key_map_range(digits, 10, KEY_1);
    static const SDLKey row_q[] = {SDLK_q, SDLK_w, SDLK_e, SDLK_r, SDLK_t, SDLK_y, SDLK_u, SDLK_i, SDLK_o, SDLK_p};
    key_map_range(row_q, 10, KEY_Q);
    static const SDLKey row_a[] = {SDLK_a, SDLK_s, SDLK_d, SDLK_f, SDLK_g, SDLK_h, SDLK_j, SDLK_k, SDLK_l};
    key_map_range(row_a, 9, KEY_A);
    static const SDLKey row_z[] = {SDLK_z, SDLK_x, SDLK_c, SDLK_v, SDLK_b, SDLK_n, SDLK_m};
    key_map_range(row_z, 7, KEY_Z);
    static const SDLKey function_keys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5,
                                           SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10};
    key_map_range(function_keys, 10, KEY_F1);
    // Listed in code order, 0x47 to 0x53, with minus and plus ending their rows: SDLK_KP_PLUS is
    // entry 7 and gets 0x47 + 7 = 0x4E.
    static const SDLKey keypad[] = {SDLK_KP7, SDLK_KP8, SDLK_KP9, SDLK_KP_MINUS, SDLK_KP4, SDLK_KP5, SDLK_KP6,
                                    SDLK_KP_PLUS, SDLK_KP1, SDLK_KP2, SDLK_KP3, SDLK_KP0, SDLK_KP_PERIOD};
    key_map_range(keypad, 13, KEY_PAD7);

    static const key_map_pair common[] = {
        {SDLK_BACKSPACE, KEY_BACKSP}, {SDLK_TAB, KEY_TAB},
        {SDLK_RETURN, KEY_ENTER}, {SDLK_SPACE, KEY_SPACEBAR},
        {SDLK_LSHIFT, KEY_LSHIFT}, {SDLK_RSHIFT, KEY_RSHIFT},
        {SDLK_LCTRL, KEY_LCTRL}, {SDLK_RCTRL, KEY_RCTRL},
        {SDLK_LALT, KEY_LALT}, {SDLK_RALT, KEY_RALT},
        {SDLK_CAPSLOCK, KEY_CAPSLOCK}, {SDLK_NUMLOCK, KEY_NUMLOCK},
        {SDLK_SCROLLOCK, KEY_SCROLLOCK}, {SDLK_F11, KEY_F11},
        {SDLK_F12, KEY_F12}, {SDLK_KP_MULTIPLY, KEY_PADMULTIPLY},
        {SDLK_KP_DIVIDE, KEY_PADDIVIDE}, {SDLK_KP_ENTER, KEY_PADENTER},
        {SDLK_HOME, KEY_HOME}, {SDLK_UP, KEY_UP},
        {SDLK_PAGEUP, KEY_PAGEUP}, {SDLK_LEFT, KEY_LEFT},
        {SDLK_RIGHT, KEY_RIGHT}, {SDLK_END, KEY_END},
        {SDLK_DOWN, KEY_DOWN}, {SDLK_PAGEDOWN, KEY_PAGEDOWN},
        {SDLK_INSERT, KEY_INSERT}, {SDLK_DELETE, KEY_DELETE},
        {SDLK_PRINT, KEY_PRINT_SCRN}, {SDLK_BREAK, KEY_BREAK},
        {SDLK_PAUSE, KEY_PAUSE},
    };
    key_map_pairs(common, sizeof(common) / sizeof(common[0]));

    // Punctuation follows the printed layout: a German keyboard reports the
    // characters of its own keys (the umlauts as SDL's "world" symbols), which
    // are mapped back to the positions they occupy.
    if (Lcl_language_german) {
        static const key_map_pair german[] = {
            {SDLK_HASH, 0x2B}, {SDLK_PLUS, 0x1B}, {SDLK_COMMA, 0x33},
            {SDLK_MINUS, 0x35}, {SDLK_PERIOD, 0x34}, {SDLK_CARET, 0x29},
            {SDLK_WORLD_20, 0x0D}, {SDLK_WORLD_63, 0x0C}, {SDLK_WORLD_68, 0x28},
            {SDLK_WORLD_86, 0x27}, {SDLK_WORLD_92, 0x1A},
        };
        key_map_pairs(german, sizeof(german) / sizeof(german[0]));
    } else {
        static const key_map_pair other[] = {
            {SDLK_QUOTE, 0x28}, {SDLK_COMMA, 0x33}, {SDLK_MINUS, 0x0C},
            {SDLK_PERIOD, 0x34}, {SDLK_SLASH, 0x35}, {SDLK_SEMICOLON, 0x27},
            {SDLK_EQUALS, 0x0D}, {SDLK_LEFTBRACKET, 0x1A}, {SDLK_BACKSLASH, 0x2B},
            {SDLK_RIGHTBRACKET, 0x1B}, {SDLK_BACKQUOTE, 0x29},
        };
        key_map_pairs(other, sizeof(other) / sizeof(other[0]));
    }
}

int key_code_from_symbol(int sdl_symbol)
{
    if (sdl_symbol < 0 || sdl_symbol >= SDLK_LAST) {
        return 0;
    }
    return Key_map[sdl_symbol];
}

void key_init()
{
    if (Key_ready) {
        return;
    }
    if (!Key_mutex) {
        Key_mutex = SDL_CreateMutex();
    }
    ascii_tables_build();
    key_map_init();

    // Flushing while holding the lock takes it a second time: SDL's mutexes
    // are recursive for the thread that holds them.
    key_lock();
    key_flush_state();
    key_clear_filter();
    Key_single_player_game = 0;
    memset(Key_level_presses, 0, sizeof(Key_level_presses));
    // Raised last, once the tables and state are filled, because the other functions take it as
    // leave to use them.
    Key_ready = 1;
    key_unlock();

    if (!Key_exit_registered) {
        Key_exit_registered = 1;
        atexit(key_close);
    }
}

void key_close()
{
    if (!Key_ready) {
        return;
    }
    key_lock();
    // Cleared before the mutex is destroyed, so calls that start later return at their ready test.
    // key_init can then open the module again with a new mutex.
    Key_ready = 0;
    key_unlock();
    if (Key_mutex) {
        SDL_DestroyMutex(Key_mutex);
        Key_mutex = nullptr;
    }
}

void key_set_game_sources(key_game_flag_fn single_player, key_game_flag_fn cheats)
{
    Key_single_player_source = single_player;
    Key_cheats_source = cheats;
}

void key_level_init()
{
    if (!Key_ready) {
        return;
    }
    key_lock();
    Key_single_player_game = (Key_single_player_source && Key_single_player_source()) ? 1 : 0;
    memset(Key_level_presses, 0, sizeof(Key_level_presses));
    key_unlock();
}

// Held state and counts change before the queue is considered, so a press that is dropped or
// filtered out still counts. Releases are never queued.
void key_record_event(int code, int pressed, uint latency_ms)
{
    if (!Key_ready || code < 0 || code >= NUM_KEYS) {
        return;
    }
    key_lock();

    // Both translations come before any state is touched and apply to presses and releases alike,
    // so a release finds the slot its press used.
    if (code == KEY_EXTRA_BACKSLASH) {
        code = KEY_BACKSLASH;
    }
    if (Lcl_language_french) {
        code = key_french_position(code);
    }

    uint t = (uint)timer_milliseconds() - latency_ms;
    key_info &info = Key_info[code];

    if (!pressed) {
        if (key_down_state[code]) {
            key_down_state[code] = 0;
            // A release stamped before its press (latency) adds nothing.
            if ((int)(t - info.went_down_ms) < 0) {
                // The signed cast makes a backward step negative: a press at 1000 and a release at
                // 980 give -20, which as an unsigned number would be a huge hold time.
                info.held_ms = 0;
            } else {
                info.held_ms += t - info.went_down_ms;
            }
        }
        key_unlock();
        return;
    }

    // A repeated press of a held key skips this, so its start time and counts stay as they are,
    // yet it is queued again below.
    if (!key_down_state[code]) {
        info.went_down_ms = t;
        key_down_state[code] = 1;
        info.press_count++;
        Key_level_presses[code]++;
    }

    if (code != KEY_FAKE_SHIFT) {
        int queued = code;
        // The state of the key itself is already set, so a modifier carries its own bit: left
        // Shift alone is queued as 0x102A, and A with Shift held as 0x101E.
        if (key_down_state[KEY_LSHIFT] || key_down_state[KEY_RSHIFT]) {
            queued |= KEY_SHIFTED_BIT;
        }
        if (key_down_state[KEY_LALT] || key_down_state[KEY_RALT]) {
            queued |= KEY_ALTED_BIT;
        }
        if (key_down_state[KEY_LCTRL] || key_down_state[KEY_RCTRL]) {
            queued |= KEY_CTRLED_BIT;
        }
        if (key_down_state[KEY_DEBUG_KEY] && key_debug_allowed()) {
            queued |= KEY_DEBUGGED_BIT;
        }

        int accept = (queued != 0);
        int next_tail = (Key_queue_tail + 1) % KEY_QUEUE_SIZE;
        // One slot stays free because equal indices mean empty. With head 0 and tail 15 the next
        // tail would be 0, so the press is dropped with 15 keys waiting.
        if (accept && next_tail == Key_queue_head) {
            accept = 0;  // full: dropped
        }
        // An empty filter lets everything through; otherwise the whole value must match, modifier
        // bits included, so an entry of 0x1E does not admit 0x101E.
        if (accept && Key_filter_count > 0) {
            accept = 0;
            for (int i = 0; i < Key_filter_count; i++) {
                if (Key_filter[i] == queued) {
                    accept = 1;
                    break;
                }
            }
        }
        if (accept) {
            Key_queue[Key_queue_tail].code = (ushort)queued;
            Key_queue[Key_queue_tail].time_ms = t;
            Key_queue_tail = next_tail;
        }
    }
    key_unlock();
}

int key_get_next()
{
    if (!Key_ready) {
        return 0;
    }
    int code = 0;
    key_lock();
    if (Key_queue_head != Key_queue_tail) {
        code = Key_queue[Key_queue_head].code;
        Key_queue_head = (Key_queue_head + 1) % KEY_QUEUE_SIZE;
    }
    key_unlock();
    return code;
}

int key_wait_next()
{
    if (!Key_ready) {
        return 0;
    }
    for (;;) {
        int code = key_get_next();
        if (code) {
            return code;
        }
        // key_get_next also returns 0 once the module is closed, so without this test the loop
        // would never end.
        if (!Key_ready) {
            return 0;
        }
        os_poll();
    }
}

int key_pending()
{
    if (!Key_ready) {
        return 0;
    }
    key_lock();
    int pending = (Key_queue_head != Key_queue_tail);
    key_unlock();
    return pending;
}

void key_flush()
{
    if (!Key_ready) {
        return;
    }
    key_flush_state();
}

int key_down_count(int code)
{
    if (!Key_ready || code < 0 || code >= NUM_KEYS) {
        return 0;
    }
    key_lock();
    // Read and reset under one lock, so a press recorded by another thread falls into either this
    // count or the next.
    int count = Key_info[code].press_count;
    Key_info[code].press_count = 0;
    key_unlock();
    return count;
}

float key_down_fraction(int code)
{
    if (!Key_ready || code < 0 || code >= NUM_KEYS) {
        return 0.0f;
    }
    key_lock();
    key_info &info = Key_info[code];
    uint now = (uint)timer_milliseconds();
    uint elapsed = now - info.checked_ms;
    info.checked_ms = now;

    float result;
    // Keeps a second call within the same millisecond from dividing by zero; the answer is then
    // simply whether the key is down.
    if (elapsed <= 1) {
        info.went_down_ms = now;
        result = key_down_state[code] ? 1.0f : 0.0f;
    } else {
        uint down;
        // Last asked at 1000 and now at 1100, a key held since 1040 gives 60 / 100 = 0.6; had it
        // been released at 1070, held_ms would give 30 / 100 = 0.3.
        if (key_down_state[code]) {
            down = now - info.went_down_ms;
            info.went_down_ms = now;
        } else {
            down = info.held_ms;
            info.held_ms = 0;
        }
        result = (float)down / (float)elapsed;
        // Time held before an earlier check can be picked up late; never
        // report more than the whole interval.
        if (result > 1.0f) {
            // Holds from 0 to 80 and from 90 on, checked at 0 and 100, report 10 / 100 and leave
            // 80 in held_ms. A release at 105 makes it 85, so a check at 110 would give 8.5
            // without the cap.
            result = 1.0f;
        }
    }
    key_unlock();
    return result;
}

int key_to_ascii(int code)
{
    if (!Key_ready) {
        return 255;
    }
    // Of the modifiers only Shift matters here: 0x101E gives 'A' and 0x001E gives 'a'. Extended
    // keys such as KEY_UP, 0xC8, lie past the tables.
    int low = code & KEY_MASK;
    if (low > 126) {
        return 255;
    }
    return (code & KEY_SHIFTED_BIT) ? Ascii_shifted[low] : Ascii_plain[low];
}

void key_clear_filter()
{
    key_lock();
    for (int i = 0; i < KEY_FILTER_MAX; i++) {
        Key_filter[i] = -1;
    }
    Key_filter_count = 0;
    key_unlock();
}

