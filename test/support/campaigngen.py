#!/usr/bin/env python3
"""Builds campaign saves (".cs2", and the older ".csg" of versions 12 to 14)
and old statistics files (".css") field by field from a description,
independently of the engine's writer, for the campaign save tests and the
fuzz seeds.

    campaigngen.py save OUT JSON
    campaigngen.py stats OUT JSON

JSON is an object whose keys replace the defaults below. Version 12 and 13
saves hold no class names and end after the mission blocks; version 12
blocks hold no variables; only version 15 blocks hold a statistics
snapshot, given as an object of record fields (missing fields are 0).
"""
import json
import struct
import sys

SHIP_CLASSES = 130
MEDALS = 18
PLAYERS = 12
SNAPSHOT_SIZE = 1808

# The statistics record's fields in order: (name, number of 32-bit values).
SNAPSHOT_FIELDS = [
    ("score", 1), ("rank", 1), ("medal_counts", MEDALS), ("kills", SHIP_CLASSES),
    ("assists", 1), ("kill_count", 1), ("kill_count_valid", 1),
    ("primary_shots_fired", 1), ("secondary_shots_fired", 1), ("primary_shots_hit", 1),
    ("secondary_shots_hit", 1), ("primary_friendly_hits", 1), ("secondary_friendly_hits", 1),
    ("friendly_kills", 1), ("missions_flown", 1), ("flight_time", 1), ("last_flown", 1),
    ("last_backup", 1), ("mission_medal", 1), ("mission_badge", 1), ("mission_promotion", 1),
    ("mission_score", 1), ("mission_kills", SHIP_CLASSES), ("mission_valid_kills", SHIP_CLASSES),
    ("mission_kill_count", 1), ("mission_kill_count_valid", 1), ("mission_assists", 1),
    ("mission_primary_shots_fired", 1), ("mission_secondary_shots_fired", 1),
    ("mission_primary_shots_hit", 1), ("mission_secondary_shots_hit", 1),
    ("mission_primary_friendly_hits", 1), ("mission_secondary_friendly_hits", 1),
    ("mission_friendly_kills", 1), ("mission_deaths", 1), ("mission_player_kills", PLAYERS),
]

DEFAULTS = {
    "signature": 0xBEEFCAFE,
    "version": 15,
    "kind": 0xDDDDEEEE,
    "filename": "",
    "prev": -1,
    "next": 0,
    "loop_reentry": 0,
    "loop_enabled": 0,
    "ships": [],      # [allowed, name]
    "weapons": [],    # [allowed, name]
    "missions": [],   # {"index", "goals", "events", "variables", "stats", "flags"}
    "main_hall": 0,
    "red_alert": {"precursor": "", "records": []},
    "intel": [],
    "ship_tech": [],
    "weapon_tech": [],
    "loadout": {"file": "", "time": "", "ship_pool": [], "weapon_pool": [], "slots": []},
    "stats": {"score": 0, "rank": 0, "assists": 0, "medals": [0] * MEDALS, "kills": [],
              "kill_count": 0, "kill_count_valid": 0, "counters": [0] * 7},
    "cutscenes": 1,
}


class Out:
    def __init__(self):
        self.data = bytearray()

    def i32(self, v):
        self.data += struct.pack("<i", v)

    def u32(self, v):
        self.data += struct.pack("<I", v & 0xFFFFFFFF)

    def u16(self, v):
        self.data += struct.pack("<H", v & 0xFFFF)

    def u8(self, v):
        self.data += struct.pack("<B", v & 0xFF)

    def f32(self, v):
        self.data += struct.pack("<f", v)

    def text(self, s):
        b = s.encode("latin-1")
        self.i32(len(b))
        self.data += b

    def ztext(self, s):
        self.data += s.encode("latin-1") + b"\0"


