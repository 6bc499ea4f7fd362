#!/usr/bin/python3
"""Prints the launcher's figures beside its two peers, measured in the same
run: the floor (the launcher's Windows calls and nothing else) and the
launcher an NSIS user would write, each carrying the same two packages.
Then memory and writes while deploying, on the host build."""
import pathlib
import statistics
import subprocess
import sys

import pefile

SOURCE = pathlib.Path(__file__).resolve().parents[1]
WINDOWS = SOURCE / "build" / "windows"
HOST = SOURCE / "build" / "host"
ROUNDS = 11
NSIS_PLUGIN = pathlib.Path("/usr/share/nsis/Plugins/x86-ansi/System.dll")

sys.path.insert(0, str(SOURCE / "tools"))

from wine_harness.build_env import use_build  # noqa: E402

use_build(WINDOWS, "bench-wine")

from wine_harness import planted  # noqa: E402
from wine_harness import prefix as prefixes  # noqa: E402
from wine_harness import settings  # noqa: E402
from wine_harness.launcher import DOWNLOADS, install_launcher, start_launcher  # noqa: E402
from wine_harness.scenario import PRODUCT_X86, WINDOWS_TEMP, machine_prefix  # noqa: E402

PROGRAMS = {
    "launcher": WINDOWS / "Q7QuenfoldSetupBootEN.exe",
    "NSIS peer": WINDOWS / "bench" / "nsis_launcher.exe",
    "floor": WINDOWS / "bench" / "floor.exe",
}


def outside_resources(exe):
    pe = pefile.PE(str(exe), fast_load=True)
    return pe.OPTIONAL_HEADER.SizeOfHeaders + sum(
        s.SizeOfRawData for s in pe.sections if s.Name.rstrip(b"\0") != b".rsrc")


def nsis_stub(exe):
    """The NSIS executable before its appended data."""
    return pefile.PE(str(exe), fast_load=True).get_overlay_data_start_offset()


def fresh_prefix(name, server_log=False):
    """A copy of the machine with a 32-bit Outlook, its server and desktop
    started by an empty GUI program; a timed one traces nothing."""
    prefix = prefixes.scenario(name, machine_prefix("outlook32"), server_log)
    empty = install_launcher(prefix, name="empty.exe", folder="C:\\bench", source=WINDOWS / "bench" / "bench_empty_gui.exe")
    prefix.start([empty], output=subprocess.DEVNULL).wait(timeout=settings.COMMAND_SECONDS)
    return prefix


def assert_fresh_installation(prefix, name):
    prefix.wait_idle(timeout=settings.INSTALLER_SECONDS)
    # The peers write to the user's temporary folder, the launcher to a folder of its own.
    written = [prefix.temp_dir / "QuenfoldSetup.msi"] + list(
        prefix.unix_path(WINDOWS_TEMP).glob("Quenfold-*/QuenfoldSetup.msi"))
    if not any(path.exists() and path.read_bytes() == settings.PACKAGE_X86.read_bytes() for path in written):
        raise SystemExit(f"{name} did not write the 32-bit package")
    if PRODUCT_X86 not in prefix.products():
        raise SystemExit(f"{name} did not install the product")


def timed(name, round_number):
    """Seconds from start to exit of one program in a fresh prefix, timed
    inside Windows; its installer not waited for."""
    prefix = fresh_prefix(f"time-{round_number}-{name.replace(' ', '-')}")
    exe = install_launcher(prefix, name=PROGRAMS[name].name, source=PROGRAMS[name])
    milliseconds, exit_code = prefix.probe("time", exe).split()
    if exit_code != "0":
        raise SystemExit(f"{name} exited with {exit_code}")
    seconds = float(milliseconds) / 1000
    assert_fresh_installation(prefix, name)
    prefix.remove()
    return seconds


def wine_times():
    """Interleaved runs, so that a drift of the machine's speed touches all three."""
    times = {name: [] for name in PROGRAMS}
    for round_number in range(ROUNDS):
        for name in PROGRAMS:
            times[name].append(timed(name, round_number))
    return times


