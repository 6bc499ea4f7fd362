"""A release in one command: the workflow's steps, its refusal without the
maker's packages, the earlier release's folder removed before any check,
the release folder written from the bytes that were checked, whole or not
at all, and the release report the build writes."""
import contextlib
import hashlib
import io
import json
import os
import pathlib
import re
import subprocess
import sys
import unittest
from unittest import mock

import pefile

import tool_stand_ins
from configure import IDENTITY, SOURCE, ConfigureTest, ScratchTree, cmake_configure, tracked_copy

sys.path.insert(0, str(SOURCE / "cmake"))
import release_folder  # noqa: E402 (from the build logic's folder)

EXE = pathlib.Path(os.environ["QUENFOLD_LAUNCHER"])
VERSION = IDENTITY["version"]
PACKAGE_X64 = pathlib.Path(os.environ["QUENFOLD_EMBEDDED_X64"])
PACKAGE_X86 = pathlib.Path(os.environ["QUENFOLD_EMBEDDED_X86"])
INPUTS = ["QUENFOLD_VERSION", "QUENFOLD_DIST", "QUENFOLD_PACKAGE_X64", "QUENFOLD_PACKAGE_X86", "QUENFOLD_ICON",
          "QUENFOLD_SIGN_CERTIFICATE", "QUENFOLD_SIGN_KEY", "QUENFOLD_SIGN_PASSWORD_FILE", "QUENFOLD_SIGN_PKCS11_MODULE",
          "QUENFOLD_SIGN_CA", "QUENFOLD_SIGN_TSA_CA", "QUENFOLD_SIGN_TIMESTAMP_URL", "QUENFOLD_SIGN_TIMESTAMP_TIMEOUT"]
RELEASE_FILES = ["Q7QuenfoldSetupBootEN.exe", "SHA256SUMS", "release-report.md"]


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class Workflow(ConfigureTest):
    def test_configure_build_and_the_whole_windows_suite_from_the_environment(self):
        presets = json.loads((SOURCE / "CMakePresets.json").read_text())
        [workflow] = [w for w in presets["workflowPresets"] if w["name"] == "release"]
        self.assertEqual([("configure", "release"), ("build", "release"), ("test", "release"),
                          ("build", "release-folder")],
                         [(step["type"], step["name"]) for step in workflow["steps"]])
        [folder] = [p for p in presets["buildPresets"] if p["name"] == "release-folder"]
        self.assertEqual(("release", ["release_folder"]), (folder["configurePreset"], folder["targets"]))
        [configure] = [p for p in presets["configurePresets"] if p["name"] == "release"]
        self.assertEqual("windows", configure["inherits"])
        self.assertEqual({name: f"$env{{{name}}}" for name in INPUTS},
                         {k: v for k, v in configure["cacheVariables"].items() if k != "QUENFOLD_RELEASE"})
        [test] = [p for p in presets["testPresets"] if p["name"] == "release"]
        self.assertEqual(("windows", "release"), (test["inherits"], test["configurePreset"]))
        self.assertNotIn("filter", test, "the release runs every Windows test")

    def test_stops_at_once_naming_every_package_to_set(self):
        with ScratchTree() as tree:
            tracked_copy(tree)
            env = {k: v for k, v in os.environ.items() if not k.startswith("QUENFOLD_")}
            done = subprocess.run(["cmake", "--preset", "release"], cwd=tree, env=env, capture_output=True,
                                  text=True, timeout=300)
            self.assertRejected(done, "in the environment, set QUENFOLD_PACKAGE_X64 to the package for a 64-bit "
                                      "Outlook and QUENFOLD_PACKAGE_X86 to the package for a 32-bit Outlook")
            env["QUENFOLD_PACKAGE_X64"] = str(PACKAGE_X64)
            done = subprocess.run(["cmake", "--preset", "release"], cwd=tree, env=env, capture_output=True,
                                  text=True, timeout=300)
            self.assertRejected(done, "in the environment, set QUENFOLD_PACKAGE_X86 to the package for a 32-bit "
                                      "Outlook")
            self.assertNotIn("QUENFOLD_PACKAGE_X64", " ".join(done.stderr.split()))


