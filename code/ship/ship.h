/*
 * Ships: the ship records paired with ship objects, the ship classes and the
 * list of ship objects.
 */
#ifndef SHIP_SHIP_H
#define SHIP_SHIP_H

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "math/vecmat.h"
#include "ai/aigoals.h"
#include "model/model.h"
#include "ship/armor.h"
#include "ship/shiptype.h"
#include "graphics/generic.h"
#include "weapon/weapon.h"

#include <deque>
#include <vector>

struct player;

#ifndef NAME_LENGTH
#define NAME_LENGTH 32
#endif

#define MAX_SHIPS 400
#define MAX_SHIP_CLASSES 130
#define MAX_SHIP_PRIMARY_BANKS 3
#define MAX_SHIP_SECONDARY_BANKS 4
// Gun points of one bank of a model.
#define MAX_SHIP_BANK_SLOTS 25
#define MAX_SHIP_ARCS 2
// Non-darkening colours a ship class may list.
#define MAX_NONDARK_COLORS 10

// Subsystem types (SUBSYSTEM_ENGINE ...) come from model/model.h.

// Ship flags (ship.flags). Bits 0x80 and 0x80000000 are not assigned.
#define SHIP_IGNORE_COUNT 0x1
#define SHIP_REINFORCEMENT 0x2
#define SHIP_ESCORT 0x4
#define SHIP_NO_ARRIVAL_MUSIC 0x8
#define SHIP_NO_ARRIVAL_WARP 0x10
#define SHIP_NO_DEPARTURE_WARP 0x20
#define SHIP_LOCKED 0x40
#define SHIP_VAPORIZE 0x100
#define SHIP_RED_ALERT_CARRY 0x200
#define SHIP_DEATH_MESSAGE_SENT 0x400
#define SHIP_EXPLODED 0x800
#define SHIP_WARPED_SUPPORT 0x1000
#define SHIP_SCANNABLE 0x2000
#define SHIP_HIDDEN_FROM_SENSORS 0x4000
#define SHIP_AMMO_COUNT_RECORDED 0x8000
#define SHIP_TRIGGER_DOWN 0x10000
#define SHIP_WARP_NEVER 0x20000
#define SHIP_WARP_BROKEN 0x40000
#define SHIP_SECONDARY_DUAL_FIRE 0x80000
#define SHIP_PRIMARY_LINKED 0x100000
#define SHIP_FROM_PLAYER_WING 0x200000
#define SHIP_CARGO_REVEALED 0x400000
#define SHIP_DOCK_LEADER 0x800000
#define SHIP_ENGINES_ON 0x1000000  // its engine and ambient sounds are audible
#define SHIP_ARRIVING_STAGE_2 0x2000000  // emerged, warp effect closing
#define SHIP_ARRIVING_STAGE_1 0x4000000  // passing through the warp effect
#define SHIP_DEPART_DOCKBAY 0x8000000
#define SHIP_DEPART_WARP 0x10000000
#define SHIP_DISABLED 0x20000000  // engines gone
#define SHIP_DYING 0x40000000
#define SHIP_ARRIVING (SHIP_ARRIVING_STAGE_1 | SHIP_ARRIVING_STAGE_2)

// Ship flags 2 (ship.flags2). Bit 0x1 is not assigned.
#define SHIP2_PRIMITIVE_SENSORS 0x2
#define SHIP2_FRIENDLY_STEALTH_INVISIBLE 0x4
#define SHIP2_STEALTH 0x8
#define SHIP2_DONT_COLLIDE_INVISIBLE 0x10
#define SHIP2_NO_SUBSPACE_DRIVE 0x20
#define SHIP2_NAV_CARRY_STATUS 0x40
#define SHIP2_NO_BANK 0x80
#define SHIP2_AFFECTED_BY_GRAVITY 0x100
#define SHIP2_TOGGLE_SUBSYSTEM_SCANNING 0x200
#define SHIP2_VANISHED 0x400  // removed from the mission without dying
#define SHIP2_NO_BUILTIN_MESSAGES 0x800
#define SHIP2_PRIMARIES_LOCKED 0x1000
#define SHIP2_SECONDARIES_LOCKED 0x2000
#define SHIP2_GLOWMAPS_DISABLED 0x4000  // the model draws without glow maps
#define SHIP2_NO_DEATH_SCREAM 0x8000

// Ship class flags (ship_class_info.flags).
#define SCF_COLLIDES 0x1
#define SCF_PLAYER_SHIP 0x2
#define SCF_DEFAULT_PLAYER_SHIP 0x4
#define SCF_SUPPORT 0x10
#define SCF_AFTERBURNER 0x20
#define SCF_BALLISTIC_PRIMARIES 0x40
#define SCF_CARGO 0x80
#define SCF_FIGHTER 0x100
#define SCF_BOMBER 0x200
#define SCF_CRUISER 0x400
#define SCF_FREIGHTER 0x800
#define SCF_CAPITAL 0x1000
#define SCF_TRANSPORT 0x2000
#define SCF_NAVBUOY 0x4000
#define SCF_SENTRYGUN 0x8000
#define SCF_ESCAPEPOD 0x10000
#define SCF_NO_TYPE 0x20000
#define SCF_SHIP_COPY 0x40000
#define SCF_IN_TECH_DATABASE 0x80000
#define SCF_IN_TECH_DATABASE_MULTI 0x100000
#define SCF_STEALTH 0x200000
#define SCF_SUPERCAP 0x400000
#define SCF_DRYDOCK 0x800000
#define SCF_DONT_COLLIDE_INVISIBLE 0x1000000
#define SCF_BIG_DAMAGE 0x2000000
#define SCF_HAS_AWACS 0x4000000
#define SCF_CORVETTE 0x8000000
#define SCF_GAS_MINER 0x10000000
#define SCF_AWACS 0x20000000
#define SCF_AMBRITH 0x40000000
#define SCF_NO_ORKA 0x80000000u

// Class flag groups.
#define SCF_SMALL_SHIP (SCF_SUPPORT | SCF_FIGHTER | SCF_BOMBER | SCF_ESCAPEPOD)
#define SCF_HUGE_SHIP (SCF_CAPITAL | SCF_SUPERCAP | SCF_DRYDOCK | SCF_AMBRITH)
#define SCF_BIG_SHIP                                                                                      \
    (SCF_CRUISER | SCF_FREIGHTER | SCF_CAPITAL | SCF_TRANSPORT | SCF_SUPERCAP | SCF_DRYDOCK | SCF_CORVETTE | \
     SCF_GAS_MINER | SCF_AWACS | SCF_AMBRITH)

// Ship class flags 2 (ship_class_info.flags2).
#define SCF2_SHOW_SHIP 0x8  // the ship shows its own model in the cockpit view
#define SCF2_SURFACE_SHIELDS 0x10

// Ship record limits.
#define MAX_SHIP_SUBSYS_POOL 2100   // subsystem instances shared by all ships
#define MAX_SHIP_HIT_SPARKS 8
#define MAX_SHIP_AB_TRAILS 12       // afterburner trail emitters per ship
#define MAX_SHIP_TRAIL_HANDLES 12
#define SHIP_SUBSYS_TYPE_COUNT 12   // indexed by SUBSYSTEM_ type 0..11
#define MAX_SHIP_DAMAGE_ATTACKERS 32
#define MAX_SHIP_MAN_THRUSTERS 32
#define MAX_EXITED_SHIPS 800
#define SHIP_OBJ_USED 1             // ship_obj.flags: the node is in use

