/*
 * The operator values of the mission language, frozen.
 *
 * Every operator keeps the value given here for good: mission files store
 * names, but saves, network packets and the operator bodies refer to these
 * numbers. Bits 8 to 11 (value & 0xf00) are the operator's category; every
 * value is at least 0x600, so that a smaller number is a row index of the
 * operator table. Never renumber an operator; a new one takes an unused value
 * of its category.
 */
#ifndef PARSE_SEXP_OPERATORS_H
#define PARSE_SEXP_OPERATORS_H

// Operator categories (the menus that group the operators).
#define OP_CATEGORY_OBJECTIVE 0x400
// Objective and time are the two categories below 0x600. Their operators also carry 0x2000, which
// keeps them above the row indexes: 0x500 becomes 0x2500, and 0x2500 & 0xf00 still gives 0x500.
#define OP_CATEGORY_TIME 0x500
#define OP_CATEGORY_LOGICAL 0x600
// Logical and arithmetic operators start at the bare category value, without 0x2000. OP_TRUE is
// therefore the same number as OP_CATEGORY_LOGICAL, and OP_PLUS the same as
// OP_CATEGORY_ARITHMETIC; only the context tells an operator from a category.
#define OP_CATEGORY_ARITHMETIC 0x700
#define OP_CATEGORY_STATUS 0x800
#define OP_CATEGORY_CHANGE 0x900
#define OP_CATEGORY_CONDITIONAL 0xa00
#define OP_CATEGORY_AI 0xb00
#define OP_CATEGORY_TRAINING 0xc00
#define OP_CATEGORY_UNLISTED 0xd00
#define OP_CATEGORY_NAVPOINTS 0xe00
// This category has all four bits set and so equals the mask. Test for a category by masking and
// comparing for equality: value & OP_CATEGORY_GOAL_EVENT is nonzero for every operator here, as
// 0x2800 & 0xf00 is 0x800.
#define OP_CATEGORY_GOAL_EVENT 0xf00
// The mask drops the low byte as well as 0x2000, which leaves 256 values to a category. One step
// too far changes the category: 0x29ff is still a change operator, 0x2a00 is a conditional.
#define OP_CATEGORY_MASK 0xf00

// Submenus of the Change category.
#define CHANGE_SUBCATEGORY_MESSAGING 0x900
// The submenu ids count up in the low byte and keep the category bits, so 0x90d & 0xf00 is 0x900.
// The first id equals OP_CATEGORY_CHANGE, so that number alone cannot tell the category from its
// messaging submenu.
#define CHANGE_SUBCATEGORY_AI_CONTROL 0x901
// A submenu cannot be computed from an operator's value: OP_SEND_MESSAGE is 0x2901 but belongs to
// messaging, 0x900, not to 0x901. The link between operator and submenu has to be kept separately.
#define CHANGE_SUBCATEGORY_SUBSYSTEMS 0x902
#define CHANGE_SUBCATEGORY_SHIP_STATUS 0x903
#define CHANGE_SUBCATEGORY_BEAMS_AND_TURRETS 0x904
#define CHANGE_SUBCATEGORY_MISSION_AND_CAMPAIGN 0x905
#define CHANGE_SUBCATEGORY_SPECIAL 0x906
#define CHANGE_SUBCATEGORY_MODELS_AND_TEXTURES 0x907
#define CHANGE_SUBCATEGORY_COORDINATE_MANIPULATION 0x908
#define CHANGE_SUBCATEGORY_MUSIC_AND_SOUND 0x909
#define CHANGE_SUBCATEGORY_HUD 0x90a
#define CHANGE_SUBCATEGORY_CUTSCENES 0x90b
#define CHANGE_SUBCATEGORY_JUMP_NODES 0x90c
#define CHANGE_SUBCATEGORY_BACKGROUND_AND_NEBULA 0x90d


