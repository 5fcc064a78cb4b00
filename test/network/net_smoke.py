#!/usr/bin/env python3
"""Two-process smoke test of the reliable transport: net_peer listening,
net_peer connecting through udp_relay with loss, duplication and
reordering; each side's received digest must equal the other's sent one.

usage: net_smoke.py <folder of the built tools> [seed]
"""
import os
import socket
import subprocess
import sys
import tempfile


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    tools = os.path.abspath(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    count = 300
    listen_port, connect_port, relay_port = free_port(), free_port(), free_port()
    env = dict(os.environ)
    with tempfile.TemporaryDirectory() as work:
        env["HOME"] = work
        relay = subprocess.Popen(
            [os.path.join(tools, "udp_relay"), "--near", "127.0.0.5:%d" % relay_port,
             "--far-ip", "127.0.0.6", "--target", "127.0.0.2:%d" % listen_port, "--loss", "0.1",
             "--duplicate", "0.1", "--reorder", "0.2", "--delay-ms", "2", "--seed", str(seed),
             "--duration", "100"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=work)
        listener = subprocess.Popen(
            [os.path.join(tools, "net_peer"), "--listen", "--ip", "127.0.0.2", "--port",
             str(listen_port), "--count", str(count), "--seed", str(seed), "--timeout", "60"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=work)
        connector = subprocess.Popen(
            [os.path.join(tools, "net_peer"), "--connect", "127.0.0.5:%d" % relay_port, "--ip",
             "127.0.0.3", "--port", str(connect_port), "--count", str(count), "--seed", str(seed + 1),
             "--timeout", "60"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=work)
        try:
            c_out, c_err = connector.communicate(timeout=90)
            l_out, l_err = listener.communicate(timeout=30)
        finally:
            for p in (connector, listener):
                if p.poll() is None:
                    p.kill()
                    p.wait()
            relay.kill()
            relay.wait()
        print("seed", seed)
        print("listener:", listener.returncode, l_out.decode(), l_err.decode())
        print("connector:", connector.returncode, c_out.decode(), c_err.decode())
        if listener.returncode != 0 or connector.returncode != 0:
            return 1

        def digests(text):
            lines = dict(line.split(" ", 1) for line in text.decode().splitlines() if " " in line)
            return lines["sent"], lines["received"].split()

        l_sent, l_received = digests(l_out)
        c_sent, c_received = digests(c_out)
        if l_received != [c_sent, str(count)] or c_received != [l_sent, str(count)]:
            print("digests differ")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