// Weapon state of a ship (part of the ship record), also the banks of a
// turret subsystem.
struct ship_weapon {
    int num_primary_banks;
    int num_secondary_banks;
    int primary_bank_weapons[MAX_SHIP_PRIMARY_BANKS];    // weapon class, -1 none
    int secondary_bank_weapons[MAX_SHIP_SECONDARY_BANKS];
    int current_primary_bank;    // -1 none
    int current_secondary_bank;  // -1 none
    int next_primary_fire_stamp[MAX_SHIP_PRIMARY_BANKS];
    int next_secondary_fire_stamp[MAX_SHIP_SECONDARY_BANKS];
    // Ballistic primaries count rounds, secondaries missiles; the start
    // values are recorded once per mission for the rearm and scoring code.
    int primary_bank_ammo[MAX_SHIP_PRIMARY_BANKS];
    int primary_bank_start_ammo[MAX_SHIP_PRIMARY_BANKS];
    int primary_bank_capacity[MAX_SHIP_PRIMARY_BANKS];    // in cargo volume
    int secondary_bank_ammo[MAX_SHIP_SECONDARY_BANKS];
    int secondary_bank_start_ammo[MAX_SHIP_SECONDARY_BANKS];
    int secondary_bank_capacity[MAX_SHIP_SECONDARY_BANKS];
    int primary_bank_rearm_stamp[MAX_SHIP_PRIMARY_BANKS];
    int secondary_bank_rearm_stamp[MAX_SHIP_SECONDARY_BANKS];
    // The one tertiary bank (no class table fills it; scripts may): count 0
    // or 1, the current bank, and its fire, ammunition and rearm state.
    int num_tertiary_banks;
    int current_tertiary_bank;
    int next_tertiary_fire_stamp;
    int tertiary_bank_ammo;
    int tertiary_bank_start_ammo;
    int tertiary_bank_capacity;
    int tertiary_bank_rearm_stamp;
    int ai_class;  // copied from the ship's AI record
    // Per primary bank: the gun points one shot takes (0 fires them all),
    // the next gun point to use, the charge 0..1 of each gun point and the
    // charge gained per second.
    int primary_firing_points_per_shot[MAX_SHIP_PRIMARY_BANKS];
    int primary_next_slot[MAX_SHIP_PRIMARY_BANKS];
    float primary_slot_charge[MAX_SHIP_PRIMARY_BANKS][MAX_SHIP_BANK_SLOTS];
    float primary_recharge_rate[MAX_SHIP_PRIMARY_BANKS];
    // Set while the bank fired this frame; cleared when it stops.
    int primary_bank_fired[MAX_SHIP_PRIMARY_BANKS];
    // The missile point the next launch of each secondary bank uses.
    int secondary_next_slot[MAX_SHIP_SECONDARY_BANKS];
    // The last secondary launched (object -1 none, its signature) and the
    // time stamp after which a trigger press may detonate it.
    int last_fired_weapon_index;
    int last_fired_weapon_signature;
    int detonate_weapon_time;
};

// ship_subsys.flags bits.
#define SSF_CARGO_REVEALED 0x1
#define SSF_UNTARGETABLE 0x2

// One subsystem instance of a ship. Every record of the pool is either on
// the pool's free list or on exactly one ship's circular list (whose head is
// the ship's subsys_list node). The records are plain: the module's static
// set-up initialises every animation state before the program starts.
struct ship_subsys {
    ship_subsys *next;
    ship_subsys *prev;
    model_subsystem_info *system_info;  // its definition in the class
    float current_hits;
    float max_hits;
    int flags;  // SSF_ bits
    int turret_decay_weapon;
    vec3d turret_last_fire_direction;
    int turret_next_target_check;  // timestamp
    int turret_next_fire_check;    // timestamp
    int turret_enemy_objnum;       // -1 none
    int turret_enemy_signature;
    int turret_gun_counter;
    float turret_tracking_time;
    int turret_target_order[3];
    ship_subsys *turret_enemy_subsys;
    int turret_attack_point_timer;  // timestamp
    vec3d turret_attack_point;
    ubyte turret_anim_state;
    int turret_anim_timer;
    int turret_swarm_index;  // -1 none
    float awacs_intensity;
    float awacs_radius;
    ship_weapon weapons;  // a turret's banks
    int ai_class;
    int turret_flags;
    submodel_instance base_instance;    // the subsystem's submodel
    submodel_instance barrel_instance;  // a turret's barrel submodel
    int disruption_timestamp;  // disrupted while 0 or not yet reached
    int subsys_cargo_name;     // -1 none
    fix time_subsys_cargo_revealed;
    int subsys_guardian_threshold;  // percent of its maximum it keeps; 0 none
    model_anim_state anim_state;
};

// Per subsystem type of a ship: how many, and the sums of their maximum and
// current hit points.
struct ship_subsys_info {
    int num;
    float total_hits;
    float current_hits;
};

// One damage spark of a ship: a position in the ship's frame (or its
// submodel's), the submodel (-1 hull) and its end stamp (0 lasts).
struct ship_spark {
    vec3d pos;
    int submodel_num;
    int end_time;
};

struct trail;

// What the object updates of a netgame keep per ship and per player slot:
// on the sender, the next sequence number and when each kind of field is
// due; on the receiver, the last sequence number accepted.
struct oo_ship_player_state {
    ubyte seq;
    int update_stamp;     // next record of any kind
    int hull_stamp;       // next hull and shields
    int subsys_stamp;     // next subsystems and AI
    ushort pos_chksum;    // of the position last sent, 0 none yet
    ushort orient_chksum; // of the orientation last sent, 0 none yet
};

