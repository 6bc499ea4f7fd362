"""Packages built as a maker's real ones are, for the launcher's two slots:
the development package's identity and payload, plus a welcome dialog that
waits for the user to press Install and a launch condition (an Office tools
runtime) that no test machine meets. They pass the package check."""
import json
import subprocess

from configure import SOURCE

LAUNCH_CONDITION = ('<Condition Message="Brellix Quenfold requires the Microsoft Office tools runtime.">'
                    "Installed OR OFFICETOOLSRUNTIME</Condition>")

# A welcome dialog of the kind every wizard opens with, shown before the
# installation runs: the sequence waits until the user presses Install.
DIALOG_TABLES = {
    "Dialog": (("Dialog", "HCentering", "VCentering", "Width", "Height", "Attributes", "Title", "Control_First",
                "Control_Default", "Control_Cancel"),
               ("s72", "i2", "i2", "i2", "i2", "I4", "L128", "s50", "S50", "S50"), ("Dialog",),
               [("WelcomeDlg", "50", "50", "370", "270", "3", "[ProductName] Setup", "Install", "Install",
                 "Cancel")]),
    "Control": (("Dialog_", "Control", "Type", "X", "Y", "Width", "Height", "Attributes", "Property", "Text",
                 "Control_Next", "Help"),
                ("s72", "s50", "s20", "i2", "i2", "i2", "i2", "I4", "S72", "L0", "S50", "L50"),
                ("Dialog_", "Control"),
                [("WelcomeDlg", "Title", "Text", "20", "20", "330", "40", "3", "",
                  "Welcome to the [ProductName] Setup Wizard", "", ""),
                 ("WelcomeDlg", "Install", "PushButton", "200", "240", "56", "17", "3", "", "Install", "Cancel", ""),
                 ("WelcomeDlg", "Cancel", "PushButton", "270", "240", "56", "17", "3", "", "Cancel", "Install", "")]),
    "ControlEvent": (("Dialog_", "Control_", "Event", "Argument", "Condition", "Ordering"),
                     ("s72", "s50", "s50", "s255", "S255", "I2"),
                     ("Dialog_", "Control_", "Event", "Argument", "Condition"),
                     [("WelcomeDlg", "Install", "EndDialog", "Return", "1", "1"),
                      ("WelcomeDlg", "Cancel", "EndDialog", "Exit", "1", "1")]),
}
WELCOME_STEP = ("WelcomeDlg", "", "1250")  # after costing, before the installation runs
PACKAGE_CODES = {"x64": "{8C0D7A1E-4B2F-4E36-9A51-0D6F2C3B7E94}", "x86": "{3F9B2E47-1C6A-4D85-B0E2-7A4C9D1F6B38}"}


def _idt(lines):
    """Lines of a table in Windows Installer's text archive form."""
    return "\r\n".join(lines) + "\r\n"


def make(folder, slot, version, source=SOURCE):
    """The wizard package for the slot ("x64" or "x86") of the source tree's
    editions, of the given ProductVersion, in folder; its path."""
    edition = json.loads((source / "app" / "editions.json").read_text())[slot]
    sources = source / "res" / "packages"
    wxs = (sources / f"quenfold-{slot}.wxs").read_text()
    marker = '    <Media Id="1"'
    assert marker in wxs
    (folder / f"wizard-{slot}.wxs").write_text(wxs.replace(marker, f"    {LAUNCH_CONDITION}\n{marker}"))
    (folder / "payload.txt").write_bytes((sources / "payload.txt").read_bytes())
    package = folder / f"wizard-{slot}.msi"
    subprocess.run(["wixl", "-a", slot, "-D", f"ProductCode={edition['productCode']}", "-D",
                    f"ProductVersion={version}", "-o", str(package), f"wizard-{slot}.wxs"], cwd=folder, check=True,
                   capture_output=True)
    tables = {name: [columns, types, (name,) + keys] + rows for name, (columns, types, keys, rows) in
              DIALOG_TABLES.items()}
    # A table is imported whole: the sequence wixl wrote, and the dialog's step.
    sequence = subprocess.run(["msiinfo", "export", str(package), "InstallUISequence"], check=True,
                              capture_output=True, text=True).stdout
    tables["InstallUISequence"] = [line.split("\t") for line in sequence.splitlines()] + [WELCOME_STEP]
    for name, lines in tables.items():
        (folder / f"{name}.idt").write_text(_idt("\t".join(fields) for fields in lines), newline="")
        subprocess.run(["msibuild", str(package), "-i", str(folder / f"{name}.idt")], check=True)
    subprocess.run(["msibuild", str(package), "-s", "Brellix Quenfold Setup", "Brellix",
                    f"{edition['platform']};1033", PACKAGE_CODES[slot]], check=True)
    return package
