// The world of the training operator tests: the query operators' mission
// world with "Alpha 1" as the player's ship (object, ship and AI record), the
// ticker under the test's control, the default key bindings with no control
// action used, an empty training context and target trackers that have never
// seen a target. Everything the rows change on these records is put back
// afterwards.
#ifndef TEST_PARSE_SEXP_TRAINING_FIXTURE_H
#define TEST_PARSE_SEXP_TRAINING_FIXTURE_H

#include "sexp/sexp_query_fixture.h"

#include "ai/ai.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "mission/missiontraining.h"
#include "sexp/sexp.h"

namespace sexptraining {

// The ticker at which every test starts.
const int START_TICKER = 100000;

class TrainingWorldTest : public sexpquery::QueryWorldTest {
protected:
    void SetUp() override
    {
        sexpquery::QueryWorldTest::SetUp();
        saved_player_ai = Player_ai;
        saved_context = Training_context;
        saved_control.save(&Control_config);
        saved_frametime = flFrametime;
        play_as(alpha1);
        timestamp_set_ticker(START_TICKER);
        control_bindings_reset_defaults();
        control_config_clear_used();
        Training_context = {0, -1, 0.0f, 0, -1, 0, 0, 0, 0};
        forget_trackers();
        Training_failed = 0;
    }
    void TearDown() override
    {
        training_messages_kill();
        Training_failed = 0;
        Player_ai = saved_player_ai;
        Training_context = saved_context;
        saved_control.restore();
        flFrametime = saved_frametime;
        forget_trackers();
        sexpquery::QueryWorldTest::TearDown();
    }

public:
    // The ship at objnum becomes the player's, with its AI record.
    void play_as(int objnum)
    {
        make_player(objnum);
        Player_ship = &ship_at(objnum);
        Player_ai = Player_ship->ai_index >= 0 ? &Ai_info[Player_ship->ai_index] : nullptr;
    }
    static void forget_trackers()
    {
        Sexp_player_target = SEXP_UNINITIALIZED;
        Sexp_player_target_subsys = nullptr;
        Sexp_player_target_stamp = 0;
        Sexp_player_lock = SEXP_UNINITIALIZED;
        Sexp_player_lock_stamp = 0;
    }
    // The per-frame update of the training context at the ticker.
    static void track_at(int ticker)
    {
        timestamp_set_ticker(ticker);
        game_track_player_status();
    }
    // The formula read, checked and evaluated once at the ticker.
    int eval_ticker(const char *formula, int ticker, int *value = nullptr)
    {
        timestamp_set_ticker(ticker);
        return eval_at(formula, mission_time / 65536.0, value);
    }

    // The same without the syntax check (names the checker would refuse).
    int eval_raw(const char *formula, int ticker, int *value = nullptr)
    {
        timestamp_set_ticker(ticker);
        const int node = read(formula);
        EXPECT_GE(node, 0) << formula;
        const int r = sexp_eval(node);
        if (value) {
            *value = node >= 0 ? Sexp_nodes[node].value : 0;
        }
        return r;
    }

    ai_info *saved_player_ai = nullptr;
    training_context saved_context = {};
    sexpquery::saved_bytes<control_config_item[CONTROL_ACTION_COUNT + 1]> saved_control;
    float saved_frametime = 0.0f;
};

}  // namespace sexptraining

#endif
