"""Libraries planted beside a program, as in a download folder: which of
them the program's processes take, read from Wine's loaddll channel
(WINEDEBUG=+loaddll), and which left the mark of their initialisation."""
import re
import shutil
import subprocess

from . import settings
from .launcher import DOWNLOADS, run_launcher

# Libraries that are commonly planted beside installers.
COMMONLY_PLANTED = ("version", "uxtheme", "dwmapi", "cryptbase", "cryptsp", "propsys", "profapi", "userenv", "winmm",
                    "shcore", "shlwapi", "mspatcha", "sxs", "secur32", "setupapi", "msimg32", "wtsapi32", "dbghelp",
                    "rsaenh", "msi", "oleacc", "textshaping", "comctl32", "riched20", "apphelp", "ntmarta")
MARK = ".mark"
# A planted library that Wine takes from a program's own folder when the
# program loads it by name; and one Wine lacks, which such a program takes
# from the first folder of its search that has it (the current directory,
# then PATH).
TAKEN_BESIDE_THE_PROGRAM = "shcore"
TAKEN_FROM_THE_SEARCH = "cryptbase"
_LOADED = re.compile(r'trace:loaddll:\w+ Loaded L"((?:[^"\\]|\\.)*)" at \w+: (\w+)')


def loaded(trace):
    """(Windows path, "native" or "builtin") for each module loaded, in order."""
    return [(match.group(1).replace("\\\\", "\\"), match.group(2)) for match in _LOADED.finditer(trace)]


def library_names(trace):
    """The base names of the libraries loaded (executables left out)."""
    names = {path.rsplit("\\", 1)[-1].lower() for path, _ in loaded(trace)}
    return {name[:-4] for name in names if name.endswith(".dll")}


def taken_from(trace, folder):
    """The libraries really loaded from the folder: Wine says "native" for
    a file it took and "builtin" where it kept its own."""
    prefix = folder.rstrip("\\").lower() + "\\"
    return sorted({path for path, kind in loaded(trace)
                   if kind == "native" and path.lower().startswith(prefix) and path.lower().endswith(".dll")})


def plant(unix_folder, names):
    """Copies the marking library under each name into the folder."""
    for name in names:
        shutil.copyfile(settings.PLANTED_LIBRARY, unix_folder / f"{name}.dll")


def libraries_of_a_run(prefix, exe, expect_box):
    """The libraries that a run of the program in the prefix loads (what it
    started is left running)."""
    run = run_launcher(prefix, exe, expect_box=expect_box, env={"WINEDEBUG": "+loaddll"})
    return library_names(run.trace)


def plant_in_downloads(prefix, names):
    """Plants the marking library in the prefix's download folder under the
    given names and the commonly planted ones; returns all the names."""
    names = set(names) | set(COMMONLY_PLANTED)
    folder = prefix.unix_path(DOWNLOADS)
    folder.mkdir(parents=True, exist_ok=True)
    plant(folder, names)
    return names


def load_by_name(prefix, program_folder, name, cwd=None):
    """Runs a program from program_folder, in the folder cwd if given, that
    loads the library by its bare name; returns the run's loader trace."""
    program = program_folder + "\\load-by-name.exe"
    prefix.unix_path(program_folder).mkdir(parents=True, exist_ok=True)
    shutil.copyfile(settings.LOAD_BY_NAME, prefix.unix_path(program))
    offset = prefix.log_size()
    prefix.start([program, name], env={"WINEDEBUG": "+loaddll"}, output=subprocess.DEVNULL,
                 cwd=cwd).wait(timeout=settings.COMMAND_SECONDS)
    return prefix.log_since(offset)


def marks(unix_folder):
    """The planted libraries whose initialisation ran."""
    return sorted(path.name[:-len(MARK)] for path in unix_folder.glob("*" + MARK))
