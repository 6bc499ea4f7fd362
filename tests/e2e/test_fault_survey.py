"""Fault survey: one row per hostile situation. In every row nothing stale,
empty, partial or foreign is launched, what is launched is the whole
package in a folder of the launcher's own, and a package that could not be
written is told to the user and leaves nothing behind. The table is
printed at the end and kept beside the build (fault-survey.txt)."""
import os
import re
import shutil
import subprocess
import unittest

from wine_harness import planted, settings
from wine_harness.launcher import LauncherRun, install_launcher, start_launcher
from wine_harness.prefix import WineError, windows_path
from wine_harness.scenario import (HOSTILE, PACKAGE_NAME, PRODUCT_X86, STEP_FAILED, USER_TEMP, WINDOWS_TEMP,
                                   LauncherScenario, first_line, launcher_box, launcher_message, package_not_written)

WITHOUT_PACKAGES = os.environ["QUENFOLD_LAUNCHER_WITHOUT_PACKAGES"]
USER_PACKAGE = USER_TEMP + "\\" + PACKAGE_NAME
# The component that the intruder's package registers (see CMakeLists.txt).
INTRUDER_COMPONENT = "{5E0B7C21-8A44-4F3D-9C61-2D7E8F9A0B15}"
INSTALLSTATE_UNKNOWN = -1
ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_DATA, ERROR_DISK_FULL = 3, 5, 13, 112
ERROR_RESOURCE_NAME_NOT_FOUND = 1814
ROWS = []


def tearDownModule():
    header = ("situation", "outcome", "left behind")
    widths = [max(len(row[i]) for row in ROWS + [header]) for i in range(3)]
    lines = ["| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |" for row in [header] + ROWS]
    lines.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
    table = "\n".join(lines)
    (settings.CACHE.parent / "fault-survey.txt").write_text(table + "\n")
    print("\nFault survey\n" + table)


class Survey(LauncherScenario):
    machine = "outlook32"
    package = settings.PACKAGE_X86

    def outcome(self, run, failed=None):
        """Checks the row's invariant and says what happened; `failed` is the
        step and error that the could-not-write box must name, for a run
        that must not launch."""
        self.assertEqual(0, run.exit_code)
        if run.box is None:
            self.assertIsNone(failed, f"launched, where the box should name {failed}")
            self.assertLaunched(run, self.package)
            return "launched from a folder of its own, the package whole"
        self.assertEqual([], run.server.started_by_the_program(), "a message comes without a launch")
        self.assertEqual([], self.package_folders(), "a package not launched leaves nothing behind")
        self.assertEqual([], self.temp_files(), "the user's temporary folder is never a fallback")
        self.assertIsNotNone(failed, f"a box where a launch was expected: {run.box['text']}")
        step, error = failed
        self.assertIsNotNone(package_not_written(re.escape(step), error).fullmatch(run.box["text"]), run.box["text"])
        return "message: not written"

    def left_behind(self):
        folders = self.package_folders()
        return "its folder with the whole package, for the installer" if folders else "nothing"

    def row(self, situation, failed=None, source=None, debug="-all", note=""):
        """One row: a run that launches, or with `failed`, one that ends in
        the could-not-write box naming that step and error."""
        self.last_run = self.launch(expect_box=failed is not None, source=source, debug=debug)
        outcome = self.outcome(self.last_run, failed)
        self.close_installer()
        ROWS.append((situation, outcome, self.left_behind() + note))
        return outcome

    def mount_tmpfs(self, windows_path, options):
        """A tmpfs in the place of the folder, emptied first."""
        folder = self.prefix.unix_path(windows_path)
        self.prefix.wait_idle()
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(folder)], capture_output=True,
                                 text=True)
        if mounted.returncode != 0:
            raise WineError(f"these tests run as root and mount a tmpfs: {mounted.stderr}")
        self.addCleanup(subprocess.run, ["umount", "-l", str(folder)])


class WindowsTemporaryFolder(Survey):
    def test_missing(self):
        self.prefix.wait_idle()
        shutil.rmtree(self.prefix.unix_path(WINDOWS_TEMP))
        self.row("Windows temporary folder missing", failed=("Creating the folder", ERROR_PATH_NOT_FOUND))

    def test_read_only_file_system(self):
        self.mount_tmpfs(WINDOWS_TEMP, "ro,size=1m")
        # Wine answers a read-only file system as Windows answers a folder it
        # may not write to.
        self.row("Windows temporary folder on a read-only file system",
                 failed=("Creating the folder", ERROR_ACCESS_DENIED))

    def test_full_disk(self):
        self.mount_tmpfs(WINDOWS_TEMP, "size=4k")
        # Wine reports the short write as a success; the launcher checks the count.
        self.row("Windows temporary folder on a full disk (4 KiB tmpfs)",
                 failed=("Writing the package file", ERROR_DISK_FULL))
        # The folder was made, and removed with the partial package.
        self.assertEqual(1, len(self.last_run.server.created_by_the_program()))


