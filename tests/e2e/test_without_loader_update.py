"""The launcher as it runs on Windows 7 or Vista without the loader update
(KB2533623): a variant built to find no SetDefaultDllDirectories (a
test-only build switch). Wine's own libraries resolve what they load
themselves, so libraries planted beside it show little here, though their
figures are kept; the relay trace shows what is the launcher's part: the
current directory taken out of the search, then every library that
Windows' own libraries load by name later loaded first, each by its full
path in the system directory, before any other library, and the launcher
still doing its job."""
import os
import re
import unittest

import pefile

from wine_harness import planted, relay, settings
from wine_harness.launcher import DOWNLOADS
from wine_harness.scenario import NOT_FOUND_TEXT, LauncherScenario

VARIANT = os.environ["QUENFOLD_LAUNCHER_WITHOUT_LOADER_UPDATE"]
LOADER = ["SetDefaultDllDirectories", "SetDllDirectoryA", "SetDllDirectoryW", "LoadLibraryA", "LoadLibraryW",
          "LoadLibraryExA", "LoadLibraryExW"]
SYSTEM32 = "C:\\windows\\system32\\"
LOAD_WITH_ALTERED_SEARCH_PATH = 0x8
# What the process holds before its own code runs: the image's imports.
IMPORTED = {"kernelbase.dll", "kernel32.dll", "msvcrt.dll"}
# Where else a library is looked for by name: the folder the launcher is
# started in, and a folder the user's PATH names.
CURRENT = "C:\\users\\Public\\Documents"
ON_PATH = "C:\\users\\Public\\bin"
# Where a program that plants nothing beside itself is started from.
CONTROL = "C:\\control"
_LOADED = re.compile(r'^(\w+):trace:loaddll:\w+ Loaded L"((?:[^"\\]|\\.)*)"')
_LOAD_CALL = re.compile(r"^(\w+):Call KERNEL32\.LoadLibrary")


# The libraries that Windows' own load by name later, which the launcher
# loads first without the loader update, in its order: held here apart
# from its source, so that a name dropped there fails here.
LOADED_FIRST = [f"{name}.dll" for name in (
    "apphelp", "clbcatq", "comctl32", "cryptbase", "cryptsp", "dbghelp", "dwmapi", "msimg32", "mspatcha", "ntmarta",
    "oleacc", "profapi", "propsys", "riched20", "rsaenh", "secur32", "setupapi", "shlwapi", "sxs", "userenv",
    "uxtheme", "version", "winmm", "wtsapi32")]


def libraries_before_the_first_load(trace, thread):
    """The libraries the thread had loaded when it first asked for one
    (the image itself left out)."""
    names = set()
    for line in trace.splitlines():
        if _LOAD_CALL.match(line) and line.startswith(thread + ":"):
            return names
        match = _LOADED.match(line)
        name = match.group(2).replace("\\\\", "\\").rsplit("\\", 1)[-1].lower() if match else ""
        if match and match.group(1) == thread and name.endswith(".dll"):
            names.add(name)
    return names


class WithoutTheLoaderUpdate(LauncherScenario):
    """A path of the variant; the classes below name the machine."""

    def traced_run(self, expect_box):
        relay.enable(self.prefix, LOADER)
        run = self.launch(source=VARIANT, expect_box=expect_box, debug="+relay,+loaddll")
        pe = pefile.PE(VARIANT, fast_load=True)
        calls = relay.calls_from(run.trace, run.server.main_thread, pe.OPTIONAL_HEADER.ImageBase,
                                 pe.OPTIONAL_HEADER.SizeOfImage)
        return run, calls

    def assertLoadsThemFirstBySystemPath(self, run, calls, own):
        """Only the current directory taken out of the search; then each
        library loaded by name later, by its full path, then the run's own
        (own), and the launcher loads nothing else. Before the first of them
        the process holds only what the image imports."""
        self.assertEqual([("SetDllDirectoryA", [""])], [(call.function, call.texts) for call in calls[:1]])
        self.assertNotIn("SetDefaultDllDirectories", [call.function for call in calls])
        self.assertEqual([("LoadLibraryExW", (SYSTEM32 + name).lower(), LOAD_WITH_ALTERED_SEARCH_PATH)
                          for name in LOADED_FIRST + own],
                         [(call.function, call.texts[0].lower(), call.values[2]) for call in calls[1:]])
        self.assertLessEqual(libraries_before_the_first_load(run.trace, run.server.main_thread), IMPORTED)
        # Wine lacks some of them: each such load fails, and none is looked
        # for anywhere else.
        missing = [call.texts[0] for call in calls[1:len(LOADED_FIRST) + 1] if not call.result]
        print(f"\n{self.id()}: loaded first {len(LOADED_FIRST) - len(missing)} of {len(LOADED_FIRST)}; "
              f"not in Wine's system directory: {missing}")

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
        # The trace is there, and each folder's planted libraries are taken
        # by a program whose search reaches them: the check would see it.
        self.assertLoaderTraced(run.trace)
        self.assertTakenByAnotherProgram(DOWNLOADS, planted.TAKEN_BESIDE_THE_PROGRAM, DOWNLOADS)
        self.assertTakenByAnotherProgram(CURRENT, planted.TAKEN_FROM_THE_SEARCH, CONTROL, cwd=CURRENT)
        self.assertTakenByAnotherProgram(ON_PATH, planted.TAKEN_FROM_THE_SEARCH, CONTROL, cwd=CONTROL)
        return run


class FreshInstallation(WithoutTheLoaderUpdate):
    machine = "outlook32"

    def test_loads_them_first_and_launches(self):
        run, calls = self.traced_run(expect_box=False)
        self.assertLaunched(run, settings.PACKAGE_X86)
        self.close_installer()
        self.assertLoadsThemFirstBySystemPath(run, calls, ["user32.dll", "msi.dll", "advapi32.dll", "userenv.dll"])

    def test_takes_no_planted_library(self):
        self.assertLaunched(self.planted_everywhere(expect_box=False), settings.PACKAGE_X86)
        self.close_installer()


class NoOutlook(WithoutTheLoaderUpdate):
    machine = "bare"

    def test_loads_them_first_and_shows_the_box(self):
        run, calls = self.traced_run(expect_box=True)
        self.assertBox(run, NOT_FOUND_TEXT)
        self.assertLoadsThemFirstBySystemPath(run, calls, ["user32.dll", "msi.dll"])

    def test_takes_no_planted_library(self):
        self.assertBox(self.planted_everywhere(expect_box=True), NOT_FOUND_TEXT)


if __name__ == "__main__":
    unittest.main()