def planted_figures(name):
    """Names planted, libraries taken from the download folder on the
    fresh-installation path, and whether the program still ended: one that
    took a planted library may crash instead (Wine then shows its crash
    dialog and waits)."""
    clean = fresh_prefix(f"clean-{name.replace(' ', '-')}", server_log=True)
    names = planted.libraries_of_a_run(clean, install_launcher(clean, name=PROGRAMS[name].name,
                                                               source=PROGRAMS[name]), expect_box=False)
    assert_fresh_installation(clean, name)
    clean.remove()
    prefix = fresh_prefix(f"planted-{name.replace(' ', '-')}", server_log=True)
    names = planted.plant_in_downloads(prefix, names)
    offset = prefix.log_size()
    program = start_launcher(prefix, install_launcher(prefix, name=PROGRAMS[name].name, source=PROGRAMS[name]),
                             env={"WINEDEBUG": "+loaddll"})
    try:
        program.wait(timeout=settings.BOX_SECONDS)
        ended = "ended"
        prefix.wait_idle()
    except subprocess.TimeoutExpired:
        shown = [window["title"] for window in prefix.windows_shown()]
        ended = "crashed" if "Program Error" in shown else "did not end"
        prefix.kill()
    trace = prefix.log_since(offset)
    taken = [path.rsplit("\\", 1)[-1] for path in planted.taken_from(trace, DOWNLOADS)]
    marks = planted.marks(prefix.unix_path(DOWNLOADS))
    prefix.remove()
    return len(names), taken, marks, ended


def spread(values, scale, form):
    """The median, and in brackets the middle half of the values: the run-to-run noise."""
    low, middle, high = (form.format(value * scale) for value in statistics.quantiles(values, n=4))
    return f"{middle} ({low} to {high})"


def row(figure, values, ratios):
    print(f"| {figure} | " + " | ".join(values) + " | " + " | ".join(ratios) + " |")


def main():
    prefixes.create_base()
    launcher, nsis, floor = PROGRAMS.values()
    print("| figure | launcher | NSIS peer | floor | launcher / floor | NSIS peer / launcher |")
    print("|---|---|---|---|---|---|")
    times = wine_times()
    per_pair = [[a / b for a, b in zip(times[x], times[y])] for x, y in (("launcher", "floor"), ("NSIS peer", "launcher"))]
    row(f"start to exit under Wine, fresh installation: median of {ROUNDS} interleaved runs (middle half); "
        "ratios: median of the per-round ratios",
        [spread(times[name], 1000, "{:.0f}") + " ms" for name in PROGRAMS],
        [spread(ratios, 1, "{:.2f}") for ratios in per_pair])

    code = {"launcher": outside_resources(launcher), "floor": outside_resources(floor)}
    stub, plugin = nsis_stub(nsis), NSIS_PLUGIN.stat().st_size
    code["NSIS peer"] = stub + plugin
    row("bytes of code (outside the resources; NSIS: stub before its data + the System plug-in it carries)",
        [f"{code['launcher']}", f"{stub} + {plugin} = {code['NSIS peer']}", f"{code['floor']}"],
        [f"{code['launcher'] / code['floor']:.2f}", f"{code['NSIS peer'] / code['launcher']:.2f}"])
    sizes = {name: exe.stat().st_size for name, exe in PROGRAMS.items()}
    row("bytes of the executable with the two packages", [f"{sizes[name]}" for name in PROGRAMS],
        [f"{sizes['launcher'] / sizes['floor']:.2f}", f"{sizes['NSIS peer'] / sizes['launcher']:.2f}"])
    cells = []
    for name in PROGRAMS:
        count, taken, marks, ended = planted_figures(name)
        cells.append(f"{len(taken)} of {count}" + (f" ({', '.join(taken)}; code ran: {', '.join(marks) or 'none'})"
                                                    if taken else "") + f"; {ended}")
    row("libraries taken from the download folder, fresh installation (planted: every name a clean run loads "
        "and the commonly planted ones)", cells, ["", ""])
    print()
    print("Deploying on the host build (baseline: the package size):")
    sys.stdout.flush()
    subprocess.run([str(HOST / "bench" / "bench_deploy")], check=True)


if __name__ == "__main__":
    main()