struct ship {
    int objnum;      // -1 marks a free record
    int ai_index;    // AI record, -1 none
    int ship_class;  // index into Ship_classes
    int model_num;
    ubyte pre_death_explosion_done;
    ubyte wash_killed;
    ubyte cargo1;    // cargo name index; bit 0x40 is the mission code's
    // Slot in the wingman status gauge; 255 = none.
    ubyte wing_status_wing;
    ubyte wing_status_pos;
    ubyte fighter_beam_bank;  // primary bank firing its beam; 255 none
    int fighter_beam_handle;  // -1 none
    int final_death_time;
    int really_final_death_time;
    int explosion_end_time;
    int blow_up_time;
    vec3d deathroll_rotvel;
    int warp_start_time;
    int warp_end_time;
    int warp_anim_bitmap;
    int warp_anim_nframes;
    vec3d warp_effect_pos;
    vec3d warp_effect_normal;
    int next_fireball_time;
    int next_spark_time;
    int num_hit_sparks;
    ship_spark hit_sparks[MAX_SHIP_HIT_SPARKS];
    int explosion_override;   // mission variable index, -1 none
    int hull_shield_override;
    float ship_max_shield_strength;
    float ship_max_hull_strength;
    int ship_guardian_threshold;  // percent, 0 none
    char ship_name[32];
    int team;        // IFF index
    fix time_cargo_revealed;
    int arrival_cue;    // formula trees, -1 none
    int departure_cue;
    int arrival_location, arrival_distance, arrival_anchor, arrival_path_mask, arrival_delay;
    int departure_location, departure_anchor, departure_path_mask, departure_delay;
    int wingnum;     // -1 none
    int persona_index;  // message persona, -1 none
    int orders_accepted;
    // Copied from the ship's parse object when the mission creates it.
    int group;
    int escort_priority;
    int respawn_priority;
    int hotkey;               // hotkey set, -1 none
    int score;
    int determination;
    int special_warp_objnum;  // the special-warp device it came through, -1 none
    ship_subsys subsys_list;  // head of the ship's subsystem list
    ship_subsys_info subsys_info[SHIP_SUBSYS_TYPE_COUNT];
    // Private copy of the class's subsystem definitions (a ship with its own
    // model copy); owned, 0 and null otherwise.
    int n_own_subsystems;
    model_subsystem_info *own_subsystems;
    float *shield_integrity;  // one per shield triangle; owned, null none
    float weapon_energy;
    float current_max_speed;
    uint flags;      // SHIP_ bits
    uint flags2;     // SHIP2_ bits
    float afterburner_fuel;
    int cmeasure_count;
    int current_cmeasure;
    int cmeasure_fire_stamp;
    // Energy still to be moved into the shields and the weapon store.
    float target_shield_transfer;
    float target_weapon_transfer;
    // Energy-transfer levels (0..12) and the AI's retune stamp.
    int ets_shield_level;
    int ets_weapon_level;
    int ets_engine_level;
    int ets_ai_timer;
    // The state that every frame's step of the ship reads or writes, kept
    // together: the step is bound by memory, and these fields scattered
    // over the large record cost a cache line each.
    int shield_hits_this_frame;
    // Engine flame and glow state of the thruster animation step.
    int thruster_bitmap;
    float thruster_frame;
    int thruster_glow_bitmap;
    float thruster_glow_frame;
    float thruster_glow_noise;
    int thruster_secondary_glow_bitmap;
    int thruster_tertiary_glow_bitmap;
    int next_engine_stutter;
    int disrupted_types;  // bit per subsystem type
    int disrupted_check_stamp;
    // Electrical arcs: end points in the ship's frame, the end time of each
    // (0 = inactive), their types and the time of the next arc.
    vec3d arc_ends[MAX_SHIP_ARCS][2];
    int arc_end_stamp[MAX_SHIP_ARCS];
    ubyte arc_kind[MAX_SHIP_ARCS];
    int next_arc_stamp;  // 0 = not scheduled
    float tag_left;        // seconds, -1 none
    int time_first_tagged;
    float level2_tag_left;
    vec3d cloak_tex_shift;
    vec3d cloak_tex_shift_speed;
    int cloak_stage;  // 0 off, 1 cloaking, 2 cloaked, 3 uncloaking
    int cloak_stage_stamp;
    int cloak_alpha;
    float wash_intensity;  // engine wash the ship sits in (shakes the player's view)
    // Queued swarm and corkscrew missiles still to launch: a count, and a
    // byte that wraps at 256.
    int swarm_missiles_left;
    ubyte cscrew_missiles_left;
    // Timestamps of the next swarm and corkscrew launch of a volley (1 at
    // creation: the first may leave at once).
    int swarm_next_fire;
    int cscrew_next_fire;
    int swarm_path_counter;  // swarm missiles fired so far (picks weave patterns)
    int turret_swarm_count;  // turret swarm volley records in use
    // EMP: intensity 0..0.998 of a full pulse (-1 none) and its loss per second.
    float emp_intensity;
    float emp_decrease;
    ship_weapon weapons;
    int death_roll_snd;  // -1 none
    // The two alternating explosion sounds of its death, -1 none.
    int explosion_snd_handles[2];
    int ship_list_index;  // its ship_obj node, -1 none
    int alt_type;         // Alt_type_names index shown instead of the class name, -1 none
    fix model_change_time;  // game time when placed or its model changed; animated textures count from it
    // Kill credit: the damage received in total and per attacker signature.
    float damage_count;
    float damage_by_attacker[MAX_SHIP_DAMAGE_ATTACKERS];
    int damage_attacker_sig[MAX_SHIP_DAMAGE_ATTACKERS];
    int create_time;  // ms, unique among live ships
    // Per player slot (12): the subsystem that player last targeted on this
    // ship, restored when the ship becomes its target again; null none.
    ship_subsys *remembered_subsys[12];
    // Per player slot (12): the object-update bookkeeping of this ship for
    // that player (zero at creation).
    oo_ship_player_state np_updates[12];
    int large_ship_blowup_index;  // -1 none
    // First network signature of its hull debris pieces (multiplayer), 0 none.
    ushort debris_net_sig;
    trail *trail_handles[MAX_SHIP_TRAIL_HANDLES];  // live contrails
    // Reach of primitive sensors (SHIP2_PRIMITIVE_SENSORS), metres.
    int primitive_sensor_range;
    int *ship_replacement_textures;  // 64 handles; null none
    trail *ab_trail_handles[MAX_SHIP_AB_TRAILS];
    trail_params ab_trails[MAX_SHIP_AB_TRAILS];  // afterburner trail emitters
    int num_ab_trails;
    // One flag per glow-point bank of the model (non-zero: the bank may
    // shine); owned by the ship, null and 0 when it has none.
    ubyte *glow_bank_active;
    int glow_bank_active_count;
    float secondary_point_reload_pct[MAX_SHIP_SECONDARY_BANKS][MAX_SHIP_BANK_SLOTS];
    float reload_time[MAX_SHIP_SECONDARY_BANKS];  // 1 / fire wait per secondary bank
    float primary_rotate_rate[MAX_SHIP_PRIMARY_BANKS];
    float primary_rotate_angle[MAX_SHIP_PRIMARY_BANKS];
    int thruster_start_time[MAX_SHIP_MAN_THRUSTERS];
    int thruster_loop_sound[MAX_SHIP_MAN_THRUSTERS];
    int kill_score;  // the class's "$Score:"
    int max_decals;
    // Time stamps at which each bank's opening animation ends (0: none).
    int primary_animation_done_time[MAX_SHIP_PRIMARY_BANKS];
    int secondary_animation_done_time[MAX_SHIP_SECONDARY_BANKS];
    // The turret record a fighter's beam bank fires from, and the definition
    // it points at (filled each time the bank fires).
    ship_subsys fighter_beam_turret_data;
    model_subsystem_info fighter_beam_turret_info;
    // Bank animation states (SHIP_BANK_CLOSED, _OPENING, _OPEN).
    int primary_animation_position[MAX_SHIP_PRIMARY_BANKS];
    int secondary_animation_position[MAX_SHIP_SECONDARY_BANKS];
    // An AWACS ship's damage reports already sent (75% and 25% hull).
    ubyte awacs_warning_75;
    ubyte awacs_warning_25;
};

// Bank animation states of primary_animation_position and
// secondary_animation_position.
#define SHIP_BANK_CLOSED 0
#define SHIP_BANK_OPENING 1
#define SHIP_BANK_OPEN 2

// One ship that left the mission (destroyed, departed or vanished).
struct exited_ship_entry {
    char ship_name[NAME_LENGTH];
    int obj_signature;  // -1 empty
    int ship_class;
    int team;
    int flags;
    fix time;
    int hull_strength;
    fix cargo_revealed_time;
    ubyte cargo1;
};

extern exited_ship_entry Exited_ships[MAX_EXITED_SHIPS];

// Per ship type: ships of the type in the mission and ships destroyed.
struct ship_counts {
    int total;
    int killed;
};
extern std::vector<ship_counts> Ship_type_counts;

extern ship Ships[MAX_SHIPS];

#define MAX_THRUSTER_PARTICLES 3
#define MAX_SHIP_BANKS (MAX_SHIP_PRIMARY_BANKS + MAX_SHIP_SECONDARY_BANKS)
#define MAX_SHIP_DETAIL_LEVELS 5
#define MAX_SHIP_CONTRAILS 12
#define MAX_MAN_THRUSTERS 32
#define MAX_SHIP_SUBOBJECTS 200
#define MAX_SHIP_FLAG_NAMES 8
// Bits of allowed_weapons, bank_restricted and bank_allowed_weapons.
#define REGULAR_WEAPON 0x1
#define DOGFIGHT_WEAPON 0x2

// One "$Thruster Particles:" definition of a ship class.
struct thruster_particle_info {
    char bitmap_name[32];
    int bitmap;       // first frame, filled at page-in; -1 none
    int frame_count;
    float min_radius;  // factors of the thruster point's radius
    float max_radius;
    int count_max;
    int count_min;
    float variance;
};

// One "$Trail:" of a ship class: a contrail drawn behind a point of the
// model.
struct trail_info {
    vec3d pt;  // model space
    float w_start, w_end;
    float a_start, a_end;
    float max_life;  // seconds
    int stamp;       // spew time, ms
    int bitmap;      // -1 none
};

// Use flags of a manoeuvring thruster ("+Used for:").
#define MT_BANK_RIGHT 0x1
#define MT_BANK_LEFT 0x2
#define MT_PITCH_UP 0x4
#define MT_PITCH_DOWN 0x8
#define MT_ROLL_RIGHT 0x10
#define MT_ROLL_LEFT 0x20
#define MT_SLIDE_RIGHT 0x40
#define MT_SLIDE_LEFT 0x80
#define MT_SLIDE_UP 0x100
#define MT_SLIDE_DOWN 0x200
#define MT_FORWARD 0x400
#define MT_REVERSE 0x800

// One "$Thruster:" block: a small thruster that fires with the controls.
struct man_thruster {
    int use_flags;  // MT_ bits
    int start_snd, loop_snd, stop_snd;  // game sounds, -1 none
    int tex_id;     // bitmap or first frame, -1 none
    int tex_nframes;
    int tex_fps;
    float length;
    float radius;
    vec3d pos;
    vec3d norm;
};

// Warp styles ("$Warpin type:", "$Warpout type:").
#define WT_DEFAULT 0
// The one other style; the tables name it "KESH" or "VOSK".
#define WT_SWEEPER 1

