"""Wine prefixes: one made per test run, cheap hard-linked copies per scenario."""
import contextlib
import fcntl
import json
import os
import pathlib
import re
import shutil
import subprocess

from . import settings
from .display import ensure_display

_BASE = settings.CACHE / "base"
_VARIANTS = settings.CACHE / "variants"
_SCENARIOS = settings.CACHE / "scenarios"


class WineError(AssertionError):
    pass


def windows_path(unix_path):
    """The Z: drive path that Wine gives a Unix path."""
    return "Z:" + str(unix_path).replace("/", "\\")


@contextlib.contextmanager
def _cache_lock():
    settings.CACHE.mkdir(parents=True, exist_ok=True)
    with open(settings.CACHE / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


class WinePrefix:
    def __init__(self, path, server_log=False):
        self.path = pathlib.Path(path)
        # With a server log, every program of the prefix writes its debug
        # output there and traces its server requests (+server): whichever
        # program starts the server, which prints that trace, the trace
        # lands in the log.
        self.server_log = self.path / "server.log" if server_log else None

    # Running programs -------------------------------------------------

    def env(self, extra=None):
        env = dict(os.environ)
        env.update(WINEPREFIX=str(self.path), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.update(extra or {})
        if self.server_log:
            env["WINEDEBUG"] += ",+server"
        return env

    def _log(self):
        """Where the programs' debug output goes: the server log, appended to."""
        return open(self.server_log, "ab") if self.server_log else None

    def log_size(self):
        return self.server_log.stat().st_size if self.server_log and self.server_log.exists() else 0

    def log_since(self, offset):
        """What the prefix's programs and server printed since the offset."""
        if not self.server_log or not self.server_log.exists():
            return ""
        with open(self.server_log, "rb") as log:
            log.seek(offset)
            return log.read().decode(errors="replace")

    def run(self, args, timeout=settings.COMMAND_SECONDS, check=True, env=None):
        ensure_display()
        offset, log = self.log_size(), self._log()
        try:
            done = subprocess.run(["wine"] + [str(a) for a in args], env=self.env(env), stdout=subprocess.PIPE,
                                  stderr=log or subprocess.PIPE, text=True, errors="replace", timeout=timeout)
        except subprocess.TimeoutExpired as expired:
            self.kill()
            raise WineError(f"wine {args} did not finish within {timeout} s; output: {expired.stdout!r}")
        finally:
            if log:
                log.close()
        if check and done.returncode != 0:
            said = done.stderr if done.stderr is not None else self.log_since(offset)
            raise WineError(f"wine {args} exited {done.returncode}: {done.stdout!r} {said[-2000:]!r}")
        return done

    def start(self, args, env=None, output=subprocess.PIPE, cwd=None):
        """Starts a program, in the given C: folder if any; its standard
        output goes to a pipe or the given file, its debug output to the
        server log if the prefix has one."""
        ensure_display()
        log = self._log()
        try:
            return subprocess.Popen(["wine"] + [str(a) for a in args], env=self.env(env), stdout=output,
                                    stderr=log or (subprocess.PIPE if output is subprocess.PIPE else subprocess.STDOUT),
                                    text=True, errors="replace",
                                    cwd=self.unix_path(cwd) if cwd else None)
        finally:
            if log:
                log.close()

    def wait_idle(self, timeout=settings.COMMAND_SECONDS):
        """Waits until every program of the prefix, installers included, has
        ended; one still running after the timeout is waiting for something:
        fails, saying what the prefix's windows show."""
        try:
            subprocess.run(["wineserver", "-w"], env=self.env(), timeout=timeout, check=False)
        except subprocess.TimeoutExpired:
            shown = self.windows_shown()
            self.kill()
            raise WineError(f"programs in {self.path} still ran after {timeout} s, showing: "
                            + ("; ".join(f"{w['title']!r} ({w['class']}): {' | '.join(t for t in w['texts'] if t)}"
                                         for w in shown) or "no window"))

    def windows_shown(self):
        """Every visible top-level window of the prefix's programs: class, title and texts."""
        seen = self.run([settings.WINPROBE, "windows"], check=False, timeout=60)
        return [json.loads(line) for line in seen.stdout.splitlines() if line.startswith("{")]

    def kill(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), timeout=30, check=False)

    # Windows Installer --------------------------------------------------

    def install(self, package, *properties):
        self.run(["msiexec", "/i", windows_path(package), "/qn"] + list(properties))

    def uninstall(self, package):
        self.run(["msiexec", "/x", windows_path(package), "/qn"])

    def probe(self, *args):
        return self.run([settings.WINPROBE] + list(args)).stdout

    def products(self):
        return self.probe("products").split()

    # Files and settings ---------------------------------------------------

    def unix_path(self, path):
        """The Unix path of a C: path; as Windows does, names that exist are
        matched whatever their case."""
        assert path[:3].upper() == "C:\\", path
        unix = self.path / "drive_c"
        for name in filter(None, path[3:].split("\\")):
            if not (unix / name).exists() and unix.is_dir():
                name = next((entry.name for entry in unix.iterdir() if entry.name.lower() == name.lower()), name)
            unix = unix / name
        return unix

    @property
    def temp_dir(self):
        return self.unix_path(self._environment_value("TEMP"))

    def _user_reg(self):
        return (self.path / "user.reg").read_text(encoding="utf-8", errors="surrogateescape")

    def _environment_value(self, name):
        match = re.search(r'^\[Environment\].*?^"%s"="([^"]*)"' % name, self._user_reg(), re.M | re.S)
        # Wine writes a character outside ASCII as \x and its hexadecimal code.
        return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)",
                      lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" and len(m.group(1)) > 1
                      else m.group(1), match.group(1))

    def machine_environment(self):
        """The machine's variables as the registry holds them (HKLM's
        Session Manager), unexpanded."""
        text = (self.path / "system.reg").read_text(encoding="utf-8", errors="surrogateescape")
        section = re.search(r"^\[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment\].*?\n\n",
                            text, re.M | re.S).group(0)
        return {name: re.sub(r"\\(.)", r"\1", value)
                for name, value in re.findall(r'^"([^"]+)"=(?:str\(2\):)?"((?:[^"\\]|\\.)*)"$', section, re.M)}

    def set_temp(self, path):
        """Points TEMP and TMP at a C: path (or any Windows path); the prefix must be idle."""
        self.wait_idle()
        text = self._user_reg()
        escaped = path.replace("\\", "\\\\")
        for name in ("TEMP", "TMP"):
            text = re.sub(r'^"%s"=.*$' % name, lambda _: f'"{name}"="{escaped}"', text, flags=re.M)
        (self.path / "user.reg").write_text(text, encoding="utf-8", errors="surrogateescape")

    def add_user_values(self, key, values):
        """Sets string values under an HKEY_CURRENT_USER key; the prefix must be idle."""
        self.wait_idle()
        text = self._user_reg() + "\n[%s] 1700000000\n" % key.replace("\\", "\\\\")
        text += "".join('"%s"="%s"\n' % (_reg_text(name), _reg_text(value)) for name, value in values.items())
        (self.path / "user.reg").write_text(text, encoding="utf-8", errors="surrogateescape")

    def clone(self, target, server_log=False):
        """A copy sharing the DLLs by hard links, with registry files of its own."""
        if target.exists():
            shutil.rmtree(target)
        target.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cp", "-al", str(self.path), str(target)], check=True)
        for reg in target.glob("*.reg"):
            real = reg.with_suffix(".copy")
            shutil.copyfile(reg, real)
            os.replace(real, reg)
        (target / "server.log").unlink(missing_ok=True)
        return WinePrefix(target, server_log)

    def remove(self):
        self.kill()
        shutil.rmtree(self.path, ignore_errors=True)