// Objectives
#define OP_IS_DESTROYED_DELAY             0x2400
// Several names here recur without the DELAY ending in the block without a menu:
// OP_IS_DESTROYED_DELAY is 0x2400, OP_IS_DESTROYED is 0x2d04. They are separate operators in
// different categories, so code that handles one does not thereby handle the other.
#define OP_IS_SUBSYSTEM_DESTROYED_DELAY   0x2401
#define OP_IS_DISABLED_DELAY              0x2402
#define OP_IS_DISARMED_DELAY              0x2403
#define OP_HAS_DOCKED_DELAY               0x2404
#define OP_HAS_UNDOCKED_DELAY             0x2405
#define OP_HAS_ARRIVED_DELAY              0x2406
#define OP_HAS_DEPARTED_DELAY             0x2407
#define OP_ARE_WAYPOINTS_DONE_DELAY       0x2408
#define OP_SHIP_TYPE_DESTROYED            0x2409
#define OP_PERCENT_SHIPS_DESTROYED        0x240a
#define OP_PERCENT_SHIPS_DISABLED         0x240b
#define OP_PERCENT_SHIPS_DISARMED         0x240c
#define OP_PERCENT_SHIPS_DEPARTED         0x240d
#define OP_DEPART_NODE_DELAY              0x240e
// The values 0x2400 to 0x240f are all in use. The next one, 0x2410, still masks to 0x400, because
// bits 4 to 7 play no part in the category.
#define OP_DESTROYED_OR_DEPARTED_DELAY    0x240f

// Time
#define OP_TIME_SHIP_DESTROYED            0x2500
#define OP_TIME_SHIP_ARRIVED              0x2501
#define OP_TIME_SHIP_DEPARTED             0x2502
#define OP_TIME_WING_DESTROYED            0x2503
#define OP_TIME_WING_ARRIVED              0x2504
#define OP_TIME_WING_DEPARTED             0x2505
#define OP_MISSION_TIME                   0x2506
#define OP_TIME_DOCKED                    0x2507
// The time operators end here without gaps, so 0x2509 is the first unused value.
#define OP_TIME_UNDOCKED                  0x2508

// Logical
#define OP_TRUE                           0x600
#define OP_FALSE                          0x601
#define OP_AND                            0x602
#define OP_AND_IN_SEQUENCE                0x603
#define OP_OR                             0x604
// The order of the lines is not the order of the values: 0x608 stands between 0x604 and 0x605. To
// choose a new value, look for the highest one rather than the last line. Here that is 0x60c,
// which leaves 0x60d free.
#define OP_NOT                            0x608
#define OP_EQUALS                         0x605
#define OP_GREATER_THAN                   0x606
#define OP_LESS_THAN                      0x607
#define OP_STRING_EQUALS                  0x609
#define OP_STRING_GREATER_THAN            0x60a
#define OP_STRING_LESS_THAN               0x60b
#define OP_HAS_TIME_ELAPSED               0x60c

// Arithmetic
#define OP_PLUS                           0x700
#define OP_MINUS                          0x701
#define OP_MUL                            0x702
#define OP_DIV                            0x703
#define OP_MOD                            0x704
#define OP_RAND                           0x705
// 0x707 comes before 0x706. Swapping the two numbers to tidy the list would make a stored 0x706
// mean another operator; only the lines may be moved.
#define OP_RAND_MULTIPLE                  0x707
#define OP_ABS                            0x706
#define OP_MIN                            0x708
#define OP_MAX                            0x709
#define OP_AVG                            0x70a