// Class flags 2 beyond the three above.
#define SCF2_IN_TECH_DATABASE 0x1
#define SCF2_IN_TECH_DATABASE_MULTI 0x2
#define SCF2_FLASH 0x4
#define SCF2_GENERATE_ICON 0x20
#define SCF2_NO_WEAPON_DAMAGE_SCALING 0x40
#define SCF2_GUN_CONVERGENCE 0x80

// One engine-wash type of "#Engine Wash Info".
struct engine_wash_info {
    char name[32];
    float angle;        // half-angle of the wash cone, radians
    float radius_mult;
    float length;
    float intensity;
};

// The bitmap "cloakmap", loaded with the ship tables; -1 until then.
extern int Ship_cloakmap_bitmap;
// One ship class of "ships.tbl".
struct ship_class_info {
    char name[NAME_LENGTH];
    char short_name[NAME_LENGTH];
    int species;    // index into Species, -1 none
    int ship_type;  // index into Ship_types, -1 none
    char *type_text;  // owned texts, null none
    char *maneuverability_text;
    char *armor_text;
    char *manufacturer_text;
    char *description;
    char *tech_description;
    char *length_text;
    char *gun_mounts_text;
    char *missile_banks_text;
    char model_file[NAME_LENGTH];
    char target_model_file[NAME_LENGTH];  // model of the target display
    int detail_count;
    int detail_distances[MAX_SHIP_DETAIL_LEVELS];
    int model_num;
    int target_model_num;  // model of "$TOF target file:", -1 none
    int target_model_lod;
    float density;
    float damp;     // linear damping time
    float rotdamp;
    vec3d max_velocity;             // top speeds along right, up, forward
    vec3d afterburner_max_velocity;
    vec3d max_rotation_velocity;    // radians per second
    vec3d rotation_time;            // seconds for a full turn about each axis
    float mean_rotation_time;  // seconds for a full turn (mean of pitch and heading)
    float max_rear_velocity;
    float forward_accel;
    float afterburner_forward_accel;
    float forward_decel;
    float slide_accel;
    float slide_decel;
    float warpin_speed;
    float warpout_speed;
    int warpin_time;   // ms
    int warpout_time;  // ms
    float warpin_radius;
    float warpout_radius;
    int warpin_type;   // WT_
    int warpout_type;
    char warpin_anim[NAME_LENGTH];
    char warpout_anim[NAME_LENGTH];
    float player_warpout_speed;
    uint flags;     // SCF_ bits
    uint flags2;    // SCF2_ bits
    int ai_class;   // "$AI Class:": index into Ai_classes, -1 when it named none
    float max_speed;  // length of max_velocity
    // The AI's speed range (-rear velocity, forward top speed), set by the
    // first AI frame of the run.
    float ai_min_speed;
    float ai_max_speed;
    shockwave_params shockwave;  // the death explosion
    int explosion_propagates;
    int shockwave_count;
    int impact_spew_max;
    int damage_spew_max;
    int subsystem_count;     // "$Subsystem:" definitions
    model_subsystem_info *subsystems;  // owned; subsystem_count entries
    float power_output;
    float max_overclock_speed;
    float max_weapon_energy;
    float afterburner_fuel;
    float afterburner_burn_rate;
    float afterburner_recover_rate;
    int countermeasure_type;  // weapon class
    int countermeasure_count;
    int primary_bank_count;
    int secondary_bank_count;
    int primary_bank_weapons[MAX_SHIP_PRIMARY_BANKS];
    int primary_bank_capacity[MAX_SHIP_PRIMARY_BANKS];
    int secondary_bank_weapons[MAX_SHIP_SECONDARY_BANKS];
    int secondary_bank_capacity[MAX_SHIP_SECONDARY_BANKS];
    float max_hull_strength;
    float max_shield_strength;
    float hull_repair_rate;       // fraction per second
    float subsystem_repair_rate;
    int engine_sound;  // game sound, -1 none
    vec3d closeup_position;
    float closeup_zoom;
    // Per weapon class: REGULAR_WEAPON and DOGFIGHT_WEAPON bits, the union
    // of the per-bank tables.
    int allowed_weapons[MAX_WEAPON_TYPES];
    // Per bank (primaries 0-2, secondaries 3-6): the bank has a list of its
    // own (same bits).
    int bank_restricted[MAX_SHIP_BANKS];
    int bank_allowed_weapons[MAX_SHIP_BANKS][MAX_WEAPON_TYPES];
    signed char shield_icon;  // index into the HUD's shield icons, -1 none
    char ship_icon[NAME_LENGTH];
    char ship_anim[NAME_LENGTH];
    char ship_overhead[NAME_LENGTH];
    int score;
    int scan_time;  // ms
    trail_info contrails[MAX_SHIP_CONTRAILS];
    int contrail_count;
    int nondarkening_count;  // "$ND:" colours kept
    ubyte nondarkening_colors[MAX_NONDARK_COLORS][3];  // red, green, blue
    ubyte shield_color[3];
    char afterburner_trail_bitmap_name[NAME_LENGTH];
    int afterburner_trail_bitmap;  // -1 none
    float afterburner_trail_width;
    float afterburner_trail_alpha;
    float afterburner_trail_life;  // seconds
    int thruster_particle_count;
    thruster_particle_info thruster_particles[MAX_THRUSTER_PARTICLES];
    int afterburner_particle_count;
    thruster_particle_info afterburner_particles[MAX_THRUSTER_PARTICLES];
    // Engine glow animation ("$Thruster Bitmap 1", "1a"; the flames come
    // from the species), then the secondary ("2", "2a") and tertiary ("3",
    // "3a") glow bitmaps.
    generic_anim thruster_flame;
    generic_anim thruster_flame_afterburner;
    generic_bitmap thruster_glow;
    generic_bitmap thruster_glow_afterburner;
    generic_bitmap thruster_secondary_glow;
    generic_bitmap thruster_secondary_glow_afterburner;
    float thruster01_radius_factor;
    float thruster02_radius_factor;
    float thruster03_radius_factor;
    float thruster_glow_length_factor;
    int max_decals;
    ubyte draw_primary_models[MAX_SHIP_PRIMARY_BANKS];
    ubyte draw_secondary_models[MAX_SHIP_SECONDARY_BANKS];
    ubyte draw_weapon_models;
    float weapon_model_draw_distance;
    int armor_type;  // index into Armor_types, -1 none
    ubyte can_glide;
    ubyte has_topdown_offset;  // 1 when topdown_offset is given
    vec3d topdown_offset;    // eye of the top-down view, from the ship's centre
    int maneuver_thruster_count;
    man_thruster maneuver_thrusters[MAX_MAN_THRUSTERS];
    ubyte has_afterburner_trails;  // "$Trails:" was given
    ubyte paths_fixed_up;          // its model's turret path indices are ship-list positions
};

extern ship_class_info Ship_classes[MAX_SHIP_CLASSES];
extern int Num_ship_classes;

#define DEFAULT_PLAYER_SHIP_LENGTH 256
// 1 once ship_init_tables has read the tables (ship_close clears it).
extern int Ship_tables_loaded;

// Gives class record `index` every default of a new class, freeing what it
// owned; nothing for an index outside the table.
void ship_class_set_defaults(int index);
// Reads one ships table (the main one or an add-on): default player ship,
// engine-wash types, classes, then the default player ship rule and the
// primary bank capacity check. A parse failure throws the parser's abort.
void ship_parse_table(const char *filename);
// Reads one class entry at the parse position (modular: an add-on table is
// being read). Returns 0, or -1 when the entry was skipped.
int ship_parse_class(int modular);
// Reads one "#Engine Wash Info" entry at the parse position.
void ship_parse_engine_wash(int modular);

#define MAX_WINGS 25
#define MAX_SHIPS_PER_WING 6

// wing_record.flags bits.
#define WF_WING_GONE 0x1
#define WF_IGNORE_COUNT 0x4
#define WF_REINFORCEMENT 0x8
#define WF_BECOMES_REINFORCEMENT 0x10  // turns into a reinforcement after its next wave
#define WF_NO_ARRIVAL_MUSIC 0x20
#define WF_NO_ARRIVAL_MESSAGE 0x80
#define WF_NO_ARRIVAL_WARP 0x100
#define WF_NO_DEPARTURE_WARP 0x200
#define WF_NO_DYNAMIC 0x400
#define WF_ARRIVAL_WRITTEN_OFF 0x1000
#define WF_NAV_CARRY 0x2000
// Either departing bit closes the wing when its last present ship leaves.
#define WF_WING_DEPARTING 0x2
#define WF_DEPARTURE_ORDERED 0x800

