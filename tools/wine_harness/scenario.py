"""A unittest base class: each test gets a fresh prefix and a launcher in it."""
import os
import re
import select
import unittest

from . import planted
from . import prefix as prefixes
from . import settings
from .launcher import DOWNLOADS, install_launcher, run_launcher

NOT_FOUND_TEXT = ("Microsoft Outlook not detected. This application requires Microsoft Outlook 2000, XP, 2003, 2007 "
                  "or 2010 for proper operation.\n\nInstall Microsoft Outlook and retry.")
TRIAL_TEXT = ("The Installer detected Microsoft Outlook Trial version. This application requires Microsoft Outlook "
              "2000, XP, 2003, 2007 or 2010 full version for proper operation.\n\nInstall Microsoft Outlook full "
              "version and retry.")
POLISH_TEXT = ("There is already polish version of Brellix Quenfold installed on this system. Please use polish "
               "version of a setup program to update the product.")

PRODUCT_X64 = settings.IDENTITY["x64"]["productCode"]
PRODUCT_X86 = settings.IDENTITY["x86"]["productCode"]
PACKAGE_NAME = "QuenfoldSetup.msi"
# Wine's Windows folder, as GetSystemWindowsDirectoryA names it.
WINDOWS_TEMP = "C:\\windows\\Temp"
MSIEXEC = "C:\\windows\\system32\\msiexec.exe"
# Where a 32-bit program's start of the system directory's msiexec lands.
MSIEXEC_IMAGES = {"c:\\windows\\system32\\msiexec.exe", "c:\\windows\\syswow64\\msiexec.exe"}
REINSTALL_PROPERTIES = " REINSTALL=ALL REINSTALLMODE=vomus"
PROFILE = "C:\\users\\root"
USER_TEMP = PROFILE + "\\Temp"

# What another program of the user may set in the user's environment
# (HKCU\\Environment), from which Wine, like Windows, builds the
# environment of the user's processes.
HOSTILE = {
    "TEMP": PROFILE + "\\Hostile",
    "TMP": PROFILE + "\\Hostile",
    "PATH": PROFILE + "\\bin",
    "windir": PROFILE + "\\fake",
    "SystemRoot": PROFILE + "\\fake",
    "COR_ENABLE_PROFILING": "1",
    "COR_PROFILER": "{11111111-2222-3333-4444-555555555555}",
    "__COMPAT_LAYER": "RunAsInvoker",
    "PSModulePath": PROFILE + "\\modules",
    "JAVA_TOOL_OPTIONS": "-javaagent:" + PROFILE + "\\agent.jar",
    "QUENFOLD_UNHEARD_OF": "anything",
}

SYSTEM, ADMINISTRATORS = "S-1-5-18", "S-1-5-32-544"
FILE_ALL_ACCESS = 0x1F01FF
INHERITED_BY_FILES_AND_FOLDERS = 0x3  # OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE
SE_DACL_PRESENT, SE_DACL_PROTECTED = 0x4, 0x1000
STARTF_USESHOWWINDOW, SW_SHOW = 0x1, 5


def launcher_message(name, *texts):
    """A message of the launcher's own code, as its source writes it, with
    the texts put in for its %s, in order."""
    source = (settings.SOURCE / "app" / "launcher_messages.h").read_text()
    literal = re.search(r'const char %s\[\] =(.*?");' % name, source, re.S).group(1)
    message = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', literal)).replace("\\n", "\n")
    for text in texts:
        message = message.replace("%s", text, 1)
    return message


# Where a box names the step that failed and the system's text for its
# error, in launcher_box's texts.
STEP_FAILED = "\0"


def launcher_box(name, *texts, step=r"[^\n]+", error=r"\d+"):
    """A box of the launcher's own code as a pattern: the texts put in for
    its %s, and at STEP_FAILED the step and its error with the system's
    text for it (Wine's own words)."""
    pattern = re.escape(launcher_message(name, *texts))
    return re.compile(pattern.replace(re.escape(STEP_FAILED), f"{step} failed with error {error}(: [^\n]+|\\.)"))


def package_not_written(step=r"[^\n]+", error=r"\d+"):
    """The could-not-write box's text as a pattern."""
    return launcher_box("kPackageNotWritten", WINDOWS_TEMP, STEP_FAILED, "", step=step, error=error)


def first_line(process, seconds=settings.COMMAND_SECONDS):
    """The first line a started helper prints, within a bound."""
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    if not ready:
        process.kill()
        raise AssertionError(f"the helper said nothing within {seconds} s")
    return process.stdout.readline().strip()


def fixture(name):
    return settings.FIXTURES / f"{name}.msi"