class EarlierReleaseFolder(ConfigureTest):
    def configure_release(self, build, dist, **cache):
        """A release refused at one of its first checks: by default, one package not given."""
        return cmake_configure(build, QUENFOLD_RELEASE="ON", QUENFOLD_DIST=dist,
                               **{"QUENFOLD_PACKAGE_X64": PACKAGE_X64, **cache})

    def test_removed_before_the_first_check(self):
        packages = dict(QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=PACKAGE_X86)
        cases = [("a package not given", {}, "set QUENFOLD_PACKAGE_X86"),
                 ("a version of three numbers", dict(QUENFOLD_VERSION="2.0.0", **packages),
                  "QUENFOLD_VERSION=2.0.0 is not a version of four numbers such as 2.0.0.1"),
                 ("a PIN in the key", dict(QUENFOLD_SIGN_KEY="pkcs11:token=Brellix;object=key?pin-value=1234",
                                                 **packages), "QUENFOLD_SIGN_KEY holds a PIN")]
        with ScratchTree() as tree:
            for name, cache, refusal in cases:
                with self.subTest(name):
                    dist = tree / name.replace(" ", "-") / "release-2.0.0.1"
                    dist.mkdir(parents=True)
                    for file in RELEASE_FILES:
                        (dist / file).write_text("an earlier release's\n")
                    self.assertRejected(self.configure_release(dist.parent / "build", dist, **cache), refusal)
                    self.assertFalse(dist.exists())

    def test_a_folder_that_holds_other_files_is_refused_and_they_stay(self):
        with ScratchTree() as tree:
            dist = tree / "releases"
            dist.mkdir()
            (dist / "notes.txt").write_text("the maker's\n")
            (dist / "Q7QuenfoldSetupBootEN.exe").write_text("an earlier release's\n")
            self.assertRejected(self.configure_release(tree / "build", dist),
                                f"The release folder {dist} (QUENFOLD_DIST) holds files no release wrote "
                                f"({dist / 'notes.txt'}): give a folder for the release alone, or move them")
            self.assertEqual(["notes.txt"], [path.name for path in dist.iterdir()])


class ReleaseFolderStep(unittest.TestCase):
    """The release folder step (cmake/release_folder.py) on this build's executable, after a test run of one
    passing test, in a scratch tree."""

    def setUp(self):
        self.tree = pathlib.Path(self.enterContext(ScratchTree()))
        self.exe = self.tree / "build" / EXE.name
        self.exe.parent.mkdir()
        self.exe.write_bytes(EXE.read_bytes())
        inputs = json.loads((EXE.parent / "release-report-inputs.json").read_text())
        inputs["executable"] = str(self.exe)
        self.inputs = self.tree / "release-report-inputs.json"
        self.inputs.write_text(json.dumps(inputs))
        self.tested = self.tree / "tested.json"
        self.tested.write_text(json.dumps({"files": {str(self.exe): digest(EXE), str(PACKAGE_X64): digest(PACKAGE_X64),
                                                     str(PACKAGE_X86): digest(PACKAGE_X86)},
                                           "tests": ["build.sample"]}))
        self.log = self.tree / "LastTest.log"
        self.log.write_text("1/1 Test: build.sample\nOutput:\n----------\ntest_case (sample.Case.test_case) ... ok\n"
                            "<end of output>\nTest time =   0.01 sec\n----------\nTest Passed.\n")
        self.dist = self.tree / "dist"

    def release_folder(self):
        """The step's exit status (None for success) and output; an up-to-date build (a ninja with nothing to do)."""
        ninja = tool_stand_ins.script(self.tree / "ninja", "exit 0\n")
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            try:
                release_folder.main(self.dist, self.inputs, self.tested, self.log, self.tree / "wine", ninja,
                                    self.tree / "build", "Q7QuenfoldSetupBootEN")
                status = None
            except SystemExit as exit:
                status = exit.code
        return status, printed.getvalue()

    def test_the_executable_written_is_the_one_checked(self):
        """Relinked while the report is written: the folder holds, reports and sums the bytes that were tested."""
        tested = EXE.read_bytes()
        real_report = release_folder.report_of

        def relinked_meanwhile(inputs):
            self.exe.write_bytes(tested + b"relinked")
            return real_report(inputs)

        with mock.patch.object(release_folder, "report_of", relinked_meanwhile):
            status, printed = self.release_folder()
        self.assertEqual((None, f"The release is in {self.dist}"), (status, printed.strip().splitlines()[-1]))
        self.assertEqual(tested + b"relinked", self.exe.read_bytes(), "the stand-in for the relink did not run")
        self.assertEqual(tested, (self.dist / EXE.name).read_bytes())
        self.assertIn(f"| SHA-256 | {digest(EXE)} |\n", (self.dist / "release-report.md").read_text())
        self.assertIn(f"{digest(EXE)}  {EXE.name}\n", (self.dist / "SHA256SUMS").read_text())

    def test_a_missing_executable_is_refused_by_name(self):
        self.exe.unlink()
        status, _ = self.release_folder()
        self.assertEqual(f"{self.exe} is missing (the tests ran on SHA-256 {digest(EXE)}): run the whole release "
                         "workflow again (cmake --workflow --preset release). No release folder written.", status)
        self.assertFalse(self.dist.exists())

    def test_a_folder_that_cannot_be_put_in_place_leaves_the_earlier_one(self):
        self.dist.mkdir()
        (self.dist / EXE.name).write_bytes(b"the earlier release's")
        real_rename = pathlib.Path.rename

        def failing_for_the_new_folder(path, target):
            if path.name.endswith(".partial"):
                raise OSError(5, "Input/output error")
            return real_rename(path, target)

        with mock.patch.object(pathlib.Path, "rename", failing_for_the_new_folder):
            status, _ = self.release_folder()
        self.assertEqual(f"The release folder {self.dist} could not be written ([Errno 5] Input/output error); it was "
                         "left as it was", status)
        self.assertEqual({EXE.name: b"the earlier release's"},
                         {path.name: path.read_bytes() for path in self.dist.iterdir()})
        self.assertEqual(["build", "dist"], sorted(path.name for path in self.tree.iterdir() if path.is_dir()))
        # The positive control: the same step, its rename working, replaces the folder.
        status, _ = self.release_folder()
        self.assertIsNone(status)
        self.assertEqual(RELEASE_FILES, sorted(path.name for path in self.dist.iterdir()))