// One wing of the mission ("#Wings"): up to six ships that arrive together,
// possibly in several waves.
struct wing_record {
    char name[NAME_LENGTH];
    char squad_logo[NAME_LENGTH];  // empty: none
    int hotkey;                    // -1 none
    int waves;                     // negative: none
    int wave;                      // waves arrived so far
    int wave_threshold;
    int ships_per_wave;
    int arrived_total;
    int present_count;
    int ships[MAX_SHIPS_PER_WING];  // ship slots of the present ships, -1 unused
    int destroyed_total;
    int departed_total;
    int special_ship;              // position of the leader in the ship list
    int arrival_location;
    int arrival_distance;
    int arrival_anchor;
    int arrival_paths;             // Path_restrictions index, then a path mask
    int arrival_cue;
    int arrival_delay;             // minus the seconds, or a started timestamp
    int departure_location;
    int departure_anchor;
    int departure_paths;
    int departure_cue;
    int departure_delay;
    int wave_delay_min;            // seconds
    int wave_delay_max;
    int wave_timer;                // timestamp
    int gone_time;                 // mission time (16.16) the wing was marked gone
    int flags;                     // WF_ bits
    ushort net_signature;          // first signature of its ships (multiplayer)
    int squad_logo_bitmap;         // -1 none
    ai_goal ai_goals[MAX_AI_GOALS];  // the wing's own goals, given to its ships
};

extern wing_record Wings[MAX_WINGS];
extern int Num_wings;

#define MAX_STARTING_WINGS 3
#define MAX_SQUADRON_WINGS 5
#define MAX_TVT_WINGS 2
// Wing names the mission may replace; the level start writes the defaults.
extern char Starting_wing_names[MAX_STARTING_WINGS][NAME_LENGTH];
extern char Squadron_wing_names[MAX_SQUADRON_WINGS][NAME_LENGTH];
extern char Tvt_wing_names[MAX_TVT_WINGS][NAME_LENGTH];

// Wing indices of the names above, recorded by the mission code after
// loading; -1 where the mission has no such wing.
extern int Starting_wings[MAX_STARTING_WINGS];
extern int Squadron_wings[MAX_SQUADRON_WINGS];
extern int TVT_wings[MAX_TVT_WINGS];

// Loads the wing's squad logo into a bitmap slot of its own and makes its
// pixels resident (one 16-bit lock); an empty name loads nothing, a failed
// load leaves -1 in the wing.
void wing_load_squad_logo(wing_record *wingp);

// Index of the first wing in use with that name (case ignored); with
// include_undefined a wing counts while it is defined (ships per wave not
// 0), without it only while some of its ships are present. -1 for none or a
// null name.
int wing_lookup_by_name(const char *name, int include_undefined = 0);
// Position of the name among the team-match wing names (a team game), else
// among the squadron wing names; -1 for none or a null name.
int squad_wing_index_by_name(const char *name);
// Team of a reinforcement: the arrival entry of its name, else the first
// arrival entry of the wing of that exact name; -1 for an index outside the
// list or when nothing matches.
int reinforcement_get_team(int index);
// Takes a ship slot out of the wing's present ships. When the last one
// leaves and no wave is left to come, the wing is gone once every arrived
// ship was destroyed or departed (mission log: wing destroyed, else wing
// departed). Nothing for a ship not in the wing.
void ship_remove_from_wing(int shipnum, wing_record *wingp);
// Gives an existing ship another class: model, subsystems, banks, physics,
// energy levels, AI class and trails are those of the new class. With
// keep_fractions the hull and shield keep their fractions of the maximum
// (a ship with no hull left keeps 10%); without, both are full. A valid
// hull-and-shield override gives the maxima. Nothing for bad indices.
void ship_change_class(int shipnum, int ship_class, int keep_fractions);
// Swaps the ship's model for the class's (nothing when it uses it already):
// the model loaded and paged in, glow banks, subsystem links, detail
// distances, and model_change_time restarted.
void ship_change_model(int shipnum, int ship_class);

// Exit reasons and marks of exited_ship_entry.flags.
#define SEF_DESTROYED 0x1
#define SEF_DEPARTED 0x2
#define SEF_CARGO_KNOWN 0x4
#define SEF_PLAYER_DELETED 0x8  // removed without dying
#define SEF_BEEN_TAGGED 0x10
#define SEF_RED_ALERT_CARRY 0x20

// Records a ship that leaves the mission with its reason (SEF_DESTROYED,
// SEF_DEPARTED or SEF_PLAYER_DELETED); a full list gives up its earliest
// entry (the lowest index among equal times).
void ship_add_exited_ship(const ship *shipp, int reason);
// Index of the first exited entry with that name (case ignored); -1 for
// none or a null name.
int ship_find_exited_ship_by_name(const char *name);

#define SHIP_ORDER_TEXT_LENGTH 128
// The HUD text of the ship's first AI goal written into buf (buf_size
// bytes); null when the goal has no text to show.
char *ship_get_order_text(char *buf, const ship *shipp, int buf_size = SHIP_ORDER_TEXT_LENGTH);

// Node of the list of ship objects, in creation order.
struct ship_obj {
    ship_obj *next;
    ship_obj *prev;
    int flags;   // 1 = in use
    int objnum;
};