// Status
#define OP_IS_CARGO_KNOWN_DELAY           0x2800
// Status operators fill 0x2800 to 0x282f without gaps, so a new one would take 0x2830.
#define OP_CAP_SUBSYS_CARGO_KNOWN_DELAY   0x2801
#define OP_IS_CARGO                       0x2802
#define OP_IS_SHIP_VISIBLE                0x2803
#define OP_IS_SHIP_STEALTHY               0x2804
#define OP_IS_FRIENDLY_STEALTH_VISIBLE    0x2805
#define OP_IS_TAGGED                      0x2806
#define OP_HAS_BEEN_TAGGED_DELAY          0x2807
#define OP_IS_IFF                         0x2808
#define OP_IS_AI_CLASS                    0x2809
#define OP_IS_SHIP_TYPE                   0x280a
#define OP_IS_SHIP_CLASS                  0x280b
#define OP_SHIELD_RECHARGE_PCT            0x280c
#define OP_ENGINE_RECHARGE_PCT            0x280d
#define OP_WEAPON_RECHARGE_PCT            0x280e
#define OP_SHIELD_QUAD_LOW                0x280f
#define OP_PRIMARY_AMMO_PCT               0x2810
#define OP_SECONDARY_AMMO_PCT             0x2811
#define OP_GET_PRIMARY_AMMO               0x2812
#define OP_GET_SECONDARY_AMMO             0x2813
#define OP_IS_PRIMARY_SELECTED            0x2814
#define OP_IS_SECONDARY_SELECTED          0x2815
#define OP_SHIELDS_LEFT                   0x2816
#define OP_HITS_LEFT                      0x2817
#define OP_HITS_LEFT_SUBSYSTEM            0x2818
// The body gives SEXP_RESULT_NEVER once either object is gone, so whoever reads the result must
// tell such special results from a real distance.
#define OP_DISTANCE                       0x2819
// The object comes first, then the ship and its subsystem. While the ship or the subsystem cannot
// be found the result is SEXP_RESULT_NOT_YET; once the ship is logged as destroyed or departed it
// is SEXP_RESULT_NEVER.
#define OP_DISTANCE_SHIP_SUBSYSTEM        0x281a
#define OP_NUM_WITHIN_BOX                 0x281b
#define OP_SPECIAL_WARP_DIST              0x281c
#define OP_GET_OBJECT_X                   0x281d
#define OP_GET_OBJECT_Y                   0x281e
#define OP_GET_OBJECT_Z                   0x281f
#define OP_TIME_ELAPSED_LAST_ORDER        0x2820
#define OP_SKILL_LEVEL_AT_LEAST           0x2821
#define OP_NUM_SHIPS_IN_BATTLE            0x2822
#define OP_NUM_SHIPS_IN_WING              0x2823
#define OP_NUM_PLAYERS                    0x2824
#define OP_NUM_KILLS                      0x2825
#define OP_NUM_TYPE_KILLS                 0x2826
#define OP_NUM_CLASS_KILLS                0x2827
#define OP_TEAM_SCORE                     0x2828
#define OP_WAS_PROMOTION_GRANTED          0x2829
#define OP_WAS_MEDAL_GRANTED              0x282a
#define OP_CURRENT_SPEED                  0x282b
// This pair masks to the status category, 0x800, while the primary weapon pair at 0x292d and
// 0x292e masks to 0x900. Code that decides by category treats the two pairs differently.
#define OP_LOCK_SECONDARY_WEAPON          0x282c
#define OP_UNLOCK_SECONDARY_WEAPON        0x282d
#define OP_SCRIPT_EVAL_NUM                0x282e
#define OP_SCRIPT_EVAL_STRING             0x282f

// Change: Messaging and Mission Goals
#define OP_SEND_MESSAGE_LIST              0x2900
// The change blocks share one run of values, 0x2900 to 0x29ac, which does not restart at a new
// heading: messaging ends at 0x2908 and the next block begins at 0x2909. A new operator in any of
// these blocks takes its value from the end of the whole run.
#define OP_SEND_MESSAGE                   0x2901
#define OP_SEND_RANDOM_MESSAGE            0x2902
#define OP_INVALIDATE_GOAL                0x2903
#define OP_VALIDATE_GOAL                  0x2904
#define OP_SCRAMBLE_MESSAGES              0x2905
#define OP_UNSCRAMBLE_MESSAGES            0x2906
#define OP_DISABLE_BUILTIN_MESSAGES       0x2907
#define OP_ENABLE_BUILTIN_MESSAGES        0x2908

