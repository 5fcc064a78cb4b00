#!/usr/bin/env python3
"""Seeds of reliable_fuzz: scripts of the datagrams the network tests
exchange (handshake, data, acknowledgements, heartbeats, close notices), and
truncated and oversized forms of each.

usage: reliable_seeds.py <output folder>
"""
import os
import struct
import sys


def dgram(kind, seq, data=b"", time=0.0, length=None, marker=1):
    n = len(data) if length is None else length
    return bytes([marker, kind, 0]) + struct.pack("<HHf", seq & 0xFFFF, n & 0xFFFF, time) + data


def ack(seq, time=0.0):
    return dgram(1, 0, struct.pack("<I", seq), time)


def record(target, sender, datagram, step=1, flags=0):
    return bytes([target | (sender << 1) | flags, step]) + struct.pack("<H", len(datagram)) + datagram


def handshake(sender=0):
    return record(0, sender, dgram(4, 322)) + record(0, sender, dgram(7, 65213))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = {}
    seeds["handshake"] = handshake()
    seeds["duplicate-request"] = record(0, 0, dgram(4, 322)) + handshake()
    seeds["flood-one-address"] = b"".join(record(0, s, dgram(4, 322)) for s in (0, 2, 0, 2))
    data = b"".join(record(0, 0, dgram(2, i, bytes([i]) * (1 + i * 37 % 600), 1.0 + i)) for i in (0, 2, 1, 3))
    seeds["data-out-of-order"] = handshake() + data
    seeds["data-window-edges"] = handshake() + b"".join(
        record(0, 0, dgram(2, s, b"x", 2.0)) for s in (148, 149, 65535, 0, 0))
    seeds["data-type3"] = handshake() + record(0, 0, dgram(3, 0, b"three"))
    seeds["connected-data"] = b"".join(
        record(1, 3, dgram(2, i, bytes(range(i, i + 20)), 0.5), flags=0x10) for i in range(5))
    seeds["connected-acks"] = record(1, 3, dgram(2, 0, b"a"), flags=0x10) + b"".join(
        record(1, 3, ack(i, 0.9)) for i in range(12))
    seeds["heartbeats-and-timeout"] = handshake() + record(0, 0, dgram(6, 0, time=3.0), step=160, flags=0x08) + \
        b"".join(record(0, 0, dgram(6, 0, time=6.0), step=255) for _ in range(8))
    seeds["close"] = handshake() + record(0, 0, dgram(5, 322), flags=0x20 | 0x08, step=1)
    seeds["unconnected-data"] = record(0, 1, dgram(2, 0, b"who"))
    seeds["markers"] = b"".join(record(0, 0, bytes([m]) + b"payload") for m in (0, 2, 3, 4, 5, 255)) + \
        record(0, 0, b"") + record(0, 0, b"\x01")
    # Truncated and oversized forms.
    seeds["header-cut"] = handshake() + record(0, 0, dgram(2, 0, b"abc")[:7])
    seeds["ack-cut"] = record(1, 3, ack(0)[:13]) + record(1, 3, ack(0)[:11])
    seeds["data-length-lies"] = handshake() + record(0, 0, dgram(2, 0, b"short", length=100)) + \
        record(0, 0, dgram(2, 1, b"y" * 610, length=601)) + record(0, 0, dgram(2, 2, length=65535))
    seeds["oversized"] = handshake() + record(0, 0, dgram(2, 0, b"z" * 1400))
    seeds["wrap"] = record(1, 3, dgram(2, 65535, b"w"))
    for name, body in seeds.items():
        with open(os.path.join(out, "seed-" + name), "wb") as f:
            f.write(body)


if __name__ == "__main__":
    main()
