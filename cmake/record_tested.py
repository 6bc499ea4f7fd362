"""Records what a test run of a release build runs on, before its tests
start (CTest's pre-test command): the SHA-256 of the executable and of the
two packages it carries, and the whole list of the build's tests, so that
the release folder holds only what this run tested.

record_tested.py REPORT_INPUTS RECORD CTEST BUILD_DIR

REPORT_INPUTS is the build's release-report-inputs.json, which names the
executable and the packages; RECORD is the JSON file written."""
import json
import os
import pathlib
import subprocess
import sys

from release_report import sha256


def tested_files(inputs):
    """{path: SHA-256} of the executable and the packages."""
    paths = [inputs["executable"]] + [inputs["packages"][slot] for slot in ("x64", "x86")]
    return {path: sha256(pathlib.Path(path)) for path in paths}


def main(report_inputs, record, ctest, build_dir):
    inputs = json.loads(pathlib.Path(report_inputs).read_text())
    listing = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1"], capture_output=True, text=True,
                             check=True, env={**os.environ, "QUENFOLD_LISTING_TESTS": "1"})
    tests = [test["name"] for test in json.loads(listing.stdout)["tests"]]
    pathlib.Path(record).parent.mkdir(parents=True, exist_ok=True)
    pathlib.Path(record).write_text(json.dumps({"files": tested_files(inputs), "tests": tests}, indent=2) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