class CleanUpThatCannotFinish(Survey):
    """Windows Installer cannot start, and what the launcher made cannot all
    be removed: the Windows temporary folder is append-only (chattr +a),
    so a folder made in it can never be taken out again, as a folder held
    by another program could not."""

    SESSION_MANAGER = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager"

    def break_installer(self):
        """msiexec.exe replaced, in this scenario's copy only, by a file that
        is no program."""
        for folder in ("system32", "syswow64"):
            msiexec = self.prefix.unix_path(f"C:\\windows\\{folder}\\msiexec.exe")
            if msiexec.exists():
                msiexec.unlink()  # a hard link into the shared prefix
                msiexec.write_bytes(b"not a program")

    def test_folder_that_cannot_be_removed_after_a_failed_launch(self):
        self.break_installer()
        temp = self.prefix.unix_path(WINDOWS_TEMP)
        self.prefix.wait_idle()
        subprocess.run(["chattr", "+a", str(temp)], check=True)
        self.addCleanup(subprocess.run, ["chattr", "-a", str(temp)])

        run = self.launch(expect_box=True)
        self.assertEqual(0, run.exit_code)
        [name] = self.package_folders()
        folder = f"{WINDOWS_TEMP}\\{name}"
        self.assertEqual([], list(self.prefix.unix_path(folder).iterdir()), "the package itself is removed")
        left = launcher_message("kRemovedAtRestart", "The folder", folder)
        expected = launcher_box("kInstallerNotStarted", "C:\\windows\\system32\\msiexec.exe", folder, STEP_FAILED,
                                left, step="Starting Windows Installer")
        self.assertIsNotNone(expected.fullmatch(run.box["text"]), run.box["text"])
        pending = self.prefix.run(["reg", "query", self.SESSION_MANAGER, "/v", "PendingFileRenameOperations"]).stdout
        self.assertIn(name, pending, "the folder is scheduled for removal at the restart")
        ROWS.append(("msiexec cannot start, and the folder made for the package cannot be removed (the Windows "
                     "temporary folder append-only)", "message: not started, naming msiexec, the folder and what "
                     "was left", "the empty folder, scheduled for removal at the restart and named in the box"))


class UsersTemporaryFolder(Survey):
    """What another program of the user does in the user's temporary folder,
    where an earlier launcher wrote its package, changes nothing."""

    def assertLeftAsItWas(self, situation, content):
        launched = self.row(situation, note="; the user's file as it was")
        self.assertIn("launched", launched)
        self.assertEqual(content, self.prefix.unix_path(USER_PACKAGE).read_bytes())

    def test_package_name_held_open_by_another_program(self):
        self.prefix.unix_path(USER_PACKAGE).write_bytes(b"held by another program")
        holder = self.prefix.start([settings.WINPROBE, "hold", USER_PACKAGE, "60"])
        try:
            self.assertEqual("holding", first_line(holder))
            self.assertLeftAsItWas(f"{PACKAGE_NAME} in the user's temporary folder, held open by another program",
                                   b"held by another program")
        finally:
            holder.kill()
            holder.communicate()

    def test_package_name_read_only(self):
        self.prefix.unix_path(USER_PACKAGE).write_bytes(b"read-only")
        self.prefix.run(["attrib", "+r", USER_PACKAGE])
        self.assertLeftAsItWas(f"{PACKAGE_NAME} in the user's temporary folder, read-only", b"read-only")

    def test_missing(self):
        self.prefix.set_temp("C:\\no such folder")
        self.assertIn("launched", self.row("the user's temporary folder missing (TEMP names no folder)"))

    def test_another_program_replaces_the_package_as_soon_as_it_is_whole(self):
        intruder = settings.FIXTURES / "intruder.msi"
        racer = self.prefix.start([settings.WINPROBE, "swap", USER_PACKAGE, str(self.package.stat().st_size),
                                   windows_path(intruder), "15"])
        try:
            self.assertEqual("watching", first_line(racer))
            run = self.launch(expect_box=False)
            outcome = self.outcome(run)
            # It watches while the installer starts, then gives up.
            self.assertEqual("not seen", first_line(racer), "the package appeared in the user's temporary folder")
        finally:
            racer.kill()
            racer.communicate()
        # Our packages finish: the product installed is ours. The maker's are
        # closed; what they were given is checked above.
        if settings.MAKER_PACKAGES:
            self.close_installer()
        else:
            self.wait_for_installer()
            self.assertIn(PRODUCT_X86, self.prefix.products())
        self.assertEqual(str(INSTALLSTATE_UNKNOWN), self.prefix.probe("component", INTRUDER_COMPONENT).strip(),
                         "the intruder's product was installed")
        ROWS.append(("another program replaces the package in the user's temporary folder as soon as it is whole",
                     outcome, self.left_behind() + "; nothing of the other program's installed"))


