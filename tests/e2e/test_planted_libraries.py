"""Libraries planted beside the launcher in its download folder, under the
name of every library that path loads and of those commonly planted: on
every path the launcher takes none of them, no planted code runs, and the
launcher still does its job. (The fresh installation is a row of the fault
survey.)"""
import unittest

from wine_harness import planted, settings
from wine_harness.scenario import (NOT_FOUND_TEXT, PACKAGE_NAME, POLISH_TEXT, PRODUCT_X86, TRIAL_TEXT,
                                   LauncherScenario, launcher_message)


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

    def test_temporary_folder_missing(self):
        self.prefix.set_temp("C:\\no such folder")
        self.assertBoxAmongPlanted(launcher_message("kPackageNotWritten", "C:\\no such folder\\" + PACKAGE_NAME))


class Reinstallation(LauncherScenario):
    machine = "outlook32"

    def test_reinstall_among_planted_libraries(self):
        fresh = self.launch(expect_box=False, env={"WINEDEBUG": "+loaddll"})
        self.assertIn(PRODUCT_X86, self.prefix.products())
        run, names = self.launch_among_planted_libraries(expect_box=False,
                                                         names=planted.library_names(fresh.trace))
        self.assertNothingPlantedTaken(run)
        self.assertLessEqual({"shell32", "shcore", "msi"}, names)
        self.assertEqual("msiexec.exe", run.shell_executions()[0][2])
        self.assertPackageWritten(settings.PACKAGE_X86)
        self.assertIn(PRODUCT_X86, self.prefix.products())


if __name__ == "__main__":
    unittest.main()
