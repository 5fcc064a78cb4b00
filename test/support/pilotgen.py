#!/usr/bin/env python3
"""Builds pilot files (".pl2" and ".plr") field by field from a description,
independently of the engine's writer, for the pilot file tests and the fuzz
seeds.

    pilotgen.py OUT JSON [BOUNDARIES]

JSON is an object whose keys replace the defaults below (nested objects are
merged key by key). OUT receives the file; BOUNDARIES, when given, receives
the byte offset of every field boundary, one per line.

A text may be given as a plain string or as {"len": L, "text": T}: the
length word L is written whatever T holds (to build damaged files).
Counts written before lists default to the list's length; a key
"<list>_count" writes another number instead.
"""
import json
import struct
import sys

GAUGES = 39
BINDINGS = 118


def default_color():
    # screen signature, red, green, blue, alpha, blend type, alpha flag,
    # raw index, magic
    return [0, 0, 255, 0, 144, 1, 1, -1, 0xAC01]


DEFAULTS = {
    "signature": 0x46505643,
    "version": 242,
    "multi": 0,
    "rank": 0,
    "main_hall": 0,
    "show_tips": 1,
    "pilot_image": "",
    "squad_name": "Unassigned",
    "squad_image": "",
    "campaign": "",
    "last_ship": "",
    "bindings": [[-1, -1]] * BINDINGS,
    "hud": {
        "shown_low": 0xFFFFFFFF, "shown_high": 0x67, "popup_low": 0, "popup_high": 0,
        "spare_count": 4, "spare_flags": 7, "radar_range": 2,
        "colors": [default_color() for _ in range(GAUGES)],
    },
    "cutscenes": 1,
    "volumes": [1.0, 0.5, 0.7],
    "detail": [3, 3, 3, 3, 3, 3, 3, 1, 3, 1, 1, 1],
    "recent": [],
    "stats": {
        "score": 0, "rank": 0, "assists": 0, "medals": [0] * 18, "kills": [],
        "kill_count": 0, "kill_count_valid": 0, "shots": [0] * 7,
    },
    "skill": 1,
    "axes": [[0, 0], [1, 0], [-1, 0], [-1, 0], [-1, 0]],
    "saved_flags": 4,
    "loadout": {
        "filename": "", "modified": "", "ships": [], "weapons": [],
        "slots": [[-1, "", [[-1, 0, ""]] * 7]] * 12,
    },
    "host": [2, 3, 3, 2, 2, 0, 10, 2000, 5000, -65536, 9999],
    "local": [5, 2],
    "sim_room": 0,
    "briefing_voices": 1,
    "net_kind": 1,
    "red_alert": {"precursor": "", "records": []},
    "tech": {"ships": [], "weapons": [], "intel": []},
    "auto_advance": 1,
    "mouse": [0, 4, 9, 10],
    "variables": [],
}


def merge(base, over):
    out = dict(base)
    for key, value in over.items():
        if isinstance(value, dict) and isinstance(out.get(key), dict):
            out[key] = merge(out[key], value)
        else:
            out[key] = value
    return out


class Out:
    def __init__(self):
        self.data = bytearray()
        self.bounds = []

    def mark(self):
        self.bounds.append(len(self.data))

    def put(self, fmt, *values):
        self.data += struct.pack("<" + fmt, *values)
        self.mark()

    def text(self, value):
        if isinstance(value, dict):
            raw = value.get("text", "").encode("latin-1")
            self.data += struct.pack("<i", value["len"]) + raw
        else:
            raw = value.encode("latin-1")
            self.data += struct.pack("<i", len(raw)) + raw
        self.mark()

    def ztext(self, value):
        self.data += value.encode("latin-1") + b"\0"
        self.mark()


def count_of(d, key):
    return d.get(key + "_count", len(d[key]))