// Change: AI and IFF
#define OP_ADD_GOAL                       0x2909
#define OP_REMOVE_GOAL                    0x290a
#define OP_CLEAR_GOALS                    0x290b
#define OP_GOOD_REARM_TIME                0x290c
#define OP_GOOD_SECONDARY_TIME            0x290d
// The team goes to present ships and to the parse objects of ships still waiting. An unknown team
// name changes nothing, and the operator returns 1 all the same.
#define OP_CHANGE_IFF                     0x290e
#define OP_CHANGE_AI_CLASS                0x290f
#define OP_PROTECT_SHIP                   0x2910
#define OP_UNPROTECT_SHIP                 0x2911
#define OP_BEAM_PROTECT_SHIP              0x2912
#define OP_BEAM_UNPROTECT_SHIP            0x2913
#define OP_KAMIKAZE                       0x2914
#define OP_NOT_KAMIKAZE                   0x2915
#define OP_PLAYER_USE_AI                  0x2916
#define OP_PLAYER_NOT_USE_AI              0x2917

// Change: Subsystems and Cargo
#define OP_SABOTAGE_SUBSYSTEM             0x2918
#define OP_REPAIR_SUBSYSTEM               0x2919
#define OP_SET_SUBSYSTEM_STRENGTH         0x291a
#define OP_SUBSYS_SET_RANDOM              0x291b
#define OP_SELF_DESTRUCT                  0x291c
#define OP_TRANSFER_CARGO                 0x291d
#define OP_EXCHANGE_CARGO                 0x291e
#define OP_SET_CARGO                      0x291f
#define OP_JETTISON_CARGO_DELAY           0x2920
#define OP_CARGO_NO_DEPLETE               0x2921
#define OP_SET_SCANNED                    0x2922
#define OP_SET_UNSCANNED                  0x2923
#define OP_LOCK_ROTATING_SUBSYSTEM        0x2924
// The value missing before this line, 0x2925, belongs to OP_DO_NOTHING further down and is not
// free.
#define OP_FREE_ROTATING_SUBSYSTEM        0x2926
#define OP_REVERSE_ROTATING_SUBSYSTEM     0x2927
#define OP_ROTATING_SUBSYS_SET_TURN_TIME  0x2928
#define OP_SET_PRIMARY_AMMO               0x2929
#define OP_SET_SECONDARY_AMMO             0x292a
#define OP_SET_PRIMARY_WEAPON             0x292b
#define OP_SET_SECONDARY_WEAPON           0x292c
#define OP_LOCK_PRIMARY_WEAPON            0x292d
#define OP_UNLOCK_PRIMARY_WEAPON          0x292e

// Change: Ship Status
#define OP_SHIP_INVULNERABLE              0x292f
// Opposite operators often have neighbouring values, but no bit tells on from off: OP_PROTECT_SHIP
// is even at 0x2910, OP_SHIP_INVULNERABLE is odd at 0x292f. Code has to name both operators of a
// pair.
#define OP_SHIP_VULNERABLE                0x2930
#define OP_SHIP_GUARDIAN                  0x2931
#define OP_SHIP_NO_GUARDIAN               0x2932
#define OP_SHIP_GUARDIAN_THRESHOLD        0x2933
#define OP_SHIP_SUBSYS_GUARDIAN_THRESHOLD 0x2934
#define OP_SHIP_INVISIBLE                 0x2935
#define OP_SHIP_VISIBLE                   0x2936
#define OP_SHIP_STEALTHY                  0x2937
#define OP_SHIP_UNSTEALTHY                0x2938
#define OP_FRIENDLY_STEALTH_INVISIBLE     0x2939
#define OP_FRIENDLY_STEALTH_VISIBLE       0x293a
#define OP_SHIP_TARGETABLE_AS_BOMB        0x293b
#define OP_SHIP_UNTARGETABLE_AS_BOMB      0x293c
#define OP_SHIP_SUBSYS_TARGETABLE         0x293d
#define OP_SHIP_SUBSYS_UNTARGETABLE       0x293e
#define OP_BREAK_WARP                     0x293f
#define OP_FIX_WARP                       0x2940
#define OP_NEVER_WARP                     0x2941
#define OP_ALLOW_WARP                     0x2942

