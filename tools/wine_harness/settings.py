"""Where the built programs and the test packages are, from CTest's environment."""
import json
import os
import pathlib


def _value(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set: run through ctest --preset windows or the demo")
    return value


def _path(name):
    return pathlib.Path(_value(name))


LAUNCHER = _path("QUENFOLD_LAUNCHER")
WINPROBE = _path("QUENFOLD_WINPROBE")
FIXTURES = _path("QUENFOLD_FIXTURES")
PACKAGE_X64 = _path("QUENFOLD_EMBEDDED_X64")
PACKAGE_X86 = _path("QUENFOLD_EMBEDDED_X86")
# Packages with the launcher's product codes that install silently: a
# product registered by one of them counts as installed for the launcher.
STAND_IN_X64 = _path("QUENFOLD_STAND_IN_X64")
STAND_IN_X86 = _path("QUENFOLD_STAND_IN_X86")
# The maker's packages may show a wizard, carry launch conditions the test
# machine does not meet, or never end without a user: scenarios then check
# what the launcher did and close the installer instead of finishing it.
MAKER_PACKAGES = _value("QUENFOLD_MAKER_PACKAGES") == "1"
CACHE = _path("QUENFOLD_WINE_CACHE")
SOURCE = _path("QUENFOLD_SOURCE_DIR")
PLANTED_LIBRARY = _path("QUENFOLD_PLANTED_LIBRARY")
PLANTED_PROGRAM = _path("QUENFOLD_PLANTED_PROGRAM")
LOAD_BY_NAME = _path("QUENFOLD_LOAD_BY_NAME")
# The launcher's version and the editions' constants (app/editions.json),
# as the build generated them: a maker's changed codes reach the scenarios.
IDENTITY = json.loads(_path("QUENFOLD_IDENTITY").read_text())

# Every Wine command gets a time limit: a hang fails the test, never the run.
COMMAND_SECONDS = 120
BOX_SECONDS = 30
# An installer of our development packages ends within seconds; one still
# running after this shows something the scenario did not expect.
INSTALLER_SECONDS = 45
