// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionparse.h"

mission_info Mission_info;
parse_object Parse_objects[MAX_PARSE_OBJECTS];
int Num_parse_objects = 0;

void parse_object_dock_pair(parse_object *p1, parse_object *p2)
{
    ENGINE_STUB();
    (void)p1;
    (void)p2;
}
