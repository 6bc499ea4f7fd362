"""Libraries planted beside the launcher in its download folder, under the
name of every library that path loads and of those commonly planted: on
every path the launcher takes none of them, no planted code runs, and the
launcher still does its job. (The fresh installation is a row of the fault
survey.) And a program planted as msiexec.exe is never started."""
import re
import shutil
import unittest

from wine_harness import planted, settings
from wine_harness.launcher import DOWNLOADS
from wine_harness.scenario import (NOT_FOUND_TEXT, POLISH_TEXT, TRIAL_TEXT, WINDOWS_TEMP, LauncherScenario,
                                   package_not_written)


class MessageBoxes(LauncherScenario):
    def assertBoxAmongPlanted(self, text):
        run, names = self.launch_among_planted_libraries()
        self.assertNothingPlantedTaken(run)
        self.assertBox(run, text)
        # The planted set covers what the process really loads.
        self.assertLessEqual({"user32", "msi", "uxtheme"}, names)
        self.assertLessEqual({"user32", "msi"}, planted.library_names(run.trace))


class NoOutlook(MessageBoxes):
    machine = "bare"

    def test_missing_outlook(self):
        self.assertBoxAmongPlanted(NOT_FOUND_TEXT)


class TrialOutlook(MessageBoxes):
    machine = "outlook-trial"

    def test_trial_outlook(self):
        self.assertBoxAmongPlanted(TRIAL_TEXT)


class PolishEdition(MessageBoxes):
    machine = "outlook32-polish32"

    def test_polish_edition(self):
        self.assertBoxAmongPlanted(POLISH_TEXT)


class PackageNotWritten(MessageBoxes):
    machine = "outlook32"

    def test_windows_temporary_folder_missing(self):
        self.prefix.wait_idle()
        shutil.rmtree(self.prefix.unix_path(WINDOWS_TEMP))
        self.assertBoxAmongPlanted(package_not_written(re.escape("Creating the folder"), 3))


class Reinstallation(LauncherScenario):
    machine = "outlook32"

    def test_reinstall_among_planted_libraries(self):
        self.register_product(32)
        run, names = self.launch_among_planted_libraries(expect_box=False)
        self.assertNothingPlantedTaken(run)
        self.assertLessEqual({"msi", "advapi32", "user32"}, names)
        self.assertLaunched(run, settings.PACKAGE_X86, reinstall=True)


class PlantedInstaller(LauncherScenario):
    """A program named msiexec.exe beside the launcher, and another in the
    folder it is started in: neither is ever started."""
    machine = "outlook32"
    CURRENT = "C:\\users\\Public\\Documents"

    def test_never_started_for_a_fresh_installation(self):
        self.assertStartsOnlyTheSystemsInstaller(reinstall=False)

    def test_never_started_for_a_reinstallation(self):
        self.register_product(32)
        self.assertStartsOnlyTheSystemsInstaller(reinstall=True)

    def assertStartsOnlyTheSystemsInstaller(self, reinstall):
        folders = [self.prefix.unix_path(folder) for folder in (DOWNLOADS, self.CURRENT)]
        for folder in folders:
            folder.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(settings.PLANTED_PROGRAM, folder / "msiexec.exe")
        run = self.launch(expect_box=False, cwd=self.CURRENT)
        self.assertLaunched(run, settings.PACKAGE_X86, reinstall=reinstall)
        self.close_installer()
        started = [process.image for process in run.server.started_processes()]
        self.assertFalse([image for image in started if image.lower().startswith(("c:\\downloads\\",
                                                                                  self.CURRENT.lower()))])
        self.assertEqual([], [name for folder in folders for name in planted.marks(folder)])


if __name__ == "__main__":
    unittest.main()
