#!/usr/bin/python3
"""Writes the release folder after a passing test run, from what that run
tested and nothing else: the executable, the release report (written anew,
with every test's result) and SHA256SUMS of both. Then removes the run's
Wine prefixes, which a passing run no longer needs.

release_folder.py FOLDER REPORT_INPUTS TESTED TEST_LOG WINE_CACHE NINJA BUILD_DIR TARGET

It builds and signs nothing. It refuses, writing nothing, when the build
would redo anything for the executable (a source or input changed since),
when the executable or a package is not the one the tests ran on (TESTED,
recorded by the test step; the executable is read once, and the bytes
compared are the bytes reported and written), when a test of the list has
no passing result in CTest's TEST_LOG, and when the signature does not
verify. The folder is written whole or not at all: made under a temporary
name, then renamed into place, the earlier one put back if that fails. The
last line printed names the folder."""
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from release_report import report_of

# One test's part of LastTest.log: its name, its output, how it ended.
TEST = re.compile(r'^\d+/\d+ Test: (\S+)\n.*?^Output:\n-+\n(.*?)<end of output>\n.*?^Test (Passed|Failed|Not Run)',
                  re.M | re.S)
# Cases inside a test's output: unittest's verbose lines (a docstring may
# stand on the line between name and outcome) and GoogleTest's.
UNITTEST_CASE = re.compile(r"^\w+ \(([\w.]+)\)(?:\n[^\n]*?)? \.\.\. "
                           r"(ok|skipped (?:'(.*?)'|\"(.*?)\")|FAIL|ERROR|expected failure)$", re.M)