def msiinfo(*args):
    return subprocess.run(["msiinfo"] + [str(a) for a in args], capture_output=True, text=True, check=True).stdout


class Report(unittest.TestCase):
    """Holds for any build: the development one, or a release of the maker's packages, signed or not."""
    REPORT = EXE.parent / "release-report.md"

    def package_line(self, bits, slot, package):
        """The package's row, up to its signer, and the signer: "unsigned" or a signer's name."""
        edition = IDENTITY[slot]
        properties = dict(line.split("\t", 1) for line in msiinfo("export", package, "Property").splitlines()[3:])
        package_code = re.search(r"^Revision number \(UUID\): (.*)$", msiinfo("suminfo", package), re.M).group(1)
        signed = "\x05DigitalSignature" in msiinfo("streams", package).splitlines()
        return (f"| {bits} (MSI {edition['resource']}) | {package.name} | {package.stat().st_size} bytes | "
                f"{digest(package)} | {edition['platform']} | {edition['productCode']} | {properties['UpgradeCode']} | "
                f"{properties['ProductVersion']} | {package_code} | "), signed

    def test_names_the_executable_and_both_packages(self):
        text = self.REPORT.read_text()
        signed = pefile.PE(str(EXE), fast_load=True).OPTIONAL_HEADER.DATA_DIRECTORY[4].Size > 0
        for line in (f"| size | {EXE.stat().st_size} bytes |", f"| SHA-256 | {digest(EXE)} |",
                     f"| signed | {'yes' if signed else 'no'} |",
                     f'| file version | {VERSION} ("{VERSION.replace(".", ",")}") |',
                     f'| product version | {VERSION} ("{VERSION.replace(".", ",")}") |'):
            self.assertIn(line + "\n", text)
        signed_packages = False
        for bits, slot, package in (("64-bit", "x64", PACKAGE_X64), ("32-bit", "x86", PACKAGE_X86)):
            start, package_signed = self.package_line(bits, slot, package)
            signed_packages |= package_signed
            self.assertRegex(text, re.escape(start) + (r"[^|\n]+, issued by [^|\n]+ \|\n" if package_signed
                                                       else r"unsigned \|\n"))
        # A signed build's signature, verified with the CAs it was built with.
        signature_rows = ["signer", "signer's issuer", "signer's serial number", "signer's validity", "time stamp",
                          "verified"]
        self.assertEqual(signature_rows if signed else [],
                         re.findall(r"^\| (signer|signer's \w+(?: number)?|time stamp|verified) \|", text, re.M))
        if signed:
            self.assertIn("| verified | yes |\n", text)
        icon = pathlib.Path(json.loads((EXE.parent / "release-report-inputs.json").read_text())["icon"])
        self.assertIn(f"| icon | {icon.name}, SHA-256 {digest(icon)} |\n", text)
        self.assertRegex(text, r"\| source commit \| ([0-9a-f]{40}(, with changes not committed)?|none: the source "
                               r"tree is no git checkout) \|\n")
        tools = re.findall(r"^\| (compiler|binutils|windres|msitools \(msiinfo, wixl, msibuild\)|osslsigncode|Wine) \| "
                           r"(.+) \|$", text, re.M)
        self.assertEqual(["compiler", "binutils", "windres", "msitools (msiinfo, wixl, msibuild)"]
                         + (["osslsigncode"] if signed or signed_packages else []) + ["Wine"],
                         [name for name, _ in tools])
        self.assertTrue(all(re.search(r"\d+\.\d+", version) for _, version in tools), tools)
        self.assertNotIn(str(SOURCE), text, "the report names no build path")

    def test_the_same_for_the_same_inputs(self):
        # The source commit may have moved since the build (a commit, then
        # the tests without a build): the rest is the build's report.
        def without_commit(text):
            return re.sub(r"^\| source commit \|.*\n", "", text, flags=re.M)

        with ScratchTree() as tree:
            again = tree / "report.md"
            subprocess.run(["/usr/bin/python3", str(SOURCE / "cmake" / "release_report.py"), str(again),
                            str(EXE.parent / "release-report-inputs.json")], check=True)
            self.assertEqual(without_commit(self.REPORT.read_text()), without_commit(again.read_text()))


if __name__ == "__main__":
    unittest.main()
