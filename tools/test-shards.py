#!/usr/bin/env python3
"""Runs the tests of one CTest label in a build folder, each test program whole
in shards across the processors, instead of one process per test.

    tools/test-shards.py BUILD LABEL [-j JOBS] [--tries N] [--timeout SECONDS]
                         [--folder FOLDER] [--filter PATTERN]

--folder keeps the tests defined in the sources under test/FOLDER (for
example "hud" or "mission"); --filter keeps the tests whose full name
(Suite.Name) matches the regular expression PATTERN.

The tests, their programs, environments and whether they must run alone
(RUN_SERIAL) come from CTest itself (ctest --show-only=json-v1), so every
test a program gains is run without a change here. Tests that share a
program and an environment run in shards of that program: one process per
shard, the shards spread over JOBS processes at once. Tests marked to run
alone (they need a display's input focus to themselves): with a DISPLAY set
and more than one processor, in shards on virtual displays of their own (one
Xvfb each, at most half of JOBS of them) beside the other shards; else after
the others, in one process with nothing else running. A test that fails (or
dies with its shard, or hangs) is run again alone, up to TRIES runs in all; every failed run is listed at the end, also
one whose test passed on a later run. Tests of a shard that ended before
reaching them are run in a new shard. The durations of this run are kept in
BUILD/test-times-LABEL.json so that the next run balances its shards by them.

Exit status: 0 when every test passed on its last run, 1 otherwise.
"""
import argparse
import json
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

RESULT = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+) \((\d+) ms\)")
STARTED = re.compile(r"^\[ RUN +\] (\S+)")