def snapshot(out, fields):
    start = len(out.data)
    for name, count in SNAPSHOT_FIELDS:
        value = fields.get(name, 0 if count == 1 else [])
        if count == 1:
            out.u32(value)
        else:
            values = list(value) + [0] * (count - len(value))
            for v in values[:count]:
                out.u32(v)
    out.data += bytes(SNAPSHOT_SIZE - (len(out.data) - start))


def save(d):
    out = Out()
    v = d["version"]
    out.u32(d["signature"])
    out.i32(v)
    out.u32(d["kind"])
    out.text(d["filename"])
    for key in ("prev", "next", "loop_reentry", "loop_enabled"):
        out.i32(d[key])
    out.i32(d.get("ships_count", len(d["ships"])))
    out.i32(d.get("weapons_count", len(d["weapons"])))
    for allowed, name in d["ships"]:
        out.u8(allowed)
        if v >= 14:
            out.text(name)
    for allowed, name in d["weapons"]:
        out.u8(allowed)
        if v >= 14:
            out.text(name)
    out.i32(d.get("missions_count", len(d["missions"])))
    for m in d["missions"]:
        out.i32(m["index"])
        for key in ("goals", "events"):
            out.i32(len(m.get(key, [])))
            for name, status in m.get(key, []):
                out.text(name)
                out.u8(status)
        if v >= 13:
            out.i32(len(m.get("variables", [])))
            for type_word, value, name in m.get("variables", []):
                out.i32(type_word)
                out.text(value)
                out.text(name)
        if v >= 15:
            snapshot(out, m.get("stats", {}))
        out.i32(m.get("flags", 0))
    if v < 15:
        return out.data

    out.u8(d["main_hall"])
    ra = d["red_alert"]
    out.i32(len(ra["records"]))
    if ra["records"]:
        out.ztext(ra["precursor"])
        for r in ra["records"]:
            out.ztext(r["name"])
            out.f32(r["hull"])
            out.i32(r["class"])
            for h in r.get("subsys", [0.0] * 64):
                out.f32(h)
            for h in r.get("aggregate", [0.0] * 12):
                out.f32(h)
            for weapon, count in r.get("banks", [[-1, -1]] * 7):
                out.i32(weapon)
                out.i32(count)
    out.i32(len(d["intel"]))
    for flags in (d["ship_tech"], d["weapon_tech"], d["intel"]):
        for b in flags:
            out.u8(b)
    lo = d["loadout"]
    out.text(lo["file"])
    out.text(lo["time"])
    for n in lo["ship_pool"]:
        out.i32(n)
    for n in lo["weapon_pool"]:
        out.i32(n)
    slots = lo["slots"] + [[-1, [[-1, -1]] * 7]] * (12 - len(lo["slots"]))
    for ship, banks in slots:
        out.i32(ship)
        for weapon, count in banks:
            out.i32(weapon)
            out.i32(count)
    st = d["stats"]
    out.i32(st["score"])
    out.i32(st["rank"])
    out.i32(st["assists"])
    for m in st["medals"]:
        out.i32(m)
    out.i32(len(st["kills"]))
    for k in st["kills"]:
        out.u16(k)
    out.i32(st["kill_count"])
    out.i32(st["kill_count_valid"])
    for c in st["counters"]:
        out.u32(c)
    out.i32(d["cutscenes"])
    return out.data


def stats_file(d):
    out = Out()
    out.u32(d.get("signature", 0xABBADAAD))
    version = d.get("version", 2)
    out.i32(version)
    if version >= 2:
        out.i32(len(d.get("names", [])))
        for name in d.get("names", []):
            out.text(name)
    entries = d.get("entries", [])
    out.i32(len(entries))
    for index, fields in entries:
        out.i32(index)
        if version >= 2:
            snapshot(out, fields)
        else:
            out.data += bytes(1004)
    return out.data


def main():
    kind, path, description = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
    if kind == "save":
        d = dict(DEFAULTS)
        d.update(description)
        data = save(d)
    else:
        data = stats_file(description)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
