#!/usr/bin/env python3
"""Runs the benchmark program and prints minidb and SQLite side by side.

Usage: report.py BENCHMARK_PROGRAM [FLAG ...]

The flags go to the program (for example --smoke, or
--benchmark_repetitions=5, whose median is then reported). Prints one
Markdown table, a row per case. Exits with status 1 when the program failed
or any benchmark reported an error.
"""

import json
import re
import subprocess
import sys

# Cases in the order of the table; their names stay fixed so that runs
# compare over time.
CASES = (
    [f"selection_1pct/{n}" for n in (10000, 100000, 1000000)]
    + [f"selection_10pct/{n}" for n in (10000, 100000, 1000000)]
    + [f"projection/{n}" for n in (10000, 100000, 1000000)]
    + [f"product/{n}" for n in (300, 1000)]
    + [f"union/{n}" for n in (10000, 100000)]
    + [f"join/{n}" for n in (100000, 1000000)]
    + [f"distinct/{n}" for n in (10000, 1000000)]
    + ["rename/1000000", "getRelations/1000000", "parse_driver_line"]
    + [f"parse_insert/{n}" for n in (10000, 100000)]
    + ["read_statement/insert"]
    + [f"save/{n}" for n in (10000, 1000000)]
    + [f"open/{n}" for n in (10000, 1000000)]
    + [f"execute_insert/{n}" for n in (10000, 100000, 1000000)]
    + [f"execute_insert_prepared/{n}" for n in (10000, 100000, 1000000)]
    + ["split_statements/100000"]
    + ["execute_update/1000000", "execute_delete/1000000"]
    + [f"execute_saved_lines/{n}" for n in (10000, 1000000)]
    + [f"add_relation/{n}" for n in (10000, 1000000)]
    + ["query_select/1000000"]
    + [f"{case}/1000000" for case in ("group_100", "group_100000", "order_limit", "order")]
    + [f"{case}/1000000" for case in ("left_join", "semijoin", "antijoin")]
    + ["divide/100000", "select_product_join/100000", "rename_join/100000"]
    + ["wide_relation/100000"]
    + ["format_table/1000000", "format_box/1000000"]
    + ["db_insert_tx/100000", "db_open/1000000", "db_autocommit/1000", "db_checkpoint/1000000"]
)

SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def readable(seconds):
    """A time in the largest unit that keeps it at 1 or more."""
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def ratio(sqlite, minidb):
    if sqlite is None or minidb is None or minidb <= 0:
        return "-"
    value = sqlite / minidb
    return f"{value:.0f}" if value >= 100 else f"{value:.1f}"


def collect(benchmarks):
    """Maps (side, case) to seconds per iteration, and lists the errors.

    With repetitions the median stands for the case; otherwise its one run.
    """
    times, errors, medians = {}, [], set()
    for entry in benchmarks:
        # A fixed iteration count (the smoke run's) shows in the name.
        name = re.sub(r"/iterations:\d+$", "", entry.get("run_name", entry["name"]))
        if entry.get("error_occurred"):
            errors.append(f"{name}: {entry.get('error_message', 'error')}")
            continue
        side, _, case = name.partition("/")
        key = (side, case)
        seconds = entry["real_time"] * SECONDS_PER_UNIT[entry["time_unit"]]
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                times[key] = seconds
                medians.add(key)
        elif key not in medians:
            times[key] = seconds
    return times, errors


def table(times):
    cases = [case for case in CASES if ("minidb", case) in times or ("sqlite", case) in times]
    cases += sorted({case for _, case in times} - set(cases))
    lines = ["| case | minidb | SQLite | SQLite/minidb |", "|---|---:|---:|---:|"]
    for case in cases:
        minidb, sqlite = times.get(("minidb", case)), times.get(("sqlite", case))
        cells = [readable(t) if t is not None else "-" for t in (minidb, sqlite)]
        lines.append(f"| {case} | {cells[0]} | {cells[1]} | {ratio(sqlite, minidb)} |")
    return "\n".join(lines)


def main(arguments):
    if not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, flags = arguments[0], arguments[1:]
    run = subprocess.run([program, "--benchmark_format=json", *flags],
                         stdout=subprocess.PIPE, text=True, check=False)
    try:
        benchmarks = json.loads(run.stdout)["benchmarks"]
    except (json.JSONDecodeError, KeyError):
        print(f"{program} gave no benchmark results (exit status {run.returncode})",
              file=sys.stderr)
        return 1
    times, errors = collect(benchmarks)
    print(table(times))
    for error in errors:
        print(f"error: {error}", file=sys.stderr)
    if run.returncode != 0 or errors:
        print(f"{program} failed (exit status {run.returncode})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
