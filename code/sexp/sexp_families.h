/*
 * The operator families of the mission language: one register function per
 * family, each defined in its own file code/sexp/sexp_<family>.cpp, which
 * hands its bodies and help rows to the registry at start-up. The list is
 * fixed; a family adds rows only from its own file.
 */
#ifndef PARSE_SEXP_FAMILIES_H
#define PARSE_SEXP_FAMILIES_H

// Help rows of the operators that no family evaluates (the AI goals).
void sexp_core_register_help();

// Object references and the operators built on them.
void sexp_family_object_refs_register();
// Arrival, departure and destruction status operators.
void sexp_family_arrival_status_register();
// Constant, string, number and time operators.
void sexp_family_constants_register();
// Mission-log times and event and goal queries.
void sexp_family_log_queries_register();
// Ship, player and team queries.
void sexp_family_ship_queries_register();
// Turret, subsystem, glow and AI order actions.
void sexp_family_turret_actions_register();
// Mission end, campaign, reward and tech-room actions.
void sexp_family_campaign_actions_register();
// HUD, view, sound and environment actions.
void sexp_family_hud_actions_register();
// Training operators.
void sexp_family_training_register();
// Nav point operators.
void sexp_family_nav_points_register();
// Logic, comparison and arithmetic operators.
void sexp_family_arithmetic_register();
// Conditionals and argument lists.
void sexp_family_conditionals_register();
// Previous-mission and docking status operators.
void sexp_family_previous_mission_register();
// Delayed ship and wing status operators.
void sexp_family_delayed_status_register();
// Ship status query operators.
void sexp_family_ship_status_register();
// Training check operators.
void sexp_family_training_checks_register();
// Ship flag and state change operators.
void sexp_family_ship_flags_register();
// Cargo, message and AI order operators.
void sexp_family_cargo_orders_register();
// Weapon lock, turret, beam and rotation operators.
void sexp_family_weapon_locks_register();
// Object, variable, script and effect operators.
void sexp_family_object_effects_register();
// Goal, event and training operators.
void sexp_family_goal_event_ops_register();
// Shield, ammunition and secondary-preference operators.
void sexp_family_shields_ammo_register();
// Hull, subsystem and cargo operators.
void sexp_family_hull_subsystems_register();
// Weapon and ammunition change operators.
void sexp_family_weapon_changes_register();
// Kamikaze, tag, glow, escort, support-ship and sensor operators.
void sexp_family_escort_support_register();
// Ship and weapon creation, explosion and warp effects.
void sexp_family_creation_effects_register();
// Background-bitmap and sun operators.
void sexp_family_backgrounds_register();
// Message list operator.
void sexp_family_message_list_register();
// Camera, subtitle, fade-out and time-compression operators.
void sexp_family_camera_register();

// Calls every family's register function once, in the order above. Runs at
// start-up; later calls do nothing.
void sexp_register_families();

#endif
