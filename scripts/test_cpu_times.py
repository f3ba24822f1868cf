#!/usr/bin/env python3
"""Runs the tests of a build as ctest lists them (the same command,
environment and working folder) and records, for each, its wall time and the
CPU time of its whole process tree: the test and every process it waited for
(browsers, X servers, the program under test), as wait4 reports them. The
CPU time hardly depends on how busy the machine is, so it tells where the
suite's time goes, and what it takes on fewer cores, where a wall clock on a
shared machine cannot.

    scripts/test_cpu_times.py BUILD [-R REGEX] [-j JOBS] [-o FILE.tsv]

Run it in test.sh's environment (private X display, runtime folder, sanitizer
options). Resource locks are not honoured: browser checks still take turns on
their own lock. Prints one line per test (name, wall s, user s, sys s, exit
status) and the totals; -o writes the same lines as tab-separated values.
"""
import argparse
import json
import os
import queue
import subprocess
import sys
import threading
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-R", dest="regex", default=".")
    ap.add_argument("-j", dest="jobs", type=int, default=os.cpu_count())
    ap.add_argument("-o", dest="out")
    args = ap.parse_args()
    listing = json.loads(
        subprocess.check_output(["ctest", "--test-dir", args.build, "--show-only=json-v1", "-R", args.regex]))
    todo = queue.Queue()
    for test in listing["tests"]:
        if "command" in test:
            todo.put(test)
    rows, lock = [], threading.Lock()

    def run():
        while True:
            try:
                test = todo.get_nowait()
            except queue.Empty:
                return
            props = {p["name"]: p["value"] for p in test.get("properties", [])}
            env = dict(os.environ)
            for pair in props.get("ENVIRONMENT", []):
                key, value = pair.split("=", 1)
                env[key] = value
            start = time.monotonic()
            proc = subprocess.Popen(test["command"], cwd=props.get("WORKING_DIRECTORY", args.build), env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = status
            row = (test["name"], time.monotonic() - start, usage.ru_utime, usage.ru_stime, status)
            with lock:
                rows.append(row)
                print("%s\t%.2f\t%.2f\t%.2f\t%d" % row, flush=True)

    threads = [threading.Thread(target=run) for _ in range(args.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if args.out:
        with open(args.out, "w") as f:
            for row in rows:
                f.write("%s\t%.2f\t%.2f\t%.2f\t%d\n" % row)
    user, system = sum(r[2] for r in rows), sum(r[3] for r in rows)
    print("total: %d tests, user %.0f s, sys %.0f s, %d failed" % (
        len(rows), user, system, sum(1 for r in rows if r[4])))


if __name__ == "__main__":
    sys.exit(main())