// Change: Beams and Turrets
#define OP_FIRE_BEAM                      0x2943
#define OP_BEAM_FREE                      0x2944
#define OP_BEAM_FREE_ALL                  0x2945
#define OP_BEAM_LOCK                      0x2946
#define OP_BEAM_LOCK_ALL                  0x2947
#define OP_TURRET_FREE                    0x2948
#define OP_TURRET_FREE_ALL                0x2949
#define OP_TURRET_LOCK                    0x294a
#define OP_TURRET_LOCK_ALL                0x294b
#define OP_TURRET_TAGGED_ONLY             0x294c
#define OP_TURRET_TAGGED_CLEAR            0x294d
#define OP_TURRET_TAGGED_SPECIFIC         0x294e
#define OP_TURRET_TAGGED_CLEAR_SPECIFIC   0x294f
// This value comes from near the end of the change run, since 0x294f and 0x2950 leave no room
// between them. A range test from OP_FIRE_BEAM to OP_SHIP_TURRET_TARGET_ORDER, 0x2943 to 0x2951,
// would miss it.
#define OP_TURRET_CHANGE_WEAPON           0x29a0
#define OP_TURRET_SET_TARGET_ORDER        0x2950
#define OP_SHIP_TURRET_TARGET_ORDER       0x2951

// Change: Mission and Campaign
#define OP_RED_ALERT                      0x2952
// The step from 0x2952 to 0x2954 is no free value: 0x2953 is OP_SET_SUPPORT_SHIP in the special
// block. A range test over this block would wrongly take it in.
#define OP_END_MISSION                    0x2954
#define OP_FORCE_JUMP                     0x2955
#define OP_END_CAMPAIGN                   0x2956
#define OP_GRANT_PROMOTION                0x2957
#define OP_GRANT_MEDAL                    0x2958
#define OP_ALLOW_SHIP                     0x2959
#define OP_ALLOW_WEAPON                   0x295a
#define OP_TECH_ADD_SHIPS                 0x295b
#define OP_TECH_ADD_WEAPONS               0x295c
#define OP_TECH_ADD_INTEL                 0x295d
#define OP_TECH_RESET_TO_DEFAULT          0x295e

// Change: Models and Textures
#define OP_DONT_COLLIDE_INVISIBLE         0x295f
#define OP_COLLIDE_INVISIBLE              0x2960
#define OP_CHANGE_SHIP_CLASS              0x2961
#define OP_DEACTIVATE_GLOW_POINTS         0x2962
#define OP_ACTIVATE_GLOW_POINTS           0x2963
#define OP_DEACTIVATE_GLOW_MAPS           0x2964
#define OP_ACTIVATE_GLOW_MAPS             0x2965
#define OP_DEACTIVATE_GLOW_POINT_BANK     0x2966
#define OP_ACTIVATE_GLOW_POINT_BANK       0x2967

// Change: Coordinate Manipulation
#define OP_SET_OBJECT_SPEED_X             0x2968
// The x, y and z operators have consecutive values, so subtracting OP_SET_OBJECT_SPEED_X gives 0,
// 1 or 2 for the axis. The same holds for OP_GET_OBJECT_X, OP_GET_OBJECT_Y and OP_GET_OBJECT_Z.
#define OP_SET_OBJECT_SPEED_Y             0x2969
#define OP_SET_OBJECT_SPEED_Z             0x296a
#define OP_SET_OBJECT_POSITION            0x296b
#define OP_SET_OBJECT_FACING              0x296c
#define OP_SET_OBJECT_FACING_OBJECT       0x296d

// Change: Music and Sound
#define OP_CHANGE_SOUNDTRACK              0x296e
#define OP_PLAY_SOUND_FROM_TABLE          0x296f
#define OP_PLAY_SOUND_FROM_FILE           0x2970
#define OP_CLOSE_SOUND_FROM_FILE          0x2971

// Change: Hud
#define OP_HUD_DISABLE                    0x2972
#define OP_HUD_DISABLE_EXCEPT_MESSAGES    0x2973
#define OP_HUD_SET_TEXT                   0x2974
#define OP_HUD_SET_TEXT_NUM               0x2975
#define OP_HUD_SET_COORDS                 0x2976
#define OP_HUD_SET_FRAME                  0x2977
#define OP_HUD_SET_COLOR                  0x2978
#define OP_RADAR_SET_MAX_RANGE            0x2979