// The ship record of a ship object; null for a null object, an object of
// another type, or an instance outside the ship table. (Inline: the
// per-frame passes ask it tens of thousands of times.)
inline ship *ship_of_object(const object *obj)
{
    if (!obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    return &Ships[obj->instance];
}

// Head of the circular list of ship objects (empty: links to itself).
extern ship_obj Ship_obj_list;

// The object a node of the ship-object list names; null for a node naming
// no object slot (a node off the list).
inline object *ship_obj_object(const ship_obj *so)
{
    if (so->objnum < 0 || so->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return &obj_array[so->objnum];
}

// The ship record of a node's object; null as for ship_obj_object and
// ship_of_object.
inline ship *ship_obj_ship(const ship_obj *so)
{
    return ship_of_object(ship_obj_object(so));
}

// A walk of the ship-object list in list order for range-for:
//   for (ship_obj *so : ship_objs()) { ... }
// The node after the one in hand is noted before the body runs, and taking
// a node off the list (its ship deleted by the body or anything it calls)
// moves every running walk past it: the walk never returns a node taken off
// after it started, and ships added during the walk are reached at the tail.
// Walks nest; each ends when the loop is left. Resetting the list ends
// every running walk.
struct ship_obj_walk {
    ship_obj *next;        // the node returned next; null once ended
    ship_obj_walk *outer;  // the walk that was running when this one started

    ship_obj_walk();
    ~ship_obj_walk();
    ship_obj_walk(const ship_obj_walk &) = delete;
    ship_obj_walk &operator=(const ship_obj_walk &) = delete;

    // The next node of the walk, or null at its end.
    ship_obj *take()
    {
        ship_obj *so = next;
        if (!so || so == &Ship_obj_list) {
            next = nullptr;
            return nullptr;
        }
        next = so->next;
        return so;
    }

    struct iterator {
        ship_obj_walk *walk;
        ship_obj *node;
        ship_obj *operator*() const { return node; }
        iterator &operator++()
        {
            node = walk->take();
            return *this;
        }
        bool operator!=(const iterator &other) const { return node != other.node; }
    };
    iterator begin() { return {this, take()}; }
    iterator end() { return {this, nullptr}; }
};

inline ship_obj_walk ship_objs()
{
    return ship_obj_walk();
}

// Takes a node off the ship-object list (every running walk steps past it)
// and marks it unused; a node not on the list is only marked.
void ship_obj_unlink(ship_obj *so);
// The first ship class (in class order) whose model uses the bitmap as a
// texture; -1 if none.
int ship_class_with_texture(int bitmap);
// Gives the palette the non-darkening colours of the first ship class whose
// model uses the bitmap when that class lists any, else the default list
// (what the bitmap manager asks before paging an image in).
void ship_set_texture_colors(int bitmap);

// The eye of a ship: its model's first eye point in world space, else the
// object's own position; the orientation is the object's.
void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj);
// Turns an eye orientation by the slew's pitch, then its heading.
void ship_eye_apply_view_angles(matrix *orient, const angles *slew);
// 2 when a heat- or aspect-homing missile homes on the object; 1 when a ship
// targeting it holds a lock and is within its secondary's range; else 0.
int ship_threat_level(const object *objp);
// Dock-group walk visit: stops at a ship arriving or leaving by warp and
// records it in the walk's results.
struct dock_walk_info;
void ship_dock_group_warping_check(object *objp, dock_walk_info *info);
// Lets a docked object go: the undock bookkeeping, the log entry and a push
// away from the ship.
void ship_jettison_docked(object *objp, object *docked_objp);
// One frame of rearming and repairing while docked with a support ship; 1
// when finished.
int ship_rearm_repair_step(object *objp, float frametime);
// Seconds a full rearm and repair of the ship would take.
float ship_estimate_rearm_time(object *objp);

// Slot of the in-use ship with that name (case ignored; start objects count
// only with include_start set); -1 for none or a null name. Slots are
// searched in order.
int ship_find_by_name(const char *name, int include_start);
// Slot of the ship whose object (a ship) bears the signature; -1 for none.
int ship_find_by_signature(int signature);
// 0 when a ship or start object of that name is in the mission; else -1
// while the name is still to arrive and 1 when it is not (gone or never
// there); -1 for a null name.
int ship_query_presence(const char *name);
// The number of nodes on the ship-object list.
int ship_obj_count();
// Ship type index of a class; -1 none.
int ship_class_get_type(int ship_class);
// Species of a class; -1 for a class outside the table.
int ship_class_get_species(int ship_class);
// Copies the class's type name into buf (buf_size bytes) and returns 1; a
// class without a type gives "Unknown" and 0.
int ship_class_type_name(char *buf, int ship_class, int buf_size = NAME_LENGTH);
// The squad orders the class's type accepts; 0 without a type.
int ship_class_player_orders(int ship_class);
// True when the model of the ship in the slot has fighter-bay paths.
bool ship_model_has_bay_paths(int shipnum);

// Kinds of ship the random pickers accept.
#define SHIP_GET_ANY_SHIP 0
#define SHIP_GET_NO_PLAYERS 1
#define SHIP_GET_ONLY_PLAYERS 2
#define SHIP_GET_UNSILENCED 3  // no players and no ship that keeps silent

// Random picks: each returns a ship slot drawn by rand() modulo the number
// of candidates, or -1 when there is none; dying ships never count.
// A ship of the player's starting and squadron wings (team -1: on the
// player's team and, for max_dist above 1, within that distance of the
// player) or of the team-match wing of team; persona -1 takes any persona;
// get_first returns the first candidate.
int ship_random_player_wing_ship(int kind, float max_dist = 0.0f, int persona = -1, int get_first = 0, int team = -1);
// A present ship of one wing (within max_dist of the player when above 0).
int ship_random_wing_ship(int wingnum, int kind, float max_dist = 0.0f, int get_first = 0);
// A ship of a team in the IFF mask that is no cargo, buoy or sentry gun.
int ship_random_team_ship(int team_mask, int kind = SHIP_GET_ANY_SHIP, float max_dist = 0.0f);
// A ship that is not departing, arriving, hidden or exploded.
int ship_random_unflagged_ship();

// Ship class index of that name (case ignored); -1 for none or a null name.
// A name with a variant suffix also finds its other spelling: "base#variant"
// finds "base (variant)" and the other way round.
int ship_class_lookup_by_name(const char *name);
// The ships tables' default player ship class name ("" before they are read).
const char *ship_default_player_ship_name();
// Loads the class's model with its subsystem list and stores the model number
// in the class; nothing for a class outside the table.
void ship_class_page_in_model(int ship_class);
// Frees the ship record of a ship object being deleted.
void ship_delete(object *obj);
// The ship's step before objects move; it does nothing.
void ship_process_pre(object *obj, float frametime);
// The ship's per-frame processing after its object moved (ends with its AI).
void ship_process_post(object *obj, float frametime);
// Draws one ship object.
void ship_render(object *obj);
// Fires the ship's selected primary banks in a frame of frametime seconds
// (barrel spin, beam drain, fire-wait slack); returns the weapons created.
int ship_fire_primary_weapons(object *obj, int stream_weapons, int force, float frametime);
// For a ship not firing its primaries this frame (its barrels slow down over
// frametime seconds); 1 when it handled a ship.
int ship_stop_fire_primary_banks(object *obj, float frametime);
// Fires the current secondary bank; returns the weapons launched.
int ship_fire_secondary_weapon(object *obj, int allow_swarm);
// Launches a countermeasure (rand_val -1 draws one); 1 when one was made.
int ship_launch_countermeasure(object *obj, int rand_val);
// The local player's feedback that a primary cannot fire: the weapon line
// flashes and, at most every 500 ms (ballistic) or 50 ms, a sound plays; 1
// when the sound played.
int ship_primary_fail_feedback();
// Level start of the firing code: the refusal-sound throttles are "now".
void ship_firing_level_init();
// 1 for a ship object with level-1 or level-2 tag time left.
int ship_is_tagged(const object *objp);
// Tags ship shipnum: levels 1 and 2 set their time left (seconds), level 3
// calls a subspace-missile strike of index ssm_index from start onto
// target whose missiles fly for team (the shooter's; -1 none). The first tag
// of a ship records the mission time.
void ship_apply_tag(int shipnum, int tag_level, float tag_time, const vec3d *target, const vec3d *start,
                    int ssm_index, int team = -1);
// The ship type index of the ship's class (-1 none).
int ship_get_class_type(const ship *shipp);
// Strength 0..1 of the ship's subsystems of that type.
float ship_get_subsys_type_strength(const ship *shipp, int type);
// 1 when the ship's subsystems of that type are disrupted.
int ship_subsys_type_disrupted(const ship *shipp, int type);
// True while the subsystem's disruption time stamp is 0 or still ahead of
// the ticker; false for a null subsystem.
bool ship_subsys_disrupted(const ship_subsys *ss);
// Disrupts the subsystem for ms more milliseconds, on top of what is left of
// an earlier disruption; nothing for null, ms at or below 0, or a subsystem
// disrupted for good (stamp 0).
void ship_subsys_disrupt(ship_subsys *ss, int ms);
// Rebuilds the per-type totals (SHIP_DISABLED with them) and switches each
// subsystem's looping sounds: a damaged one carries its dead sound, an
// intact one its alive sound.
void ship_recalc_subsys_strengths(ship *shipp);
// Sets every subsystem of the type to fraction of its maximum; the hull
// changes by the same amount as the type's sum. Nothing for a type the ship
// lacks.
void ship_set_subsys_type_strength(ship *shipp, int type, float fraction);
// True when the subsystem can be destroyed (maximum hits above 0.01).
bool ship_subsys_is_destructible(const ship_subsys *ss);
// Position of the subsystem in the list of the ship on object objnum; -1
// for a null subsystem or one not on that ship.
int ship_get_subsys_index(const ship_subsys *ss, int objnum);
// Position of the first subsystem whose name matches (case and one trailing
// "s" ignored); -1 for none or a null argument.
int ship_get_subsys_index_by_name(ship *shipp, const char *name);
// The first subsystem whose name matches as above; null for none.
ship_subsys *ship_find_subsys_by_name(ship *shipp, const char *name);
// Gives the first subsystem of that name the AI class and returns it; null
// when the ship has none of that name.
ship_subsys *ship_subsys_set_ai_class(int shipnum, const char *name, int ai_class);
// The number of subsystem definitions the ship uses (its own copy's, else
// its class's).
int ship_get_subsys_def_count(const ship *shipp);
// Index 0 or more: the subsystem at that position, null past the end. A
// negative index -t: a live subsystem of type t (null when all are dead),
// the least targeted one, preferring one the attacker at attacker_pos can
// see while fewer than 4 ships target it; without a position the first live
// one.
ship_subsys *ship_get_subsys_by_index(ship *shipp, int index, const vec3d *attacker_pos = nullptr);
// The subsystem's point in the world; returns 1.
int ship_subsys_world_position(vec3d *out, const object *objp, const ship_subsys *ss);
// True when a ray from the eye meets the ship's model within the
// subsystem's radius of ss_pos. With do_facing the subsystem must also face
// the eye (dot_out gets the cosine, vec_out the direction from the eye; both
// may be null). False for an object that is not a ship.
bool ship_subsys_in_line_of_sight(object *objp, ship_subsys *ss, const vec3d *eye, const vec3d *ss_pos,
                                  int do_facing, float *dot_out = nullptr, vec3d *vec_out = nullptr);
// 0 with out set to the unit vector from `from` to the first point of the
// subsystem's path; 1 when it has no usable path.
int ship_subsys_path_direction(const object *objp, const ship_subsys *ss, const vec3d *from, vec3d *out);
// Marks the ship's cargo revealed at the mission time and logs it unless it
// is "nothing"; 0 when it was revealed already. from_network: the change
// came from another machine and is not sent on.
int ship_reveal_cargo(ship *shipp, int from_network);
// Hides the ship's cargo again; nothing when it is not revealed.
void ship_hide_cargo(ship *shipp, int from_network);
// The same for a subsystem's cargo (logged unless it is none or "nothing").
void ship_subsys_reveal_cargo(ship *shipp, ship_subsys *ss, int from_network);
void ship_subsys_hide_cargo(ship *shipp, ship_subsys *ss, int from_network);
// 1 when a subsystem of that (model) name can hold cargo: the name contains
// "nav", "comm", "engines", "fighter", "sensors" or "weapons" (case as
// written); else 0, also for null.
int subsys_name_allows_cargo(const char *name);
// One frame of a rotating subsystem: triggered movements, rotation with the
// firing bank, stepped or continuous turning.
void ship_subsys_rotate(ship *shipp, model_subsystem_info *psub, ship_subsys *pss, float frametime);
// Per-frame update of the targeting lasers and artillery locks (the locks
// build up over frametime seconds).
void ship_process_targeting_lasers(float frametime);
// Keeps a multiplayer observer's object within bounds.
void player_stray_reset_origin(object *obj);

// Once at start-up: the object types, then the ship classes, then the cloak
// texture; resets the ship slots.
void ship_init_tables();

// Frees what the ship classes own (program shutdown).
void ship_close();

// Level start of the AWACS update (stamp -1).
void awacs_level_init();

// Once per game-play frame: refreshes the AWACS table every 1000 ms.
void awacs_process();

// How well the viewer ship sees the object: 1.5 fully, 0.5 partly (a level
// below 1.0 is not fully seen), -1.0 not at all. check_sources also asks the
// viewer team's AWACS subsystems.
float awacs_get_level(const object *target, const ship *viewer, int check_sources);
// 1 when the viewer ship's team sees the target ship object, else 0.
int awacs_get_visibility(const object *target, const ship *viewer);

// Assigns the engine and ambient sounds of every ship.
void ship_assign_sound_all();

// Once per frame before the objects move: the fighter beams of all ships.
void ship_process_fighter_beams();

// At every level start: clears the ship slots, the exited ships and the
// wings.
void ship_level_init();

// Pages in what the ship classes of the level use: models (shared between
// classes of one model file), their textures and thruster bitmaps, the
// weapons of every bank, shockwaves, insignias, replacement textures.
// Support classes are always paged in.
void ship_page_in();
// Pages in a model's textures and, with a class (not -1), the class's trail,
// thruster glow animations, glow bitmaps and thruster particle bitmaps.
// Nothing for a model that is not loaded.
void ship_page_in_textures(int model_num, int ship_class);
// Loads every species' thruster flames, glows and glow animations, once per
// run (until ship_close); a glow animation is its bitmap flickering over 15
// frames in 1 s.
void ship_load_thruster_anims();
// Forgets that the species' thruster animations were loaded (ship_close).
void ship_thruster_anims_forget();

// The ship destroys itself (multiplayer checks first) and the log notes it.
void ship_self_destruct(object *ship_obj);

// Draws the manoeuvring-thruster batches queued while ships were drawn.
void man_thrusters_render_all();

// Damage at a point: shields and hull under the IFF and friendly-fire
// rules. quadrant -1: the hull was hit; submodel -1 none.
void ship_apply_local_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage, int quadrant, int make_spark = 1, int submodel = -1, const vec3d *hit_normal = nullptr);

