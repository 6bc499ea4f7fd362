"""The launcher as it runs on Windows 7 or Vista without the loader update
(KB2533623): a variant built to find no SetDefaultDllDirectories (a
test-only build switch). Wine's own libraries resolve what they load
themselves, so libraries planted beside it show little here; their
figures are kept all the same."""
import os
import unittest

from wine_harness import planted, settings
from wine_harness.launcher import DOWNLOADS
from wine_harness.scenario import NOT_FOUND_TEXT, LauncherScenario

VARIANT = os.environ["QUENFOLD_LAUNCHER_WITHOUT_LOADER_UPDATE"]
# Where else a library is looked for by name: the folder the launcher is
# started in, and a folder the user's PATH names.
CURRENT = "C:\\users\\Public\\Documents"
ON_PATH = "C:\\users\\Public\\bin"


class WithoutTheLoaderUpdate(LauncherScenario):
    """A path of the variant; the classes below name the machine."""

    def planted_everywhere(self, expect_box):
        """Plants the marking library under the name of every library a clean
        run of the variant loads and of those commonly planted, beside it,
        in the folder it is started in and in a folder on the user's PATH,
        and starts it there: none is taken and none of their code runs."""
        names = self.libraries_of_a_clean_run(expect_box, source=VARIANT) | set(planted.COMMONLY_PLANTED)
        folders = [DOWNLOADS, CURRENT, ON_PATH]
        for folder in folders:
            unix = self.prefix.unix_path(folder)
            unix.mkdir(parents=True, exist_ok=True)
            planted.plant(unix, names)
        self.prefix.add_user_values("Environment", {"PATH": ON_PATH})
        run = self.launch(source=VARIANT, expect_box=expect_box, cwd=CURRENT, debug="+loaddll")
        taken = [path for folder in folders for path in planted.taken_from(run.trace, folder)]
        ran = [name for folder in folders for name in planted.marks(self.prefix.unix_path(folder))]
        print(f"\n{self.id()}: {len(names)} libraries planted in each of {len(folders)} folders; "
              f"{len(taken)} taken {taken}, code of {len(ran)} ran {ran}")
        self.assertEqual(([], []), (taken, ran))
        return run


class FreshInstallation(WithoutTheLoaderUpdate):
    machine = "outlook32"

    def test_takes_no_planted_library(self):
        self.assertLaunched(self.planted_everywhere(expect_box=False), settings.PACKAGE_X86)
        self.close_installer()


class NoOutlook(WithoutTheLoaderUpdate):
    machine = "bare"

    def test_takes_no_planted_library(self):
        self.assertBox(self.planted_everywhere(expect_box=True), NOT_FOUND_TEXT)


if __name__ == "__main__":
    unittest.main()
