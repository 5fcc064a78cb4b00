// The red alert of our bundled campaign, played headless on the game's own
// road (the mission runner in campaign mode): "nw-strike" calls the
// "red-alert" operator when the Anvil falls or at 1:40, the countdown
// polled as the HUD polls it ends the mission four seconds later with Alpha wing stored and the campaign moved
// on to "nw-recall"; that red-alert mission's start puts the stored hull
// and banks back onto Alpha wing.

#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"

#include "gamesequence/gamesequence.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using missionrunner::MissionRunner;

const red_alert_ship_status *stored(const char *name)
{
    for (int i = 0; i < Red_alert_num_slots; i++) {
        if (!strcasecmp(Red_alert_wingman_status[i].name, name)) {
            return &Red_alert_wingman_status[i];
        }
    }
    return nullptr;
}

bool posted(const MissionRunner &runner, int event)
{
    const std::vector<int> events = runner.posted_events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

class RedAlertCampaignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Red_alert_num_slots = 0;
        Red_alert_new_mission_timestamp = 0;
        memset(Red_alert_wingman_status, 0, sizeof(Red_alert_wingman_status));
    }
    void TearDown() override
    {
        Red_alert_num_slots = 0;
        Red_alert_new_mission_timestamp = 0;
        mission_campaign_clear();
    }
};

TEST_F(RedAlertCampaignTest, TheStrikeEndsInARedAlertAndTheRecallFliesOnWithAlphaWing)
{
    red_alert_ship_status alpha1 = {}, alpha2 = {}, alpha3 = {};
    {
        MissionRunner strike;
        strike.use_bundled_data();
        strike.set_campaign("Corvessan2");
        ASSERT_TRUE(strike.start("nw-strike.cv2"));
        EXPECT_FALSE(red_alert_mission());

        // The HUD's gauge polls the status every frame: 0 until the
        // operator runs (at 1:40 at the latest), then 1 while counting, and
        // the end comes four seconds after the start.
        float counting_from = -1.0f;
        strike.run_until(
            [&] {
                if (red_alert_check_status() && counting_from < 0.0f) {
                    counting_from = strike.time();
                }
                return posted(strike, GS_EVENT_START_GAME);
            },
            130.0f);
        ASSERT_TRUE(posted(strike, GS_EVENT_START_GAME)) << strike.report_text();
        EXPECT_GT(counting_from, 10.0f);
        EXPECT_LT(counting_from, 100.5f);
        EXPECT_NEAR(strike.time() - counting_from, 4.0f, 0.2f);
        EXPECT_FALSE(posted(strike, GS_EVENT_END_GAME));

        // The player's ship was kept from dying while the orders came in.
        ASSERT_GE(Player_ship ? Player_ship->objnum : -1, 0);
        EXPECT_EQ(Player_ship->ship_guardian_threshold, 1);

        // Alpha wing is stored (the wingmen keep to their idle leader, well
        // away from the fight), the scarred Alpha 2 with its damage, and
        // what is left of Beta wing, a starting wing too.
        EXPECT_GE(Red_alert_num_slots, 3);
        EXPECT_LE(Red_alert_num_slots, 5);
        ASSERT_NE(stored("Alpha 1"), nullptr);
        ASSERT_NE(stored("Alpha 2"), nullptr);
        ASSERT_NE(stored("Alpha 3"), nullptr);
        alpha1 = *stored("Alpha 1");
        alpha2 = *stored("Alpha 2");
        alpha3 = *stored("Alpha 3");
        EXPECT_LT(alpha2.hull, alpha3.hull);
        const int a2 = strike.ship_objnum("Alpha 2");
        ASSERT_GE(a2, 0);
        const float max_hull = Ships[obj_array[a2].instance].ship_max_hull_strength;
        EXPECT_LE(alpha2.hull, 0.61f * max_hull);
        EXPECT_GT(alpha2.hull, 0.0f);
        EXPECT_EQ(alpha2.ship_class, ship_class_lookup_by_name("Kestrel"));
        // The banks carried into the recall are the strike's own, not empty:
        // Alpha 1's second bank holds its artillery tags.
        EXPECT_EQ(alpha1.wep[4], weapon_class_lookup_by_name("Artillery Tag"));
        EXPECT_GT(alpha1.wep_count[4], 0);
        EXPECT_GT(alpha2.wep_count[3], 0);
        EXPECT_STRCASEEQ(Red_alert_precursor_mission, Mission_filename);

        // The campaign moved on to the recall.
        EXPECT_STREQ(Current_mission_filename, "nw-recall.cv2");
    }

    MissionRunner recall;
    recall.use_bundled_data();
    recall.set_campaign("Corvessan2");
    ASSERT_TRUE(recall.start("nw-recall.cv2"));
    EXPECT_TRUE(red_alert_mission());
    ASSERT_EQ(Briefings[0].num_stages, 1);
    EXPECT_STREQ(Briefings[0].stages[0].voice, "alert_orders.ogg");

    for (const red_alert_ship_status *want : {&alpha1, &alpha2, &alpha3}) {
        SCOPED_TRACE(want->name);
        const int objnum = recall.ship_objnum(want->name);
        ASSERT_GE(objnum, 0) << recall.report_text();
        const ship *shipp = &Ships[obj_array[objnum].instance];
        EXPECT_FLOAT_EQ(obj_array[objnum].hull_strength, want->hull);
        EXPECT_EQ(shipp->ship_class, want->ship_class);
        for (int i = 0; i < 3; i++) {
            if (want->wep[i] >= 0) {
                EXPECT_EQ(shipp->weapons.primary_bank_weapons[i], want->wep[i]) << "primary " << i;
            }
        }
        for (int j = 0; j < 4; j++) {
            if (want->wep[3 + j] >= 0) {
                EXPECT_EQ(shipp->weapons.secondary_bank_weapons[j], want->wep[3 + j]) << "secondary " << j;
                EXPECT_EQ(shipp->weapons.secondary_bank_ammo[j], want->wep_count[3 + j]) << "secondary " << j;
            }
        }
    }
    EXPECT_GE(recall.ship_objnum("Depot 1"), 0);
}

}  // namespace