// Area damage (blast centre may be null).
void ship_apply_blast_damage(object *ship_obj, object *other_obj, const vec3d *blast_centre, float damage);

// Pushes an object by an impulse at a point of its frame (a docked group
// as a whole, about its centre of mass).
void ship_apply_whack(const vec3d *impulse, const vec3d *local_point, object *obj);

// Engine wash of washer_obj on a ship: never absorbed by shields.
void ship_apply_engine_wash_damage(object *ship_obj, object *washer_obj, float damage);

// The core of the damage road (the three entry points above call it):
// shield quadrant 0..3 or -1 for the hull, subsystems, armour, hull, and the
// kill at zero hull. other_obj may be null. Hull damage never goes negative.
void ship_apply_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage, int quadrant,
                       int wash_damage);

// Damages the subsystems within reach of the hit, nearest first, and returns
// the damage the hull is to be scaled by (the damage itself unless the
// nearest subsystem carries it away or has armour of its own). armor_flag
// (may be null) is set to 1, then cleared when a subsystem's armour applied.
float ship_apply_subsys_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage,
                               int *armor_flag);
// A subsystem reached zero: effects, totals, log entries, disabled and
// disarmed states. hitpos may be null (the subsystem's own position).
void ship_handle_subsys_destroyed(ship *shipp, ship_subsys *ss, const vec3d *hitpos);

// Damage sparks: how many the object may carry (1 for a non-ship), one
// added at a position of the ship's frame (mission start), and one added at
// a world hit on the hull or on a submodel (-1 none).
int ship_max_hit_sparks(const object *objp);
void ship_add_hit_spark(object *ship_obj, const vec3d *local_pos);
void ship_add_spark_at_hit(object *ship_obj, const vec3d *world_pos, int submodel);

// The local player's red screen flash for a hit the server reported.
void ship_hit_flash_player(float damage);

// Who decides damage here: single player or a multiplayer server; a
// multiplayer client only shows effects; demo playback (game_is_demo_playback)
// changes nothing.
bool ship_decides_damage();
bool ship_is_damage_client();
// The weapon class behind a weapon, shockwave or beam object; -1 for any
// other object or a record out of range.
int ship_hit_weapon_class(const object *other);

// ------------------------------------------------------------ death and exits

// The hull failed: killer record, death view, scoring and log, then the
// death roll. killer may be null; overkill 0..1.
void ship_kill(object *ship_obj, object *killer_obj, float overkill, int self_destruct);
// Fills the player's killer block from the killer object (null: none).
void ship_record_player_killer(object *killer_obj, player *pl);
// The local player's death: the death state, camera and target reset.
void ship_player_death_start(object *killer_obj);
// Makes the ship dying: roll time, sound and spin. Nothing for non-ships.
void ship_start_death_roll(object *ship_obj, float overkill);
// Damages and pushes what is around an exploding ship, or sends out its
// shockwave.
void ship_blow_up_area(object *ship_obj);
// Pushes away and undocks the ships docked to an exploding ship.
void ship_blow_up_docked(object *ship_obj, ship *shipp);
// Bookkeeping of a ship that was destroyed, departed, or vanished.
void ship_destroyed(int shipnum);
void ship_departed(int shipnum);
// Index of the exited-ships entry with that object signature; -1 none.
int ship_find_exited_ship_by_signature(int signature);
// After the player's kill: maybe schedules the praise message.
void ship_maybe_praise_player(ship *deadshipp);

// Puts the ship's subsystem states into its model before a model query.
void ship_set_model_instance(object *ship_obj);

// Resets the per-instance state of the ship's model.
void ship_clear_model_instance(object *ship_obj);

// 1 when the quadrant (0..3) holds more than max(2, 0.1 x a quadrant's
// maximum); 4 and above: the whole shield against max(8, 0.1 x maximum).
int ship_is_shield_up(const object *obj, int quadrant);