class UsersEnvironment(Survey):
    """What the user's environment holds (HKCU\\Environment, which any
    program of the user may write) reaches the elevated installer only for
    the variables that name the user and the user's folders."""

    def installer_environment(self):
        [installer] = self.last_run.server.started_by_the_program()
        return installer.variables

    def test_hostile_values(self):
        self.set_hostile_user_environment()
        self.assertIn("launched", self.row("hostile values in the user's environment (TEMP, PATH, windir, COR_*, "
                                           "...)", note="; none of them in the installer's environment"))
        environment = self.installer_environment()
        self.assertEqual({}, {name: value for name, value in HOSTILE.items() if environment.get(name) == value})

    def test_profile_named_outside_the_code_page(self):
        # Wine names the user, and the user's profile folder, after the Unix user.
        user = "\u0141ucja \u03a0\u03b1\u03c0\u03b1\u03b4\u03bf\u03c0\u03bf\u03cd\u03bb\u03bf\u03c5"
        self.last_run = self.launch(expect_box=False, env={"USER": user, "LOGNAME": user})
        outcome = self.outcome(self.last_run)
        environment = self.installer_environment()
        self.assertEqual((user, "C:\\users\\" + user), (environment["USERNAME"], environment["USERPROFILE"]))
        if settings.MAKER_PACKAGES:
            self.close_installer()
        else:
            self.wait_for_installer()
            self.assertIn(PRODUCT_X86, self.prefix.products())
        ROWS.append(("the user and the profile named outside the ANSI code page (Polish and Greek letters)", outcome,
                     self.left_behind() + "; the names intact in the installer's environment"))


class BuildWithoutPackages(Survey):
    def test_missing_32_bit_package(self):
        self.row("32-bit package resource missing (test build)",
                 failed=("Finding the package in the launcher", ERROR_RESOURCE_NAME_NOT_FOUND), source=WITHOUT_PACKAGES)


class BuildWithEmpty64BitPackage(Survey):
    machine = "outlook64"
    package = settings.PACKAGE_X64

    def test_empty_64_bit_package(self):
        self.row("64-bit package resource empty (test build)",
                 failed=("Reading the package from the launcher", ERROR_INVALID_DATA), source=WITHOUT_PACKAGES)


class PlantedLibraries(Survey):
    def test_fresh_installation_among_planted_libraries(self):
        names = self.libraries_of_a_clean_run(expect_box=False)
        count = len(planted.plant_in_downloads(self.prefix, names))
        self.assertIn("launched", self.row(f"{count} libraries planted beside the launcher",
                                           debug="+loaddll"))
        self.assertNothingPlantedTaken(self.last_run)


class TwoLaunchersAtOnce(Survey):
    def test_both_started_at_the_same_moment(self):
        # Registered beforehand, so that both decide alike: on a bare machine
        # the first installer may finish before the second launcher asks.
        self.register_product(32)
        exe = install_launcher(self.prefix)
        offset = self.prefix.log_size()
        launchers = [start_launcher(self.prefix, exe) for _ in range(2)]
        for launcher in launchers:
            launcher.wait(timeout=settings.COMMAND_SECONDS)
        runs = [LauncherRun(exit_code=launcher.returncode, box=None, trace=self.prefix.log_since(offset),
                            unix_pid=launcher.pid) for launcher in launchers]
        self.close_installer()
        paths = [self.assertLaunched(run, self.package, reinstall=True) for run in runs]
        self.assertNotEqual(paths[0].rsplit("\\", 1)[0], paths[1].rsplit("\\", 1)[0], "two launchers share a folder")
        ROWS.append(("two launchers started at once", "both launched, each from a folder of its own, the package "
                                                      "whole", "two folders, no file shared"))


if __name__ == "__main__":
    unittest.main()
