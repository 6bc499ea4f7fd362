#!/usr/bin/python3
"""Shows the launcher's whole job under Wine: a machine with a 32-bit
Outlook registered, the launcher run on it, the package it wrote and the
product that Windows Installer then installed.

Given a release's build tree (build/release), it runs the maker's launcher
and compares the package written with the maker's own; since a maker's
package may wait for a user or refuse this machine, it then closes the
installer instead of waiting for the installation.

With --screenshots DIR it also saves PNG pictures of the launcher's
message boxes, each from a machine that makes the launcher show it."""
import argparse
import pathlib
import shutil
import subprocess
import sys

options = argparse.ArgumentParser(description=__doc__.splitlines()[0])
options.add_argument("build", nargs="?", default="build/windows", type=pathlib.Path)
options.add_argument("--screenshots", metavar="DIR", type=pathlib.Path)
arguments = options.parse_args()
source = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(source / "tools"))

from wine_harness.build_env import use_build  # noqa: E402

use_build(arguments.build, "demo-wine")

from wine_harness import prefix as prefixes  # noqa: E402
from wine_harness import settings  # noqa: E402
from wine_harness.launcher import install_launcher, run_launcher  # noqa: E402
from wine_harness.scenario import PRODUCT_X86, WINDOWS_TEMP, machine_prefix  # noqa: E402


# Each picture: its file name, the machine that makes the launcher show it,
# and whether the Windows temporary folder is missing.
PICTURES = [
    ("missing-outlook", "bare", False),
    ("trial-outlook", "outlook-trial", False),
    ("polish-edition", "outlook32-polish32", False),
    ("package-not-written", "outlook32", True),
]


def save_pictures(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, machine, no_windows_temp in PICTURES:
        prefix = prefixes.scenario("picture-" + name, machine_prefix(machine))
        if no_windows_temp:
            shutil.rmtree(prefix.unix_path(WINDOWS_TEMP))
        # Xvfb has no window manager: Wine draws the frame and caption itself.
        prefix.add_user_values("Software\\Wine\\X11 Driver", {"Decorated": "N", "Managed": "N"})
        bitmap, png = prefix.path / (name + ".bmp"), folder / (name + ".png")
        png.unlink(missing_ok=True)
        run = run_launcher(prefix, install_launcher(prefix), picture=bitmap)
        if bitmap.exists():
            # -strip keeps the file free of dates, so an unchanged box gives an unchanged file.
            subprocess.run(["convert", str(bitmap), "-strip", str(png)], check=True)
        prefix.remove()
        if not png.exists():
            raise SystemExit(f"no picture of the box was saved for {name}")
        print(f"Saved {png} ({png.stat().st_size} bytes): {run.box['text'].splitlines()[0]}")


def main():
    print("Making a Wine prefix (the first time takes a while)...")
    prefixes.create_base()
    if arguments.screenshots:
        save_pictures(arguments.screenshots.resolve())
    prefix = prefixes.scenario("demo", machine_prefix("outlook32"))
    print("Registered with Windows Installer: a 32-bit Outlook (component "
          "{0638C49D-BB8B-4CD1-B191-055E8F325736}).")
    print("Installed products before:", prefix.products() or "none")

    exe = install_launcher(prefix)
    print(f"Running {exe} ...")
    run = run_launcher(prefix, exe, expect_box=False)
    print("Launcher exit code:", run.exit_code)
    started = run.server.started_by_the_program()
    for process in started:
        print(f"Started: {process.command_line} (in {process.directory})")
    written = list(prefix.unix_path(WINDOWS_TEMP).glob("Quenfold-*/QuenfoldSetup.msi"))
    identical = len(written) == 1 and written[0].read_bytes() == settings.PACKAGE_X86.read_bytes()
    for package in written:
        print(f"Package written: {package} ({package.stat().st_size} bytes, "
              f"{'identical to' if identical else 'DIFFERENT from'} {settings.PACKAGE_X86})")
    launched = identical and len(started) == 1 and run.exit_code == 0
    if settings.MAKER_PACKAGES:
        # The maker's installer may wait for a user or refuse this machine.
        prefix.kill()
        print("The launcher's part is done; the maker's installer was closed." if launched
              else "The launcher did NOT hand the maker's package over.")
        prefix.remove()
        return 0 if launched else 1
    prefix.wait_idle(timeout=settings.INSTALLER_SECONDS)
    products = prefix.products()
    print("Installed products after:", products)
    installed = PRODUCT_X86 in products
    print("Brellix Quenfold (32-bit) is installed." if installed else "Brellix Quenfold was NOT installed.")
    prefix.remove()
    return 0 if installed and launched else 1


if __name__ == "__main__":
    sys.exit(main())