// The largest speed the ship can reach.
float ship_get_max_speed(const ship *shipp);

// The class flags word of the ship's class; 0 for null or a class outside
// the table.
inline uint ship_get_class_flags(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    return Ship_classes[shipp->ship_class].flags;
}

// The ship's speed during its warp-out.
float ship_get_warpout_speed(const object *objp);
// True while the ship's AI flies the last stages of a warp-out.
int ship_in_final_warpout(const ship *shipp);

// Selects the ship's next (direction 0) or previous (1) primary bank; false
// when no other bank can be selected.
bool ship_select_next_primary(object *objp, int direction);
// Selects the ship's next secondary bank; false when none other can be.
bool ship_select_next_secondary(object *objp);
// Opens the ship's primary banks that should be open (all when linked, else
// the current one) and closes the others, through their bank animations.
void ship_animate_primary_banks(ship *shipp);
// The same for the secondary banks (only the current one open).
void ship_animate_secondary_banks(ship *shipp);
// True when the ship's engines are strong enough for a warp-out: always on
// the easiest skill level, else an engine strength of at least 0.3.
bool ship_engines_allow_warp(const ship *shipp);
// True when the ship's navigation allows a warp-out: always unless the
// mission's AI profile lets navigation govern warps; then as the engines.
bool ship_navigation_allows_warp(const ship *shipp);
// True when the ship has fighter bays and none of them works (a bay that
// cannot be destroyed always works); false without bays.
bool ship_fighterbays_destroyed(const ship *shipp);
// The first ship of the team, in ship-object order, with fighter-bay paths
// and a usable bay that is neither dying nor leaving; -1 none.
int ship_find_team_carrier(int team);
// True when the mission lets a support ship come to the requesting ship:
// its support limit, a usable carrier for bay arrivals, the team, a support
// class for the requester, and a rearm dock point on it.
bool ship_support_allowed(const object *objp);
// The support ship of the requester's team to send (the nearest idle one of
// the first two found, else the first); null when support is not allowed or
// none is present.
object *ship_find_repair_ship(const object *requester);

// Length of the ship's model along its forward axis (0 without a model).
float ship_get_length(const ship *shipp);
// The class has weapon energy (above 0.01), a top speed (above 0).
bool ship_has_weapon_energy(const ship *shipp);
bool ship_has_max_speed(const ship *shipp);

// Mission variables that override a ship's explosion: the first of six
// (the outer radius is the next one, the damage the one after).
#define SHIP_EXPLOSION_OVERRIDE_COUNT 6
// Mission variables that override a ship's hull and shield: two.
#define SHIP_HULL_SHIELD_OVERRIDE_COUNT 2
// True when an override index from the mission file names count variables
// that all lie inside the mission-variable table; anything else (-1 among
// them) means the class values hold.
bool ship_override_index_valid(int index, int count);
// The whole-number value of mission variable index (0 for a text that is no
// number or an index outside the table).
int ship_override_value(int index);
// The death explosion's damage and outer radius: the override variables'
// whole-number values (0 for a text that is no number) when the ship's
// override is valid, else the class's.
int ship_get_explosion_damage(const ship *shipp);
int ship_get_explosion_outer_radius(const ship *shipp);
// Strength of the shield quadrant the world point falls in, as a fraction
// of one quadrant's maximum; 0 for an object without shields or with all
// quadrants empty.
float ship_shield_fraction_at_point(const object *objp, const vec3d *point);
// Reach of the current secondary weapon (speed times lifetime); 0 when no
// bank is selected or it is empty.
float ship_get_secondary_weapon_range(const ship *shipp);
// Lists the secondary banks holding ammunition (their weapon classes and
// bank numbers, either list may be null) in bank order; returns how many.
int ship_get_loaded_secondary_banks(const ship *shipp, int *weapon_classes, int *banks);
// Gives the ship an AI class: its AI record with the class's values at the
// current skill level, and its ship class for later ships. Nothing for an
// unknown slot or class.
void ship_set_ai_class(int shipnum, int ai_class);
// Scales value1 and value2 by the falloff between the inner and outer
// radius at the distance of a from b: -1 beyond the outer radius (outputs
// untouched), else 1.
int ship_distance_falloff(const vec3d *a, const vec3d *b, float inner, float outer, float value1, float value2,
                          float *out1, float *out2);
#define SHIP_ETA_TEXT_LENGTH 32
// "mm:ss" until a ship on waypoints reaches their end ("Unknown" while it
// cannot move, 99:99 past 99 minutes); null in other modes or when there is
// less than 1 unit to go.
char *ship_get_eta_text(char *buf, const ship *shipp, int buf_size = SHIP_ETA_TEXT_LENGTH);

// ------------------------------------------------------------ ship life cycle

// A new ship of the class at pos with orientation orient (null: identity),
// named name (null or taken: "<class> <index>"). Returns its object number,
// or -1 when no ship record, object or AI record is free (nothing is left
// behind then). Too many ships at once, an empty subsystem pool or no free
// ship-object node end the program.
int ship_create(const matrix *orient, const vec3d *pos, int ship_class, const char *name = nullptr);
// Fills ship record shipnum for a new ship of the class on object objnum
// (called by ship_create only).
void ship_set_from_class(int shipnum, int objnum, int ship_class);
// Physics of a ship object from its class and model; a model without mass
// gets one from its box (stored in the model, with a warning).
void ship_set_physics_from_class(object *objp);
// Builds the ship's subsystem list from the class's definitions, then
// recounts the per-type totals and restarts the subsystem sounds.
void ship_link_subsystems_to_model(int objnum);
// Fits the class's bank counts to the model's gun and missile banks (changing
// the class for later ships, with warnings) and loads the ship's banks.
void ship_check_weapon_banks(ship *shipp, int ship_class);
// Keeps the ship's bank selection inside its banks: a selection outside them
// goes to bank 0 when it holds a weapon (else none), and a ship with fewer
// than two primary banks is not linked.
void ship_fit_bank_selection(ship *shipp);
// The full load of a bank: rounds of a ballistic primary (capacity / cargo
// size, rounded) or missiles of a secondary (truncated); 0 for no weapon, a
// non-ballistic primary or a weapon of no cargo size.
int ship_bank_full_load(int weapon_class, int capacity, int secondary);
// Removes the ship at the end of the frame without an explosion or a
// mission-log entry ("ship-vanish").
void ship_vanish(object *obj);
// Clears the per-type totals and adds every subsystem of the ship again;
// sets SHIP_DISABLED when the ship has engines and all are gone.
void ship_recalc_subsys_totals(ship *shipp);
// Attaches the engine and subsystem looping sounds of a ship.
void ship_assign_sound(ship *shipp);
// The model's detail distances from the class (fewer class distances than
// model levels: a warning and the class's first distances become 0).
void ship_set_model_detail_distances(int ship_class, int model_num);
// The afterburner trail emitters of the ship's class at its model's
// backward-facing thruster points (at most 12).
void ship_build_afterburner_trails(ship *shipp);
// Frees what every ship record owns (shutdown).
void ship_free_all_ship_records();

// ------------------------------------------------------- per-frame processing

// One frame of moving energy between the transfer pools and the shields and
// weapon store; nothing for a dying ship.
void ship_do_energy_transfer(ship *shipp, object *objp, float frametime);
// The boundary check of one player (net index -1 in single player).
void player_check_stray(player *pl, int net_player_index);
// The death-roll step of a dying ship; nothing for a ship that is not dying.
void ship_dying_frame(object *objp, int shipnum, float frametime);
// The engine flame and glow animation step of a ship.
void ship_thruster_anim_frame(ship *shipp, object *objp, float frametime);
// The same for a missile's thruster flame and glow, from the normal
// animations of its shooter's species.
struct weapon_instance;
void weapon_thruster_anim_frame(weapon_instance *wp, object *objp, float frametime);

// ----------------------------------------------------------- ship type counts

// Adds n ships of the class's type to the mission's tally; nothing for a class
// without a type.
void ship_type_counts_add_total(int ship_class, int n);
// Counts one ship of the class's type destroyed.
void ship_type_counts_add_killed(int ship_class);

#endif
