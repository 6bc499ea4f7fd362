"""Configures or builds the launcher in a scratch tree, as a maker would."""
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ["QUENFOLD_SOURCE_DIR"])
# The tested build's version and editions' constants, as it generated them:
# in a release, the maker's.
IDENTITY = json.loads(pathlib.Path(os.environ["QUENFOLD_IDENTITY"]).read_text())
# The first three numbers, which the packages' ProductVersion begins with.
PACKAGE_VERSION = IDENTITY["version"].rsplit(".", 1)[0]


def cmake_configure(build_dir, source=SOURCE, env=None, **cache):
    """The launcher alone (the product preset), in build_dir, of the tested
    build's version unless the cache says otherwise; env adds to the
    environment (a token's module settings)."""
    cache.setdefault("QUENFOLD_VERSION", IDENTITY["version"])
    args = ["cmake", "--preset", "product", "-S", str(source), "-B", str(build_dir)]
    args += [f"-D{name}={value}" for name, value in cache.items()]
    return subprocess.run(args, capture_output=True, text=True, timeout=300, env={**os.environ, **(env or {})})


def cmake_build(build_dir, target="Q7QuenfoldSetupBootEN", env=None):
    return subprocess.run(["cmake", "--build", str(build_dir), "--target", target, "-j2"], capture_output=True,
                          text=True, timeout=600, env={**os.environ, **(env or {})})


def source_files():
    """The source tree's files, nothing built: as git tracks them, or, in a
    tree that is no git checkout of its own (an unpacked release of the
    sources, even one inside another checkout), all but the build trees."""
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=SOURCE, capture_output=True, text=True)
    if top.returncode == 0 and pathlib.Path(top.stdout.strip()).resolve() == SOURCE.resolve():
        listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=SOURCE, capture_output=True,
                                text=True, check=True)
        return listed.stdout.split()
    return [str(path.relative_to(SOURCE)) for path in SOURCE.rglob("*")
            if path.relative_to(SOURCE).parts[0] != "build" and "__pycache__" not in path.parts]


def tracked_copy(target):
    """The source tree's files, copied into target."""
    for name in source_files():
        if (SOURCE / name).is_file():
            (target / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(SOURCE / name, target / name)


class ScratchTree:
    """A temporary folder, removed afterwards."""

    def __enter__(self):
        self.path = pathlib.Path(tempfile.mkdtemp(prefix="quenfold-build-"))
        return self.path

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)


class ConfigureTest(unittest.TestCase):
    def assertRejected(self, done, *fragments):
        """The configuration stopped, with every fragment in its message."""
        self.assertNotEqual(0, done.returncode, done.stdout)
        message = " ".join(done.stderr.split())
        for fragment in fragments:
            self.assertIn(fragment, message)
