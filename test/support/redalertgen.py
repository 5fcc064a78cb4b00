#!/usr/bin/env python3
"""Builds a red-alert block (as stored inside pilot files and campaign
saves) field by field from a description, independently of the engine's
writer, for the red-alert tests and the fuzz seeds.

    redalertgen.py KIND OUT JSON

KIND is "pilot" (classes and weapons as length-prefixed names, the form of
pilot file version 142), "pilot-index" (classes and weapons as 32-bit
indices, the form below 142) or "campaign" (32-bit indices into the save's
name lists). JSON: {"precursor": TEXT, "records": [RECORD...]} with an
optional "count" written in place of the number of records. A RECORD holds
"name", "hull", "class" (a name or an index by KIND), "subsys" (64 floats,
default zeros), "aggregate" (12 floats, default zeros) and "banks" (7 pairs
of weapon and count, default empty: -1 or "" with count -1). Numbers are
32-bit little-endian; names end with a zero byte; a length-prefixed name is
a 32-bit length and the characters without terminator.
"""
import json
import struct
import sys


def build(kind, d):
    out = bytearray()
    records = d.get("records", [])
    count = d.get("count", len(records))
    out += struct.pack("<i", count)
    if count < 1:
        return bytes(out)
    out += d.get("precursor", "").encode("latin-1") + b"\0"
    named = kind == "pilot"
    empty = "" if named else -1
    for r in records:
        out += r["name"].encode("latin-1") + b"\0"
        out += struct.pack("<f", r["hull"])

        def ref(value):
            if named:
                raw = value.encode("latin-1")
                return struct.pack("<i", len(raw)) + raw
            return struct.pack("<i", value)

        out += ref(r["class"])
        out += struct.pack("<64f", *r.get("subsys", [0.0] * 64))
        out += struct.pack("<12f", *r.get("aggregate", [0.0] * 12))
        for weapon, n in r.get("banks", [[empty, -1]] * 7):
            out += ref(weapon) + struct.pack("<i", n)
    return bytes(out)


def main(argv):
    if len(argv) != 4 or argv[1] not in ("pilot", "pilot-index", "campaign"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "wb") as f:
        f.write(build(argv[1], json.loads(argv[3])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