# The machines the scenarios start from: which registrations they carry.
MACHINES = {
    "bare": (),
    "outlook32": ("outlook32",),
    "outlook64": ("outlook64",),
    "outlook-both": ("outlook64", "outlook32"),
    "outlook-trial": ("outlook-trial",),
    "outlook32-polish32": ("outlook32", "polish32"),
    "outlook32-polish64": ("outlook32", "polish64"),
    "outlook64-polish32": ("outlook64", "polish32"),
}


def machine_prefix(machine):
    """The run's prefix of one of MACHINES, its registrations made once."""
    return prefixes.variant(machine, [fixture(name) for name in MACHINES[machine]])


class LauncherScenario(unittest.TestCase):
    machine = "bare"

    def setUp(self):
        # The process id keeps two test programs that run one scenario apart.
        self.prefix = prefixes.scenario(f"{self.id()}-{os.getpid()}".replace("/", "_"), machine_prefix(self.machine))
        self.addCleanup(self.prefix.remove)

    def launch(self, name="Q7QuenfoldSetupBootEN.exe", args=(), expect_box=True, source=None, env=None,
               picture=None, cwd=None, debug="-all"):
        """Runs the launcher from the download folder; what it started keeps
        running until the scenario closes it or waits for it."""
        exe = install_launcher(self.prefix, name=name, source=source)
        return run_launcher(self.prefix, exe, args=args, expect_box=expect_box, picture=picture,
                            env={"WINEDEBUG": debug, **(env or {})}, cwd=cwd)

    def close_installer(self):
        """Ends what the launcher started: finishing an installation is the
        installer's job, whatever dialogs or conditions the package has."""
        self.prefix.kill()

    def wait_for_installer(self):
        """Lets the started installer finish, within a bound: one that waits
        for a user fails the test, saying what it shows."""
        self.prefix.wait_idle(timeout=settings.INSTALLER_SECONDS)

    def register_product(self, bits):
        """Registers the edition's product code with Windows Installer, by
        its stand-in: the maker's package may not install unattended here."""
        self.prefix.install(settings.STAND_IN_X64 if bits == 64 else settings.STAND_IN_X86)
        self.assertIn(PRODUCT_X64 if bits == 64 else PRODUCT_X86, self.prefix.products(), "the stand-in registered "
                                                                                           "nothing")

    def libraries_of_a_clean_run(self, expect_box, source=None):
        """The libraries that a run of the launcher (or of the build at
        source) loads in a copy of this scenario's prefix."""
        self.prefix.wait_idle()
        clean = prefixes.scenario(f"{self.id()}-clean-{os.getpid()}", self.prefix)
        try:
            return planted.libraries_of_a_run(clean, install_launcher(clean, source=source), expect_box)
        finally:
            clean.remove()

    def launch_among_planted_libraries(self, expect_box=True, names=None):
        """Plants the marking library beside the launcher under the name of
        every library a clean run of this path loads and of those commonly
        planted, then launches it there (with the loaddll channel on)."""
        if names is None:
            names = self.libraries_of_a_clean_run(expect_box)
        names = planted.plant_in_downloads(self.prefix, names)
        run = self.launch(expect_box=expect_box, debug="+loaddll")
        return run, names

    def assertNothingPlantedTaken(self, run):
        """No library came from the download folder, none left its mark. The
        loader trace this reads is there, and in the same folder another
        program that loads a planted library by name takes it, and its mark
        shows: the check would see a library taken."""
        self.assertLoaderTraced(run.trace)
        self.assertEqual([], planted.taken_from(run.trace, DOWNLOADS),
                         "libraries loaded from the download folder")
        self.assertEqual([], planted.marks(self.prefix.unix_path(DOWNLOADS)), "planted code that ran")
        self.assertTakenByAnotherProgram(DOWNLOADS, planted.TAKEN_BESIDE_THE_PROGRAM, DOWNLOADS)

    def assertLoaderTraced(self, trace):
        """The run's loader trace is there: it shows msi.dll, which every
        run of the launcher loads."""
        self.assertIn("msi.dll", [path.rsplit("\\", 1)[-1].lower() for path, _ in planted.loaded(trace)],
                      "the run's loader trace is missing: it shows no msi.dll, which every run loads")

    def assertTakenByAnotherProgram(self, folder, name, program_folder, cwd=None):
        """A program in program_folder (started in cwd) that loads the
        library planted in the folder by its bare name takes it from there,
        and the library leaves its mark."""
        taken = planted.taken_from(planted.load_by_name(self.prefix, program_folder, name, cwd), folder)
        self.assertEqual([f"{folder}\\{name}.dll"], taken,
                         f"a program that loads {name} by name did not take the one planted in {folder}")
        self.assertIn(f"{name}.dll", planted.marks(self.prefix.unix_path(folder)), "the planted library left no mark")

    def set_hostile_user_environment(self):
        """Writes HOSTILE into the user's environment, and shows that it
        reaches the user's programs: a program started in the prefix gets
        each value (the user's PATH after the machine's, and SystemRoot,
        which Wine sets itself, in the machine's PATH it expands)."""
        self.prefix.add_user_values("Environment", HOSTILE)
        listed = self.prefix.run(["cmd", "/c", "set"]).stdout.splitlines()
        seen = {name.upper(): value for name, value in (line.split("=", 1) for line in listed if "=" in line)}
        path = seen.get("PATH", "").split(";")
        reached = {name: (HOSTILE[name] in path if name == "PATH" else
                          HOSTILE[name] + "\\system32" in path if name == "SystemRoot" else
                          seen.get(name.upper()) == value)
                   for name, value in HOSTILE.items()}
        self.assertEqual([], [name for name, ok in reached.items() if not ok],
                         "values of the user's environment that no program of the user got")

    def assertBox(self, run, text, caption="Q7QuenfoldSetupBootEN"):
        self.assertEqual(0, run.exit_code)
        box = {k: v for k, v in run.box.items() if k != "rect"}
        if isinstance(text, re.Pattern):
            self.assertIsNotNone(text.fullmatch(box["text"]), box["text"])
            text = box["text"]
        self.assertEqual({"found": True, "caption": caption, "text": text, "icon": "exclamation",
                          "buttons": ["OK"], "owner": False}, box)

    def temp_files(self):
        """What the user's temporary folder holds."""
        folder = self.prefix.temp_dir
        return sorted(p.name for p in folder.iterdir()) if folder.exists() else []

    def package_folders(self):
        """The launchers' folders in the Windows temporary folder."""
        folder = self.prefix.unix_path(WINDOWS_TEMP)
        return sorted(p.name for p in folder.glob("Quenfold-*")) if folder.exists() else []

    def assertAdminOnly(self, descriptor):
        """Owner Administrators; a protected DACL granting SYSTEM and
        Administrators full control, inherited by files and folders, and
        nobody else anything."""
        protection = SE_DACL_PRESENT | SE_DACL_PROTECTED
        self.assertEqual(protection, descriptor.control & protection)
        self.assertEqual(ADMINISTRATORS, descriptor.owner)
        self.assertEqual([("ACCESS_ALLOWED", INHERITED_BY_FILES_AND_FOLDERS, FILE_ALL_ACCESS, sid)
                          for sid in (SYSTEM, ADMINISTRATORS)], descriptor.dacl)

    def assertLaunched(self, run, package, reinstall=False):
        """The launcher ended with 0 and no box, created one admin-only folder
        of its own in the Windows temporary folder, wrote the package whole
        into it and started the system's msiexec on it there, with that
        folder as its temporary folder, and nothing else. Returns the
        package's path."""
        self.assertEqual(0, run.exit_code)
        self.assertIsNone(run.box)
        server = run.server
        made = server.created_by_the_program()
        self.assertEqual(1, len(made), f"folders made: {made}")
        [folder] = made
        self.assertAdminOnly(folder.descriptor)
        parent, name = folder.path.rsplit("\\", 1)
        self.assertEqual(WINDOWS_TEMP.lower(), parent.lower())
        self.assertRegex(name, r"^Quenfold-[0-9a-f]{32}$")
        path = folder.path + "\\" + PACKAGE_NAME
        started = server.started_by_the_program()
        self.assertEqual(1, len(started), f"processes started: {started}")
        [process] = started
        self.assertIn(process.image.lower(), MSIEXEC_IMAGES)
        self.assertEqual(f'"{MSIEXEC}" /i "{path}"' + (REINSTALL_PROPERTIES if reinstall else ""),
                         process.command_line)
        self.assertEqual(folder.path, process.directory)
        self.assertEqual((False, STARTF_USESHOWWINDOW, SW_SHOW),
                         (process.inherits_handles, process.startup_flags & STARTF_USESHOWWINDOW, process.show))
        # Its temporary files, the package's custom actions among them, go
        # to the package's folder too.
        self.assertEqual((folder.path, folder.path), (process.variables.get("TEMP"), process.variables.get("TMP")))
        self.assertEqual(package.read_bytes(), self.prefix.unix_path(path).read_bytes(),
                         "the package file differs from the package")
        return path

    def assertSetsUp(self, package, reinstall=False):
        """A run of the launcher hands this package to the installer, which
        is then closed."""
        path = self.assertLaunched(self.launch(expect_box=False), package, reinstall)
        self.close_installer()
        return path
