#!/usr/bin/env python3
"""Times one benchmark program of two builds side by side and prints each
benchmark's time in both and their ratio (new / old), by the clock and by
the CPU time of the benchmark's thread (the steadier figure on a loaded
machine).

The two programs run in turn, a fresh process each round, so that both see
the same load of the machine; each benchmark's figure is its median over the
rounds. Typical use, with an older commit built in a throwaway worktree:

  python3 bench/compare_builds.py /tmp/old/build/bin/bench_sql_import \\
      build/bin/bench_sql_import --filter 'BM_ImportInsertScript|Chinook' --rounds 5
"""
import argparse
import json
import statistics
import subprocess
import sys


def run(program, pattern, repetitions, cpus):
    command = (["taskset", "-c", cpus] if cpus else []) + [program, "--benchmark_format=json", "--benchmark_filter=" + pattern,
               "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=false"]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True, text=True)
    times = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        scale = _scale(entry["time_unit"])
        times.setdefault(entry.get("run_name", entry["name"]), []).append(
            (entry["real_time"] * scale, entry["cpu_time"] * scale))
    return times


def _scale(unit):
    return {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--filter", default=".", help="benchmark name pattern, as --benchmark_filter takes it")
    parser.add_argument("--rounds", type=int, default=5, help="processes of each program, in turn")
    parser.add_argument("--repetitions", type=int, default=1, help="repetitions within one process")
    parser.add_argument("--cpus", help="CPU list both programs are bound to (taskset -c): on a machine whose "
                        "cores differ in load, each program would otherwise time the core it happened to get")
    options = parser.parse_args()

    old, new = {}, {}
    for _ in range(options.rounds):
        for program, times in ((options.old, old), (options.new, new)):
            for name, values in run(program, options.filter, options.repetitions, options.cpus).items():
                times.setdefault(name, []).extend(values)

    names = [name for name in new if name in old]
    if not names:
        print("no benchmark ran in both programs", file=sys.stderr)
        return 1
    width = max(len(name) for name in names)
    print("%-*s %10s %10s %8s %12s %12s %8s" % (width, "benchmark", "old ms", "new ms", "new/old",
                                                "old CPU ms", "new CPU ms", "new/old"))
    for name in names:
        row = []
        for column in (0, 1):
            before = statistics.median(value[column] for value in old[name])
            after = statistics.median(value[column] for value in new[name])
            row += [before, after, after / before]
        print("%-*s %10.2f %10.2f %8.3f %12.2f %12.2f %8.3f" % (width, name, *row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