// Change: Cutscenes
#define OP_SET_CUTSCENE_BARS              0x297a
// The cutscene operators form one unbroken range, 0x297a to 0x2988, unlike the turret and special
// blocks.
#define OP_UNSET_CUTSCENE_BARS            0x297b
#define OP_FADE_IN                        0x297c
#define OP_FADE_OUT                       0x297d
#define OP_SET_CAMERA_POSITION            0x297e
#define OP_SET_CAMERA_FACING              0x297f
#define OP_SET_CAMERA_FACING_OBJECT       0x2980
#define OP_SET_CAMERA_ROTATION            0x2981
#define OP_SET_FOV                        0x2982
#define OP_RESET_FOV                      0x2983
#define OP_RESET_CAMERA                   0x2984
#define OP_SHOW_SUBTITLE                  0x2985
#define OP_SET_TIME_COMPRESSION           0x2986
#define OP_RESET_TIME_COMPRESSION         0x2987
#define OP_LOCK_PERSPECTIVE               0x2988

// Change: Jump Nodes
#define OP_SET_JUMPNODE_COLOR             0x2989
#define OP_SET_JUMPNODE_MODEL             0x298a
#define OP_SHOW_JUMPNODE                  0x298b
#define OP_HIDE_JUMPNODE                  0x298c

// Change: Special
#define OP_SHIP_VAPORIZE                  0x298d
#define OP_SHIP_NO_VAPORIZE               0x298e
#define OP_MODIFY_VARIABLE                0x298f
#define OP_ADD_REMOVE_ESCORT              0x2990
#define OP_DAMAGED_ESCORT_PRIORITY        0x2991
#define OP_DAMAGED_ESCORT_PRIORITY_ALL    0x2992
#define OP_AWACS_SET_RADIUS               0x2993
#define OP_PRIMITIVE_SENSORS_SET_RANGE    0x2994
// This fills the gap between OP_RED_ALERT and OP_END_MISSION. The heading an operator stands under
// says nothing certain about its numeric neighbours.
#define OP_SET_SUPPORT_SHIP               0x2953
#define OP_CAP_WAYPOINT_SPEED             0x2995
#define OP_SPECIAL_WARPOUT_NAME           0x2996
#define OP_SHIP_CREATE                    0x2997
#define OP_WEAPON_CREATE                  0x2998
#define OP_SHIP_VANISH                    0x2999
#define OP_SUPERNOVA_START                0x299a
#define OP_SHIELDS_ON                     0x299b
#define OP_SHIELDS_OFF                    0x299c
#define OP_SHIP_TAG                       0x299d
#define OP_SHIP_UNTAG                     0x299e
#define OP_EXPLOSION_EFFECT               0x299f
// 0x29a0 is skipped before this line because OP_TURRET_CHANGE_WEAPON has it. Search the whole
// category before taking a number: with a duplicate, a lookup by value could not tell the two
// operators apart.
#define OP_WARP_EFFECT                    0x29a1
// One operator both sets and clears: a ship given the name of its own class gets alternate type
// -1, which removes an earlier change.
#define OP_SHIP_CHANGE_ALT_NAME           0x29a2
#define OP_SET_DEATH_MESSAGE              0x29a3

// Change: Backgrounds and Nebula
#define OP_MISSION_SET_NEBULA             0x29a4
#define OP_ADD_BACKGROUND_BITMAP          0x29a5
#define OP_REMOVE_BACKGROUND_BITMAP       0x29a6
#define OP_ADD_SUN_BITMAP                 0x29a7
#define OP_REMOVE_SUN_BITMAP              0x29a8
#define OP_NEBULA_CHANGE_STORM            0x29a9
#define OP_NEBULA_TOGGLE_POOF             0x29aa
#define OP_SET_SKYBOX_MODEL               0x29ab

