"""Runs the launcher in a prefix and reads what it showed."""
import dataclasses
import json
import shutil
import subprocess

from . import settings
from .prefix import WineError, windows_path
from .server_trace import ServerTrace


@dataclasses.dataclass
class LauncherRun:
    exit_code: int
    box: dict  # None when no message box was expected
    trace: str  # what the prefix's programs and server printed during the run
    unix_pid: int  # the launcher's process

    @property
    def server(self):
        """The run's server trace (+server)."""
        return ServerTrace(self.trace, self.unix_pid)


# Where a user's browser puts the launcher, beside whatever else was downloaded.
DOWNLOADS = "C:\\Downloads"


def install_launcher(prefix, name="Q7QuenfoldSetupBootEN.exe", folder=DOWNLOADS, source=None):
    """Copies the launcher into the prefix, as a user would download it."""
    target = prefix.unix_path(folder + "\\" + name)
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(source or settings.LAUNCHER, target)
    return folder + "\\" + name


def start_launcher(prefix, exe, args=(), env=None, cwd=None):
    """Starts the launcher in the folder cwd, or in its own folder as the
    shell starts a downloaded program, and returns at once."""
    return prefix.start([exe] + list(args), env=env, output=subprocess.DEVNULL, cwd=cwd or exe.rsplit("\\", 1)[0])


def run_launcher(prefix, exe, args=(), expect_box=True, picture=None, env=None, cwd=None):
    """Starts the launcher (see start_launcher); reads its message box if one is
    expected (and saves a BMP picture of it to the Unix path picture, if
    given) and presses OK; returns its exit code. A missing box or a
    launcher that does not end fails with what was seen. What it started
    is left running."""
    offset = prefix.log_size()
    launcher = start_launcher(prefix, exe, args, env, cwd)
    box = None
    try:
        if expect_box:
            probe_args = [settings.WINPROBE, "box", str(settings.BOX_SECONDS)]
            probe_args += ["--save", windows_path(picture)] if picture else []
            seen = prefix.run(probe_args, check=False, timeout=settings.BOX_SECONDS + 30)
            lines = seen.stdout.strip().splitlines()
            box = json.loads(lines[-1]) if lines else {"found": False}
            if not box.get("found"):
                launcher.kill()
                launcher.wait(timeout=30)
                raise WineError(f"no message box appeared within {settings.BOX_SECONDS} s; the prefix's "
                                f"output: {prefix.log_since(offset)[-1500:]!r}")
        launcher.wait(timeout=settings.COMMAND_SECONDS)
    except Exception:
        launcher.kill()
        prefix.kill()
        raise
    return LauncherRun(exit_code=launcher.returncode, box=box, trace=prefix.log_since(offset), unix_pid=launcher.pid)
