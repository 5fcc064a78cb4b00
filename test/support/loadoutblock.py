#!/usr/bin/env python3
"""Builds a multiplayer loadout block byte by byte from a description,
independently of the engine's packer, for the loadout block tests.

    loadoutblock.py OUT JSON

JSON keys (all optional):
  "ships":   [[class, count], ...]     ship pool pairs (count byte; -1 is 0xFF)
  "weapons": [[class, count], ...]     weapon pool triples (16-bit count)
  "slots":   [[ship, [[weapon, count] x 7]], ...]  up to 12; missing slots
             are written empty (ship -1, every bank -1 with count -1)
  "sound":   interface sound, -1 for none (default -1)
  "player_id": 16-bit id, -1 for none (default -1)
  "ship_end", "weapon_end": the marker bytes (default 0xFF)
  "cut":     keep only this many bytes of the block
"""
import json
import struct
import sys


def u8(value):
    return struct.pack("<B", value & 0xFF)


def s16(value):
    return struct.pack("<h", value)


def build(desc):
    out = b""
    for cls, count in desc.get("ships", []):
        out += u8(cls) + u8(count)
    out += u8(desc.get("ship_end", 0xFF))
    for cls, count in desc.get("weapons", []):
        out += u8(cls) + s16(count)
    out += u8(desc.get("weapon_end", 0xFF))
    slots = desc.get("slots", [])
    for i in range(12):
        if i < len(slots):
            ship, banks = slots[i]
        else:
            ship, banks = -1, [[-1, -1]] * 7
        out += u8(ship)
        for weapon, count in banks:
            out += u8(weapon) + s16(count)
    out += u8(desc.get("sound", -1))
    out += s16(desc.get("player_id", -1))
    if "cut" in desc:
        out = out[: desc["cut"]]
    return out


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "wb") as f:
        f.write(build(json.loads(sys.argv[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