// Change, no submenu
#define OP_SCRIPT_EVAL                    0x29ac
// This value lies between two rotating subsystem operators, 0x2924 and 0x2926. The highest change
// value is the one above, 0x29ac, so 0x29ad to 0x29ff remain for new change operators.
#define OP_DO_NOTHING                     0x2925

// Conditionals
#define OP_WHEN                           0x2a00
// This and OP_EVERY_TIME_ARGUMENT are the two operators that OP_INVALIDATE_ARGUMENT accepts around
// it. It looks for the argument list in their first argument.
#define OP_WHEN_ARGUMENT                  0x2a01
#define OP_EVERY_TIME                     0x2a02
#define OP_EVERY_TIME_ARGUMENT            0x2a03
// From here to OP_IN_SEQUENCE run the six operators that may head an argument list. The body of
// OP_INVALIDATE_ARGUMENT names them one by one, so a new list operator must be added there too, or
// its arguments cannot be removed.
#define OP_ANY_OF                         0x2a04
#define OP_EVERY_OF                       0x2a05
#define OP_RANDOM_OF                      0x2a06
#define OP_RANDOM_MULTIPLE_OF             0x2a07
#define OP_NUMBER_OF                      0x2a08
#define OP_IN_SEQUENCE                    0x2a09
// The effect depends on position: unless the operator is a direct action of one of the two
// argument conditionals, it returns 1 and changes nothing.
#define OP_INVALIDATE_ARGUMENT            0x2a0a

// Ai goals
#define OP_AI_CHASE                       0x2b00
// The lines do not follow the values: OP_AI_CHASE + 1 is OP_AI_DOCK, not this operator. The block
// still fills 0x2b00 to 0x2b11 without gaps, so 0x2b12 is the first unused value.
#define OP_AI_CHASE_ANY                   0x2b0a
#define OP_AI_GUARD                       0x2b02
#define OP_AI_DESTROY_SUBSYSTEM           0x2b03
#define OP_AI_DISABLE_SHIP                0x2b04
#define OP_AI_DISARM_SHIP                 0x2b05
#define OP_AI_WARP_OUT                    0x2b06
#define OP_AI_DOCK                        0x2b01
#define OP_AI_UNDOCK                      0x2b07
#define OP_AI_WAYPOINTS                   0x2b08
#define OP_AI_WAYPOINTS_ONCE              0x2b09
#define OP_AI_IGNORE                      0x2b0b
#define OP_AI_IGNORE_NEW                  0x2b0c
#define OP_AI_STAY_NEAR_SHIP              0x2b0d
#define OP_AI_EVADE_SHIP                  0x2b0e
#define OP_AI_KEEP_SAFE_DISTANCE          0x2b0f
#define OP_AI_STAY_STILL                  0x2b10
#define OP_AI_PLAY_DEAD                   0x2b11

// Event/Goals
#define OP_IS_GOAL_TRUE_DELAY             0x2f00
// Goals and events follow the same order, true, false and incomplete, three values apart: 0x2f00
// for a true goal, 0x2f03 for a true event. For the PREVIOUS names only true and false are here;
// their incomplete forms are 0x2d02 and 0x2d03.
#define OP_IS_GOAL_FALSE_DELAY            0x2f01
#define OP_IS_GOAL_INCOMPLETE             0x2f02
#define OP_IS_EVENT_TRUE_DELAY            0x2f03
#define OP_IS_EVENT_FALSE_DELAY           0x2f04
#define OP_IS_EVENT_INCOMPLETE            0x2f05
#define OP_IS_PREVIOUS_GOAL_TRUE          0x2f06
#define OP_IS_PREVIOUS_GOAL_FALSE         0x2f07
#define OP_IS_PREVIOUS_EVENT_TRUE         0x2f08
#define OP_IS_PREVIOUS_EVENT_FALSE        0x2f09