GOOGLETEST_CASE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\w+\.\w+) \(", re.M)
AGAIN = "run the whole release workflow again (cmake --workflow --preset release)"


class Refusal(Exception):
    pass


def test_results(log):
    """(test, case, result) for every test of the run and every case in it;
    the case is empty for the test as CTest counts it."""
    rows = []
    for name, output, outcome in TEST.findall(log):
        rows.append((name, "", outcome.lower()))
        for case, result, single_quoted, double_quoted in UNITTEST_CASE.findall(output):
            reason = single_quoted or double_quoted
            rows.append((name, case, f"skipped: {reason}" if result.startswith("skipped") else result.lower()))
        for result, case in GOOGLETEST_CASE.findall(output):
            rows.append((name, case, {"OK": "ok", "FAILED": "fail", "SKIPPED": "skipped"}[result]))
    return rows


def sha256(content):
    return hashlib.sha256(content).hexdigest()


def check_up_to_date(ninja, build_dir, target):
    """Nothing the executable is made of changed since it was built."""
    done = subprocess.run([ninja, "-C", build_dir, "-n", target], capture_output=True, text=True)
    steps = [line for line in done.stdout.splitlines() if re.match(r"^\[\d+/\d+\] ", line)]
    if done.returncode != 0 or steps:
        said = "; ".join(re.sub(r"^\[\d+/\d+\] ", "", line) for line in steps[:3]) or done.stdout + done.stderr
        raise Refusal(f"The executable is out of date with its sources or inputs (the build would redo "
                      f"{len(steps)} steps: {said}), and the release folder holds only the executable the tests "
                      f"ran on: {AGAIN}")


def check_tested(tested, log, read):
    """The executable and the packages are the ones the tests ran on, and every test of the list passed. read
    holds the bytes of the files already read ({path: bytes}); the others are read here."""
    if not tested.exists() or not log.exists():
        raise Refusal(f"No test run in this build tree ({tested if not tested.exists() else log}): the release "
                      "folder is written after the tests pass")
    record = json.loads(tested.read_text())
    changed = []
    for path, digest in record["files"].items():
        content = read.get(path)
        if content is None and pathlib.Path(path).exists():
            content = pathlib.Path(path).read_bytes()
        if content is None:
            changed.append(f"{path} is missing (the tests ran on SHA-256 {digest})")
        elif sha256(content) != digest:
            changed.append(f"{path} (SHA-256 {sha256(content)}) is not the one the tests ran on (SHA-256 {digest})")
    if changed:
        raise Refusal(f"{'; '.join(changed)}: {AGAIN}")
    rows = test_results(log.read_text(errors="replace"))
    results = {name: result for name, case, result in rows if not case}
    failed = [name for name in record["tests"] if results.get(name, "passed") != "passed"]
    missing = [name for name in record["tests"] if name not in results]
    if failed or missing:
        raise Refusal("The last test run did not pass every test of the suite ("
                      + "; ".join(part for part in (f"failed: {', '.join(failed)}" if failed else "",
                                                    f"without a result: {', '.join(missing)}" if missing else "")
                                  if part) + f"): {AGAIN}")
    return rows


def check_folder(folder, names):
    """The folder, if there, holds nothing but an earlier release's files, which the new ones replace."""
    others = sorted(path.name for path in folder.iterdir() if path.name not in names) if folder.is_dir() else []
    if others:
        raise Refusal(f"The release folder {folder} (QUENFOLD_DIST) holds files no release wrote ({', '.join(others)}): "
                      "give a folder for the release alone, or move them")


def write_whole(folder, files):
    """The folder with exactly these files ({name: bytes}), or, raising what failed, as it was."""
    partial, old = folder.parent / f".{folder.name}.partial", folder.parent / f".{folder.name}.old"
    shutil.rmtree(partial, ignore_errors=True)
    shutil.rmtree(old, ignore_errors=True)
    partial.mkdir(parents=True)
    try:
        for name, content in files.items():
            (partial / name).write_bytes(content)
        if folder.exists():
            folder.rename(old)
        try:
            partial.rename(folder)
        except BaseException:
            if old.exists():
                old.rename(folder)  # the earlier release, not a missing folder
            raise
    finally:
        shutil.rmtree(partial, ignore_errors=True)
        shutil.rmtree(old, ignore_errors=True)


def warnings(report):
    """The warnings a report calls for: no signature, or a signature without a time stamp."""
    if not re.search(r"^\| signed \| yes \|$", report, re.M):
        return ["Warning: the executable is NOT signed (no QUENFOLD_SIGN_CERTIFICATE given)"]
    if re.search(r"^\| time stamp \| none \|$", report, re.M):
        return ["Warning: the signature has NO time stamp (no QUENFOLD_SIGN_TIMESTAMP_URL given): it stops being "
                "valid when the certificate expires"]
    return []


def report_of_content(inputs, content):
    """The release report of these bytes of the executable, which are read no more from the build tree."""
    with tempfile.TemporaryDirectory(prefix="quenfold-release-") as scratch:
        copy = pathlib.Path(scratch) / pathlib.Path(inputs["executable"]).name
        copy.write_bytes(content)
        return report_of({**inputs, "executable": str(copy)})


def main(folder, report_inputs, tested, test_log, wine_cache, ninja, build_dir, target):
    folder = pathlib.Path(folder)
    inputs = json.loads(pathlib.Path(report_inputs).read_text())
    exe = pathlib.Path(inputs["executable"])
    try:
        check_up_to_date(ninja, build_dir, target)
        # Read once: the bytes compared with the tested ones are the ones reported and written.
        executable = {str(exe): exe.read_bytes()} if exe.exists() else {}
        rows = check_tested(pathlib.Path(tested), pathlib.Path(test_log), executable)
        check_folder(folder, (exe.name, "release-report.md", "SHA256SUMS"))
        report = report_of_content(inputs, executable[str(exe)])
        verified = re.search(r"^\| verified \| (.*) \|$", report, re.M)
        if verified and verified.group(1) != "yes":
            raise Refusal(f"The executable's signature does not verify ({verified.group(1)})")
    except Refusal as refusal:
        sys.exit(f"{refusal}. No release folder written.")

    report += "\n## Tests\n\n| test | case | result |\n|---|---|---|\n"
    report += "".join(f"| {name} | {case} | {result} |\n" for name, case, result in rows)
    files = {exe.name: executable[str(exe)], "release-report.md": report.encode()}
    files["SHA256SUMS"] = "".join(f"{sha256(content)}  {name}\n" for name, content in files.items()).encode()
    try:
        write_whole(folder, files)
    except OSError as error:
        sys.exit(f"The release folder {folder} could not be written ({error}); it was left as it was")
    shutil.rmtree(wine_cache, ignore_errors=True)

    skipped = sum(1 for _, case, result in rows if case and result.startswith("skipped"))
    print(f"Tests: {sum(1 for _, case, _ in rows if not case)} passed; {skipped} cases skipped, each with its reason "
          "in the report")
    for warning in warnings(report):
        print(warning)
    print(f"The release is in {folder}")


if __name__ == "__main__":
    main(*sys.argv[1:])
