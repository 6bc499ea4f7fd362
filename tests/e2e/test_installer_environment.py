"""The environment the elevated installer runs the package's own code in:
the machine's, whatever the user's other programs put into the user's
environment (HKCU\\Environment, from which Wine, like Windows, builds the
environment of the user's processes). The launcher's 32-bit package here is
ours with a DLL custom action in its user-interface sequence, shipped in
its Binary table; the action records where the installer loaded it from
and the environment it got."""
import os
import pathlib
import re

from wine_harness.launcher import DOWNLOADS
from wine_harness.scenario import HOSTILE, PRODUCT_X86, PROFILE, LauncherScenario
from wine_harness.server_trace import ServerTrace

LAUNCHER = pathlib.Path(os.environ["QUENFOLD_LAUNCHER_WITH_CUSTOM_ACTION"])
PACKAGE = pathlib.Path(os.environ["QUENFOLD_CUSTOM_ACTION_PACKAGE"])
RECORD = "C:\\quenfold-custom-action.txt"
WINDOWS = "C:\\windows"
PAYLOAD = "C:\\Program Files (x86)\\Brellix Quenfold\\quenfold.txt"

USER_VARIABLES = {"USERNAME", "USERDOMAIN", "USERPROFILE", "HOMEDRIVE", "HOMEPATH", "APPDATA", "LOCALAPPDATA"}
# The variables the system itself gives every process beside the registry's.
SYSTEM_VARIABLES = {"SYSTEMROOT", "SYSTEMDRIVE", "ALLUSERSPROFILE", "PROGRAMDATA", "PUBLIC", "COMPUTERNAME",
                    "PROGRAMFILES", "PROGRAMFILES(X86)", "PROGRAMW6432", "COMMONPROGRAMFILES",
                    "COMMONPROGRAMFILES(X86)", "COMMONPROGRAMW6432", "PROCESSOR_ARCHITEW6432"}


def variables(entries):
    return dict(entry.split("=", 1) for entry in entries)


def upper_names(entries):
    return [entry.split("=", 1)[0].upper() for entry in entries]


class InstallerEnvironment(LauncherScenario):
    machine = "outlook32"

    def allowed_names(self):
        """The machine's variables, the four the launcher sets and the
        user's names, in upper case."""
        machine = {name.upper() for name in self.prefix.machine_environment()}
        return machine | SYSTEM_VARIABLES | {"WINDIR", "TEMP", "TMP"} | USER_VARIABLES

    def recorded_runs(self):
        """What the custom action recorded, one (module, variables) per run."""
        text = self.prefix.unix_path(RECORD).read_text(encoding="utf-8")
        return [(module, [line[4:] for line in body.splitlines() if line.startswith("env ")])
                for module, body in re.findall(r"^module=(.*)\n((?:env .*\n)*)end\n", text, re.M)]

    def assertMachineEnvironment(self, entries, folder):
        """The installer's environment: TEMP and TMP the package's folder,
        the Windows folder, the machine's PATH, nothing the user's programs
        set and no name outside the allowed ones (Wine adds its own WINE*
        plumbing to every process it starts)."""
        values = variables(entries)
        self.assertEqual((folder, folder), (values["TEMP"], values["TMP"]))
        self.assertEqual((WINDOWS, WINDOWS), (values["windir"], values["SystemRoot"]))
        self.assertEqual(self.prefix.machine_environment()["PATH"].replace("%SystemRoot%", WINDOWS), values["PATH"])
        self.assertEqual({}, {name: value for name, value in HOSTILE.items() if values.get(name) == value})
        self.assertEqual([], [entry for entry in entries
                              if any(len(value) > 1 and value in entry for value in HOSTILE.values())])
        allowed = self.allowed_names()
        self.assertEqual([], [name for name in upper_names(entries)
                              if name not in allowed and not name.startswith("WINE")])

    def run_with_hostile_user_environment(self, reinstall):
        hostile_temp = self.prefix.unix_path(HOSTILE["TEMP"])
        hostile_temp.mkdir(parents=True, exist_ok=True)
        self.set_hostile_user_environment()
        if reinstall:
            self.register_product(32)
        run = self.launch(expect_box=False, source=LAUNCHER)
        package = self.assertLaunched(run, PACKAGE, reinstall=reinstall)
        folder = package.rsplit("\\", 1)[0]
        self.wait_for_installer()

        # What the launcher handed on: sorted as Windows keeps a block, each
        # name once, only allowed names.
        [installer] = run.server.started_by_the_program()
        names = upper_names(installer.environment)
        self.assertEqual(sorted(set(names)), names)
        self.assertEqual(set(), set(names) - self.allowed_names())
        self.assertMachineEnvironment(installer.environment, folder)

        # What the package's own code got, and from where it ran.
        [(module, entries)] = self.recorded_runs()
        self.assertEqual(folder.lower(), module.rsplit("\\", 1)[0].lower(), "the custom action ran from elsewhere")
        self.assertMachineEnvironment(entries, folder)
        self.assertEqual([], list(hostile_temp.iterdir()))

        self.assertIn(PRODUCT_X86, self.prefix.products())
        self.assertTrue(self.prefix.unix_path(PAYLOAD).exists(), "the product's file was not installed")
        # Nothing of the whole run (launcher, installer and what it started,
        # until the installer ended) wrote where the user's programs can;
        # what it wrote where it should is all seen.
        written = [path.lower() for path in ServerTrace(self.prefix.log_since(0), run.unix_pid).written_by_the_run()]
        self.assertEqual([], [path for path in written if path.startswith((PROFILE.lower() + "\\",
                                                                           DOWNLOADS.lower() + "\\"))])
        self.assertEqual([], [path for path in (folder, package, RECORD) if path.lower() not in written],
                         "writes of the run that the audit does not attribute to it")

    def test_fresh_installation(self):
        self.run_with_hostile_user_environment(reinstall=False)

    def test_reinstallation(self):
        self.run_with_hostile_user_environment(reinstall=True)


if __name__ == "__main__":
    import unittest

    unittest.main()
