#!/usr/bin/env python3
"""Seeds of irc_fuzz: the chat server's faults and the typed-command table.

    irc_seeds.py OUT_DIR
"""
import os
import sys


def seed(cuts, stream, typed):
    head = bytes([len(cuts)] + list(cuts))
    return head + len(stream).to_bytes(2, "little") + stream + typed


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    welcome = (b":srv 001 bob :Welcome bob\r\n:srv 002 bob :Your host is srv\r\n"
               b":srv 004 bob srv v1 abc\r\n:srv 005 bob A=1 :are supported\r\n")
    commands = b"\n".join([
        b"hello", b"/MSG bob hi", b"/quit", b"/part #chat", b"/mode bob +i", b"/list a b",
        b"/nick n", b"/join #lobby", b"/kick #c bob go", b"/notice bob x", b"/oper a b",
        b"/kill bob x", b"/names #lobby", b"/raw WHOIS bob", b"/part", b"/mode", b""])
    burst = b"".join(b":srv NOTICE bob :line %d\r\n" % i for i in range(600))
    seeds = {
        "welcome": seed([], welcome, b""),
        "commands": seed([], b"", commands),
        "split-ping": seed([0], b"PING :split-token\r\n", b""),
        "empty-welcome": seed([], b":srv 001 \r\n:srv 001\r\n\r\n\r\nPING\r\nPING :\r\n", b""),
        "over-511-lines": seed([255, 255], burst[:65535], b"/list"),
        "no-line-end": seed([], b"PING :never ends", b"/msg x y"),
        "format-text": seed([], b":a PRIVMSG b :%s%n%d%x\r\n", b"/raw %s%n"),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, "seed-" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