def build(p):
    o = Out()
    version = p["version"]
    old = version <= 241
    o.put("I", p["signature"])
    o.put("I", version & 0xFFFFFFFF)
    o.put("B", p["multi"])
    o.put("i", p["rank"])
    if old:
        o.put("B", p["main_hall"])
    o.put("i", p["show_tips"])
    for key in ("pilot_image", "squad_name", "squad_image", "campaign", "last_ship"):
        o.text(p[key])
    o.put("B", count_of(p, "bindings"))
    for key, joy in p["bindings"]:
        o.put("hh", key, joy)
    h = p["hud"]
    o.put("IIII", h["shown_low"], h["shown_high"], h["popup_low"], h["popup_high"])
    o.put("B", h["spare_count"])
    o.put("ii", h["spare_flags"], h["radar_range"])
    for sig, r, g, b, a, ac, is_alpha, raw_index, magic in h["colors"]:
        o.put("iBBBBB3xi4xiI", sig, r, g, b, a, ac, is_alpha, raw_index, magic)
    if old:
        o.put("i", p["cutscenes"])
    o.put("fff", *p["volumes"])
    o.put("12i", *p["detail"])
    o.put("i", count_of(p, "recent"))
    for name in p["recent"]:
        o.text(name)
    if old:
        s = p["stats"]
        o.put("iii", s["score"], s["rank"], s["assists"])
        o.put("18i", *s["medals"])
        o.put("i", count_of(s, "kills"))
        for kills, name in s["kills"]:
            o.put("H", kills)
            o.text(name)
        o.put("ii", s["kill_count"], s["kill_count_valid"])
        o.put("7I", *s["shots"])
    o.put("i", p["skill"])
    for axis, inverted in p["axes"]:
        o.put("ii", axis, inverted)
    o.put("i", p["saved_flags"])
    named = version >= 142
    if old:
        lo = p["loadout"]
        o.text(lo["filename"])
        o.text(lo["modified"])
        o.put("ii", count_of(lo, "ships"), count_of(lo, "weapons"))
        for pool in ("ships", "weapons"):
            for entry in lo[pool]:
                if named:
                    o.put("i", entry[0])
                    o.text(entry[1])
                else:
                    o.put("i", entry[0])
        for cls, name, banks in lo["slots"]:
            o.put("i", cls)
            if named:
                o.text(name)
            for weapon, count, wname in banks:
                o.put("ii", weapon, count)
                if named:
                    o.text(wname)
    o.put("BBiIBBBiiii", *p["host"])
    o.put("ii", *p["local"])
    o.put("i", p["sim_room"])
    o.put("i", p["briefing_voices"])
    o.put("i", p["net_kind"])
    if old:
        ra = p["red_alert"]
        o.put("i", count_of(ra, "records"))
        if count_of(ra, "records") >= 1:
            o.ztext(ra["precursor"])
            for rec in ra["records"]:
                o.ztext(rec["name"])
                o.put("f", rec["hull"])
                if named:
                    o.text(rec["ship"])
                else:
                    o.put("i", rec["ship"])
                o.put("64f", *rec["subsys"])
                o.put("12f", *rec["aggregate"])
                for weapon, count in rec["banks"]:
                    if named:
                        o.text(weapon)
                    else:
                        o.put("i", weapon)
                    o.put("i", count)
        t = p["tech"]
        o.put("iii", count_of(t, "ships"), count_of(t, "weapons"), count_of(t, "intel"))
        for key in ("ships", "weapons", "intel"):
            for flag in t[key]:
                o.put("B", flag)
    o.put("i", p["auto_advance"])
    o.put("4i", *p["mouse"])
    if version > 140:
        o.put("i", count_of(p, "variables"))
        for vtype, value, name in p["variables"]:
            o.put("i", vtype)
            o.text(value)
            o.text(name)
    return o


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    desc = merge(DEFAULTS, json.loads(argv[2]) if argv[2].lstrip().startswith("{") else json.load(open(argv[2])))
    out = build(desc)
    with open(argv[1], "wb") as f:
        f.write(out.data)
    if len(argv) > 3:
        with open(argv[3], "w") as f:
            f.write("".join("%d\n" % b for b in out.bounds))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
