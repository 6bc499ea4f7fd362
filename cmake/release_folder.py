#!/usr/bin/python3
"""Writes the release folder after a passing test run: the executable, the
release report (written anew, so that it names the source commit of now)
with every test's result, and SHA256SUMS of both. Then removes the run's
Wine prefixes, which a passing run no longer needs.

release_folder.py FOLDER REPORT_INPUTS TEST_LOG WINE_CACHE

REPORT_INPUTS is the build's release-report-inputs.json; TEST_LOG is
CTest's LastTest.log of the run, and a run that did not pass writes no
folder. The last line printed names the folder."""
import hashlib
import json
import pathlib
import re
import shutil
import sys

from release_report import report_of

# One test's part of LastTest.log: its name, its output, how it ended.
TEST = re.compile(r'^\d+/\d+ Test: (\S+)\n.*?^Output:\n-+\n(.*?)<end of output>\n.*?^Test (Passed|Failed|Not Run)',
                  re.M | re.S)
# Cases inside a test's output: unittest's verbose lines (a docstring may
# stand on the line between name and outcome) and GoogleTest's.
UNITTEST_CASE = re.compile(r"^\w+ \(([\w.]+)\)(?:\n[^\n]*?)? \.\.\. "
                           r"(ok|skipped (?:'(.*?)'|\"(.*?)\")|FAIL|ERROR|expected failure)$", re.M)
GOOGLETEST_CASE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\w+\.\w+) \(", re.M)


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


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def warnings(report):
    """The warnings a report calls for: no signature, or a signature without a time stamp."""
    if not re.search(r"^\| signed \| yes \|$", report, re.M):
        return ["Warning: the executable is NOT signed (no QUENFOLD_SIGN_CERTIFICATE given)"]
    if re.search(r"^\| time stamp \| none \|$", report, re.M):
        return ["Warning: the signature has NO time stamp (no QUENFOLD_SIGN_TIMESTAMP_URL given): it stops being "
                "valid when the certificate expires"]
    return []


def main(folder, report_inputs, test_log, wine_cache):
    folder, test_log = pathlib.Path(folder), pathlib.Path(test_log)
    inputs = json.loads(pathlib.Path(report_inputs).read_text())
    exe = pathlib.Path(inputs["executable"])
    if not test_log.exists():
        sys.exit(f"No test run in this build tree ({test_log}): the release folder is written after the tests pass")
    rows = test_results(test_log.read_text(errors="replace"))
    failed = [name for name, case, result in rows if not case and result != "passed"]
    if not rows or failed:
        sys.exit(f"The last test run did not pass ({', '.join(failed) or 'no tests'}): no release folder written")

    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy2(exe, folder / exe.name)
    text = report_of(inputs) + "\n## Tests\n\n| test | case | result |\n|---|---|---|\n"
    text += "".join(f"| {name} | {case} | {result} |\n" for name, case, result in rows)
    (folder / "release-report.md").write_text(text)
    (folder / "SHA256SUMS").write_text("".join(f"{sha256(folder / name)}  {name}\n"
                                               for name in (exe.name, "release-report.md")))
    shutil.rmtree(wine_cache, ignore_errors=True)

    skipped = sum(1 for _, case, result in rows if case and result.startswith("skipped"))
    print(f"Tests: {sum(1 for _, case, _ in rows if not case)} passed; {skipped} cases skipped, each with its reason "
          "in the report")
    for warning in warnings(text):
        print(warning)
    print(f"The release is in {folder}")


if __name__ == "__main__":
    main(*sys.argv[1:])