def _reg_text(text):
    """A string as a registry file writes it: backslash and quote escaped,
    a character outside ASCII as \\x and four hexadecimal digits."""
    return "".join("\\" + ch if ch in '\\"' else ch if ord(ch) < 0x80 else "\\x%04x" % ord(ch) for ch in text)


def create_base():
    """Makes the run's base prefix afresh and forgets earlier variants."""
    with _cache_lock():
        for old in (_BASE, _VARIANTS, _SCENARIOS):
            shutil.rmtree(old, ignore_errors=True)
        base = WinePrefix(_BASE)
        try:
            base.run(["wineboot", "-i"], timeout=300)
        except WineError:
            # A fresh prefix's very first boot has been seen to fail at once
            # ("could not load kernel32.dll") and not on a second try: that
            # is Wine's start-up, not anything under test.
            base.kill()
            shutil.rmtree(_BASE, ignore_errors=True)
            base.run(["wineboot", "-i"], timeout=300)
        base.wait_idle(timeout=120)
        (_BASE / ".ready").touch()


def variant(name, packages=()):
    """A prefix with the given packages installed, made once per run."""
    with _cache_lock():
        path = _VARIANTS / name
        if not (path / ".ready").exists():
            if not (_BASE / ".ready").exists():
                raise WineError("the base prefix is missing: the e2e.prefix test makes it first")
            prefix = WinePrefix(_BASE).clone(path)
            for package in packages:
                prefix.install(package)
            prefix.wait_idle()
            (path / ".ready").touch()
        return WinePrefix(path)


def scenario(name, base_variant, server_log=True):
    """A fresh prefix for one scenario, copied from a variant; its programs'
    debug output and its server's trace kept in its server log, unless the
    scenario times them."""
    return base_variant.clone(_SCENARIOS / name, server_log)
