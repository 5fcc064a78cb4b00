// Help rows of the AI-goal operators. They have no bodies: the AI reads them
// when "add-ship-goal" or "add-wing-goal" hands them over.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

// A macro and not a constant, because the rows below join it to the literals beside it, which the
// language does only with string literals. It holds no line break at either end, so a row may end
// with it, as most do, or must add its own "\r\n" before going on, as the Ai-undock row does ahead
// of its optional second argument. A change to the range quoted here shows in every row that uses
// the macro.
#define PRIORITY_LINE "Goal priority (number between 0 and 89)."

// Each row pairs an operator with its whole help text. The text runs in a fixed layout: the name
// and kind, a tabbed description, a blank line, the argument count, then one numbered line per
// argument. The count and the numbers are plain text that nothing checks, so they have to be
// changed together. The priority is the last argument except in Ai-undock, where it comes first so
// that the ship name after it can be left out. In Ai-dock the docker's point comes before the
// dockee's.
static const sexp_help_text Sexp_core_help[] = {
    {OP_AI_CHASE,
     "Ai-chase (Ship goal)\r\n\tMakes the ship attack a ship or every ship of a wing.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship or wing to attack.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_CHASE_WING,
     "Ai-chase-wing (Ship goal)\r\n\tMakes the ship attack every ship of a wing.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the wing to attack.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_CHASE_ANY,
     "Ai-chase-any (Ship goal)\r\n\tMakes the ship attack any hostile ship it finds.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\t" PRIORITY_LINE},
    {OP_AI_GUARD,
     "Ai-guard (Ship goal)\r\n\tMakes the ship protect a ship or a wing, attacking whatever threatens it.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship or wing to guard.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_GUARD_WING,
     "Ai-guard-wing (Ship goal)\r\n\tMakes the ship protect every ship of a wing.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the wing to guard.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_DESTROY_SUBSYSTEM,
     "Ai-destroy-subsystem (Ship goal)\r\n\tMakes the ship attack one subsystem of another ship.\r\n\r\n"
     "Takes 3 arguments...\r\n\t1:\tName of the ship the subsystem is on.\r\n\t2:\tName of the subsystem.\r\n"
     "\t3:\t" PRIORITY_LINE},
    {OP_AI_DISABLE_SHIP,
     "Ai-disable-ship (Ship goal)\r\n\tMakes the ship destroy the engines of another ship.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship to disable.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_DISARM_SHIP,
     "Ai-disarm-ship (Ship goal)\r\n\tMakes the ship destroy the turrets of another ship.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship to disarm.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_WARP_OUT,
     "Ai-warp-out (Ship/Wing Goal)\r\n\tMakes the ship leave the mission through its drive.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\t" PRIORITY_LINE},
    {OP_AI_DOCK,
     "Ai-dock (Ship goal)\r\n\tMakes the ship dock with another ship.\r\n\r\n"
     "Takes 4 arguments...\r\n\t1:\tName of the dockee ship (the ship to dock with).\r\n"
     "\t2:\tDocking point on the docker ship (the ship given this goal).\r\n"
     "\t3:\tDocking point on the dockee ship.\r\n\t4:\t" PRIORITY_LINE},
    {OP_AI_UNDOCK,
     "Ai-undock (Ship goal)\r\n\tMakes the ship undock from the ship it is docked with.\r\n\r\n"
     "Takes 1 or 2 arguments...\r\n\t1:\t" PRIORITY_LINE "\r\n\t2 (optional):\tName of the ship to undock from."},
    {OP_AI_WAYPOINTS,
     "Ai-waypoints (Ship goal)\r\n\tMakes the ship fly a waypoint path over and over.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the waypoint path.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_WAYPOINTS_ONCE,
     "Ai-waypoints-once (Ship goal)\r\n\tMakes the ship fly a waypoint path once.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the waypoint path.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_IGNORE,
     "Ai-ignore (Ship/Wing Goal)\r\n\tTells every ship to leave one ship alone.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship to ignore.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_IGNORE_NEW,
     "Ai-ignore-new (Ship/Wing Goal)\r\n\tTells the ships given this goal to leave one ship alone.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship to ignore.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_STAY_NEAR_SHIP,
     "Ai-stay-near-ship (Ship/Wing Goal)\r\n\tMakes the ship keep close to another ship.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship to stay near.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_EVADE_SHIP,
     "Ai-evade-ship (Ship/Wing Goal)\r\n\tMakes the ship keep away from another ship.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship to evade.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_KEEP_SAFE_DISTANCE,
     "Ai-keep-safe-distance (Ship/Wing Goal)\r\n\tMakes the ship keep a safe distance from its attackers.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\t" PRIORITY_LINE},
    {OP_AI_STAY_STILL,
     "Ai-stay-still (Ship/Wing Goal)\r\n\tMakes the ship stop at a ship or point and stay there.\r\n\r\n"
     "Takes 2 arguments...\r\n\t1:\tName of the ship or point to stay at.\r\n\t2:\t" PRIORITY_LINE},
    {OP_AI_PLAY_DEAD,
     "Ai-play-dead (Ship/Wing Goal)\r\n\tMakes the ship sit still as if it were dead.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\t" PRIORITY_LINE},
};

// Only help is handed over here; there is no call to sexp_register_operator_bodies as in the other
// families. The row count is worked out from the size of the array, so a row added to the table is
// registered without a number to update. That works only while the table is a true array visible
// in this file; with a pointer, sizeof would measure the pointer instead.
void sexp_core_register_help()
{
    sexp_register_help_texts(Sexp_core_help, (int)(sizeof(Sexp_core_help) / sizeof(Sexp_core_help[0])));
}