// Autopilot/NavPoints
#define OP_IS_NAV_VISITED                 0x2e00
#define OP_DISTANCE_TO_NAV                0x2e01
#define OP_ADD_NAV_WAYPOINT               0x2e02
#define OP_ADD_NAV_SHIP                   0x2e03
#define OP_DEL_NAV                        0x2e04
#define OP_HIDE_NAV                       0x2e05
#define OP_RESTRICT_NAV                   0x2e06
// An opposite is not always one value away: OP_HIDE_NAV is 0x2e05 and this is 0x2e07, with
// OP_RESTRICT_NAV between them, while OP_SET_NAV_VISITED and OP_UNSET_NAV_VISITED are neighbours.
#define OP_UNHIDE_NAV                     0x2e07
#define OP_UNRESTRICT_NAV                 0x2e08
#define OP_SET_NAV_VISITED                0x2e09
#define OP_UNSET_NAV_VISITED              0x2e0a
#define OP_SET_NAV_CARRY                  0x2e0b
#define OP_UNSET_NAV_CARRY                0x2e0c

// Training
#define OP_KEY_PRESSED                    0x2c00
#define OP_KEY_RESET                      0x2c01
#define OP_KEY_RESET_MULTIPLE             0x2c02
#define OP_TARGETED                       0x2c03
#define OP_MISSILE_LOCKED                 0x2c04
#define OP_SPEED                          0x2c05
#define OP_FACING                         0x2c06
#define OP_FACING_WAYPOINT                0x2c07
#define OP_ORDER                          0x2c08
#define OP_WAYPOINT_MISSED                0x2c09
#define OP_WAYPOINT_TWICE                 0x2c0a
#define OP_PATH_FLOWN                     0x2c0b
#define OP_TRAINING_MSG                   0x2c0c
#define OP_FLASH_HUD_GAUGE                0x2c0d
#define OP_PRIMARIES_DEPLETED             0x2c0e
#define OP_SECONDARIES_DEPLETED           0x2c0f
#define OP_SPECIAL_CHECK                  0x2c10
// The number decides the category, not the subject: 0x2c11 masks to training, 0xc00, while the
// string comparisons at 0x609 to 0x60b are logical.
#define OP_STRING_TO_INT                  0x2c11
#define OP_SET_TRAINING_CONTEXT_FLY_PATH  0x2c12
#define OP_SET_TRAINING_CONTEXT_SPEED     0x2c13

// No menu
#define OP_IS_EVENT_TRUE                  0x2d00
// Having no menu does not free a value. A number in a save or a packet must still lead to the same
// operator, so these stay reserved like the rest.
#define OP_IS_EVENT_FALSE                 0x2d01
#define OP_IS_PREVIOUS_GOAL_INCOMPLETE    0x2d02
#define OP_IS_PREVIOUS_EVENT_INCOMPLETE   0x2d03
#define OP_IS_DESTROYED                   0x2d04
#define OP_IS_SUBSYSTEM_DESTROYED         0x2d05
#define OP_IS_DISABLED                    0x2d06
#define OP_IS_DISARMED                    0x2d07
#define OP_HAS_DOCKED                     0x2d08
#define OP_HAS_UNDOCKED                   0x2d09
#define OP_HAS_ARRIVED                    0x2d0a
#define OP_HAS_DEPARTED                   0x2d0b
#define OP_ARE_WAYPOINTS_DONE             0x2d0c
#define OP_IS_CARGO_KNOWN                 0x2d0d
#define OP_COND                           0x2d0e
#define OP_ADD_SHIP_GOAL                  0x2d0f
#define OP_ADD_WING_GOAL                  0x2d10
#define OP_CLEAR_SHIP_GOALS               0x2d11
#define OP_CLEAR_WING_GOALS               0x2d12
#define OP_NEXT_MISSION                   0x2d13
#define OP_END_OF_CAMPAIGN                0x2d14
// This and the next two lines have AI names but mask to 0xd00. Code that picks out AI goals by
// OP_CATEGORY_AI does not catch them and has to name them.
#define OP_AI_CHASE_WING                  0x2d15
#define OP_AI_GUARD_WING                  0x2d16
#define OP_AI_WARP                        0x2d17
// The unlisted values run from 0x2d00 to here without gaps, which makes 0x2d19 the next one free.
#define OP_GOALS                          0x2d18

#endif
