#!/usr/bin/env python3
"""Runs clang-tidy over the lines a branch changed since it left main.

usage: tidy_changed.py BUILD_DIR JOBS [--all]

BUILD_DIR holds a compile_commands.json. Only findings on added or changed lines count, so a
change is judged by what it brings, not by what its files held before. With --all every file
of the compile database is checked in full. Exits non-zero when clang-tidy reports anything.
"""
import json
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SOURCE = re.compile(r".*\.(cpp|h)$")


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout


def merge_base():
    for ref in ("main", "origin/main"):
        try:
            return git("merge-base", "HEAD", ref).strip()
        except subprocess.CalledProcessError:
            continue
    return None


def changed_lines(base):
    """{path: [[first, last], ...]} of the lines added since base (committed or not)."""
    diff = git("diff", "-U0", "--no-color", "--diff-filter=AMR", base, "--", "*.cpp", "*.h")
    lines = {}
    path = None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            path = name[2:] if name.startswith("b/") else None
            if path and not SOURCE.match(path):
                path = None
        elif path and line.startswith("@@"):
            match = re.search(r"\+(\d+)(?:,(\d+))?", line)
            first = int(match.group(1))
            count = int(match.group(2) or 1)
            if count > 0:
                lines.setdefault(path, []).append([first, first + count - 1])
    return lines


def tidy(build_dir, path, line_ranges):
    command = ["clang-tidy", "-p", build_dir, "--quiet"]
    if line_ranges is not None:
        command.append("-line-filter=" + json.dumps([{"name": path, "lines": line_ranges}]))
    command.append(path)
    done = subprocess.run(command, capture_output=True, text=True)
    report = done.stdout.strip()
    # A file with no finding on the filtered lines still reports the suppressed count on stderr.
    failed = done.returncode != 0 or "warning:" in report or "error:" in report
    return path, failed, report + ("\n" + done.stderr.strip() if failed and done.stderr else "")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build_dir, jobs = sys.argv[1], int(sys.argv[2])
    if "--all" in sys.argv[3:]:
        with open(os.path.join(build_dir, "compile_commands.json")) as f:
            work = {os.path.relpath(e["file"]): None for e in json.load(f)}
    else:
        base = merge_base()
        if base is None:
            print("lint: no main branch to compare with; clang-tidy skipped")
            return 0
        work = {p: r for p, r in changed_lines(base).items() if os.path.exists(p)}
    if not work:
        print("lint: clang-tidy has no changed lines to check")
        return 0
    print(f"lint: clang-tidy over {len(work)} file(s)", flush=True)
    failures = 0
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for path, failed, report in pool.map(lambda item: tidy(build_dir, *item), work.items()):
            if failed:
                failures += 1
                print(report, flush=True)
    if failures:
        print(f"lint: clang-tidy found faults in {failures} file(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