def ctest_tests(build, label):
    """The label's tests: name, program, filter name, environment, folder, serial."""
    out = subprocess.run(["ctest", "--show-only=json-v1", "-L", label], cwd=build, check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    tests = []
    for t in json.loads(out).get("tests", []):
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if props.get("DISABLED"):
            continue
        cmd = t.get("command") or []
        if not cmd:
            continue
        filt = [a for a in cmd[1:] if a.startswith("--gtest_filter=")]
        if len(filt) != 1:
            raise SystemExit("%s: not a discovered test program run (%s)" % (t["name"], " ".join(cmd)))
        env = props.get("ENVIRONMENT", [])
        if isinstance(env, str):
            env = [env]
        tests.append({
            "name": filt[0][len("--gtest_filter="):],
            "program": cmd[0],
            "env": tuple(env),
            "cwd": props.get("WORKING_DIRECTORY", build),
            "serial": bool(props.get("RUN_SERIAL", False)),
        })
    return tests


def test_sources(program, cwd, build):
    """Test name -> source file, as the program lists them. A relative name
    (the compiler cache compiles with paths relative to the build folder,
    where every compile runs) is taken from the build folder."""
    with tempfile.TemporaryDirectory() as tmp:
        listing = os.path.join(tmp, "tests.json")
        subprocess.run([program, "--gtest_list_tests", "--gtest_output=json:" + listing], cwd=cwd, check=True,
                       stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        with open(listing) as f:
            data = json.load(f)
    sources = {}
    for suite in data.get("testsuites", []):
        for t in suite.get("testsuite", []):
            sources["%s.%s" % (suite["name"], t["name"])] = os.path.realpath(os.path.join(build, t.get("file", "")))
    return sources


def select(tests, folder, pattern, source_root, build):
    if pattern:
        wanted = re.compile(pattern)
        tests = [t for t in tests if wanted.search(t["name"])]
    if folder:
        top = os.path.realpath(os.path.join(source_root, "test", folder)) + os.sep
        by_program = {}
        kept = []
        for t in tests:
            if t["program"] not in by_program:
                by_program[t["program"]] = test_sources(t["program"], t["cwd"], build)
            if by_program[t["program"]].get(t["name"], "").startswith(top):
                kept.append(t)
        tests = kept
    return tests


def start_display():
    """A virtual display of our own: (process, ":N"), or None."""
    read_end, write_end = os.pipe()
    try:
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    except OSError:
        os.close(read_end)
        os.close(write_end)
        return None
    os.close(write_end)
    number = b""
    deadline = time.time() + 20
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        stop_display(proc)
        return None
    return proc, ":" + number.strip().decode()


def stop_display(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()


class Runner:
    def __init__(self, build, label, jobs, tries, timeout, folder=None, pattern=None):
        self.folder = folder
        self.pattern = pattern
        self.build = build
        self.label = label
        self.jobs = jobs
        self.tries = tries
        self.timeout = timeout
        self.lock = threading.Lock()
        self.failed_runs = []   # (test, how) of every failed run
        self.last = {}          # test -> passed on its last run
        self.times = {}         # test -> ms
        self.log_dir = os.path.join(build, "test-logs", label)
        os.makedirs(self.log_dir, exist_ok=True)
        self.shard_count = 0

    def say(self, text):
        with self.lock:
            print(text, flush=True)

    def run_process(self, tests, tag, display=None):
        """Runs tests (same program, environment, folder) in one process.
        Returns {name: (passed, how)} for the tests it reached."""
        first = tests[0]
        env = dict(os.environ)
        for item in first["env"]:
            key, _, value = item.partition("=")
            env[key] = value
        if display:
            env["DISPLAY"] = display
        names = [t["name"] for t in tests]
        with self.lock:
            self.shard_count += 1
            log_path = os.path.join(self.log_dir, "%s-%04d.log" % (tag, self.shard_count))
        # A long filter goes through the environment, not the command line.
        env["GTEST_FILTER"] = ":".join(names)
        results = {}
        current = None
        start = time.time()
        with open(log_path, "w") as log:
            proc = subprocess.Popen([first["program"], "--gtest_color=no"], cwd=first["cwd"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    text=True, errors="replace", bufsize=1)
            last_line = [time.time()]
            timed_out = [False]

            def watchdog():
                while proc.poll() is None:
                    if time.time() - last_line[0] > self.timeout:
                        timed_out[0] = True
                        proc.kill()
                        return
                    time.sleep(1)
            threading.Thread(target=watchdog, daemon=True).start()
            for line in proc.stdout:
                last_line[0] = time.time()
                log.write(line)
                m = STARTED.match(line)
                if m:
                    current = m.group(1)
                    continue
                m = RESULT.match(line)
                if m and m.group(2) in names:
                    status, name, ms = m.group(1), m.group(2), int(m.group(3))
                    results[name] = (status != "FAILED", "failed")
                    self.times[name] = ms
                    if name == current:
                        current = None
            proc.wait()
            log.write("\n-- exit status %d after %.1f s\n" % (proc.returncode, time.time() - start))
        if current is not None and current not in results:
            how = "timed out" if timed_out[0] else "ended its process (status %d)" % proc.returncode
            results[current] = (False, how)
        elif proc.returncode != 0 and all(ok for ok, _ in results.values()) and len(results) == len(names):
            # Every test passed but the program did not: a finding at exit
            # (the leak checker) may belong to any of them. The two halves
            # are run again, each in a process of its own, and a half that
            # ends badly is halved again, down to single tests (which are
            # then retried alone like any failed test): a few processes find
            # the test or pair of tests, where one process per test would
            # pay the program's start-up hundreds of times.
            self.record_failure("%d tests from %s" % (len(names), names[0]),
                                "passed, but their process ended with status %d" % proc.returncode, log_path)
            if len(tests) == 1:
                return {names[0]: (False, "")}
            half = len(tests) // 2
            results = {}
            for part in (tests[:half], tests[half:]):
                results.update(self.run_process(part, tag, display))
            return results
        for name, (ok, how) in results.items():
            if not ok:
                self.record_failure(name, how, log_path)
        return results

    def record_failure(self, name, how, log_path):
        with self.lock:
            self.failed_runs.append((name, how, log_path))
        self.say("    %s: %s (%s)" % (name, how, os.path.relpath(log_path, self.build)))

    def run_shard(self, tests, tag, display=None):
        """A shard and, for tests its process did not reach, new shards."""
        left = list(tests)
        while left:
            results = self.run_process(left, tag, display)
            for name, (ok, _) in results.items():
                with self.lock:
                    self.last[name] = ok
            reached = [t for t in left if t["name"] in results]
            if not reached:
                # Nothing ran at all: the program does not start.
                for t in left:
                    self.record_failure(t["name"], "its program did not run", "")
                    with self.lock:
                        self.last[t["name"]] = False
                return
            left = [t for t in left if t["name"] not in results]

    def alone_work(self, groups):
        """The shards of the tests that need a display to themselves, as
        (shards, displays): shards on virtual displays of their own, run
        beside the other shards, when a display and more than one processor
        are there (each shard's program, the game it starts and the display
        take about two processors between them); else one shard of each group
        with no display, run after the others with nothing else running."""
        total = sum(len(g) for g in groups)
        count = min(max(1, self.jobs // 2), total) if os.environ.get("DISPLAY") and total else 0
        servers = []
        if count > 0 and self.jobs > 1:
            servers = [s for s in (start_display() for _ in range(count)) if s]
        if not servers:
            for proc, _ in servers:
                stop_display(proc)
            return [], [], groups
        shards = []
        for g in groups:
            # Each group gets displays in proportion to its size, at least one.
            share = max(1, round(len(servers) * len(g) / total))
            shards.extend(self.shards(g, share))
        return shards, servers, []

    def retry(self, test):
        for _ in range(self.tries - 1):
            results = self.run_process([test], "retry")
            ok = results.get(test["name"], (False, ""))[0]
            with self.lock:
                self.last[test["name"]] = ok
            if ok:
                return

    def shards(self, tests, count):
        """Splits tests into count shards: by the durations of the last run
        when known (longest first onto the least loaded shard), else by
        turns, which spreads a suite's slow tests over the shards."""
        count = max(1, min(count, len(tests)))
        known = self.previous_times()
        buckets = [[] for _ in range(count)]
        if known:
            # A test new since the last run counts as a typical one.
            typical = sorted(known.values())[len(known) // 2]
            cost = {t["name"]: known.get(t["name"], typical) + 30 for t in tests}  # and its set-up
            load = [0] * count
            for t in sorted(tests, key=lambda t: -cost[t["name"]]):
                i = load.index(min(load))
                buckets[i].append(t)
                load[i] += cost[t["name"]]
        else:
            for i, t in enumerate(tests):
                buckets[i % count].append(t)
        order = {t["name"]: i for i, t in enumerate(tests)}
        return [sorted(b, key=lambda t: order[t["name"]]) for b in buckets if b]

    def longest_first(self, shards):
        known = self.previous_times()
        return sorted(shards, key=lambda s: -sum(known.get(t["name"], 0) for t in s))

    def previous_times(self):
        try:
            with open(self.times_path()) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def times_path(self):
        return os.path.join(self.build, "test-times-%s.json" % self.label)

    def run(self):
        tests = ctest_tests(self.build, self.label)
        if self.folder or self.pattern:
            source_root = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
            tests = select(tests, self.folder, self.pattern, source_root, self.build)
        if not tests:
            self.say("no %s tests" % self.label)
            return 0, 0
        groups = {}
        for t in tests:
            groups.setdefault((t["program"], t["env"], t["cwd"], t["serial"]), []).append(t)
        parallel = [g for k, g in groups.items() if not k[3]]
        serial = [g for k, g in groups.items() if k[3]]
        total = sum(len(g) for g in parallel)
        work = []
        for g in parallel:
            # Each group gets shards in proportion to its size, at least one;
            # a few per processor so that the shards even out.
            share = max(1, round(3 * self.jobs * len(g) / max(1, total)))
            work.extend(self.shards(g, share))
        work.sort(key=len, reverse=True)
        alone, servers, after = self.alone_work(serial)
        self.say("%d %s tests: %d shards on %d processors, %d of them on %d displays of their own; %d to run alone "
                 "after them" % (len(tests), self.label, len(work) + len(alone), self.jobs, len(alone), len(servers),
                                 sum(len(g) for g in after)))
        free = queue.Queue()
        for _, display in servers:
            free.put(display)

        def on_a_display(shard):
            display = free.get()
            try:
                self.run_shard(shard, "alone", display)
            finally:
                free.put(display)
        try:
            # The longest first: a display's shards take longer than the
            # others, which fill the processors beside them.
            with ThreadPoolExecutor(max_workers=self.jobs) as pool:
                done = [pool.submit(on_a_display, s) for s in self.longest_first(alone)]
                done += [pool.submit(self.run_shard, s, "shard") for s in work]
                for d in done:
                    d.result()
        finally:
            for proc, _ in servers:
                stop_display(proc)
        for g in after:
            self.run_shard(g, "alone")
        failed = [t for t in tests if not self.last.get(t["name"], False)]
        if failed:
            self.say("running %d failed tests again, each alone" % len(failed))
            serial_names = {t["name"] for g in serial for t in g}
            alone = [t for t in failed if t["name"] in serial_names]
            others = [t for t in failed if t["name"] not in serial_names]
            with ThreadPoolExecutor(max_workers=self.jobs) as pool:
                list(pool.map(self.retry, others))
            for t in alone:
                self.retry(t)
        if not (self.folder or self.pattern):
            with open(self.times_path(), "w") as f:
                json.dump(self.times, f, indent=0, sort_keys=True)
        passed = sum(1 for t in tests if self.last.get(t["name"], False))
        return passed, len(tests) - passed


LOG_LINES_SHOWN = 60


def test_output(log_path, name, limit):
    """The lines a test printed in a shard's log, from its start to its result
    (to the log's end when the shard died in it), the last LIMIT of them."""
    try:
        with open(log_path, errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return ["(no log: %s)" % log_path]
    taken = None
    for line in lines:
        started = STARTED.match(line)
        if started and started.group(1) == name:
            taken = []
        if taken is not None:
            taken.append(line)
            result = RESULT.match(line)
            if result and result.group(2) == name:
                break
    if taken is None:
        taken = lines
    return taken[-limit:]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("label")
    ap.add_argument("-j", "--jobs", type=int, default=len(os.sched_getaffinity(0)) or 2)
    ap.add_argument("--tries", type=int, default=3)
    ap.add_argument("--timeout", type=int, default=300, help="seconds without output before a shard is ended")
    ap.add_argument("--folder", help="only the tests defined under test/FOLDER")
    ap.add_argument("--filter", help="only the tests whose full name matches this regular expression")
    args = ap.parse_args()
    runner = Runner(os.path.abspath(args.build), args.label, args.jobs, args.tries, args.timeout, args.folder,
                    args.filter)
    start = time.time()
    passed, failed = runner.run()
    print("%s: %d tests in %.0f s; %d failed runs" % (args.label, passed + failed, time.time() - start,
                                                      len(runner.failed_runs)))
    for name, how, log_path in runner.failed_runs:
        final = "passed on a later run" if runner.last.get(name) else "FAILED"
        print("    failed run: %s: %s%s" % (name, how, "" if name not in runner.last else "; " + final))
    # What the last failed run of each test that failed in the end printed:
    # a run elsewhere (CI) keeps no log folder to look in afterwards.
    last_log = {}
    for name, how, log_path in runner.failed_runs:
        last_log[name] = log_path
    for name, log_path in sorted(last_log.items()):
        if runner.last.get(name):
            continue
        print("    output of the last failed run of %s:" % name)
        for line in test_output(log_path, name, LOG_LINES_SHOWN):
            print("      | " + line)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
