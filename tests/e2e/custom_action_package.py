"""Makes the 32-bit development package with a DLL custom action in its
user-interface sequence, shipped in its Binary table as wizards ship their
code: Windows Installer extracts it to its temporary folder and runs it in
the installer's own environment, before the installation runs.

custom_action_package.py DLL PRODUCT_CODE PRODUCT_VERSION PLATFORM OUTPUT"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

SOURCES = pathlib.Path(__file__).resolve().parents[2] / "res" / "packages"
PACKAGE_CODE = "{5B1E9C3A-7D24-4F86-A0C9-3E8B2D6F1A47}"
CUSTOM_ACTION = ('    <Binary Id="RecordEnvironmentDll" SourceFile="record_environment.dll"/>\n'
                 '    <CustomAction Id="RecordEnvironment" BinaryKey="RecordEnvironmentDll" '
                 'DllEntry="RecordEnvironment" Execute="immediate" Return="check"/>\n'
                 "    <InstallUISequence>\n"
                 '      <Custom Action="RecordEnvironment" After="CostFinalize"/>\n'
                 "    </InstallUISequence>\n")
# wixl marks the action deferred and puts it after ExecuteAction: an
# immediate DLL from the Binary table (type 1), right after costing.
FIXES = ["UPDATE CustomAction SET Type = 1 WHERE Action = 'RecordEnvironment'",
         "UPDATE InstallUISequence SET Sequence = 1001 WHERE Action = 'RecordEnvironment'"]


def main(dll, product_code, product_version, platform, output):
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        wxs = (SOURCES / "quenfold-x86.wxs").read_text()
        marker = '    <Directory Id="TARGETDIR"'
        assert marker in wxs
        (folder / "package.wxs").write_text(wxs.replace(marker, CUSTOM_ACTION + marker))
        shutil.copyfile(SOURCES / "payload.txt", folder / "payload.txt")
        shutil.copyfile(dll, folder / "record_environment.dll")
        package = folder / "package.msi"
        subprocess.run(["wixl", "-a", "x86", "-D", f"ProductCode={product_code}", "-D",
                        f"ProductVersion={product_version}", "-o", str(package), "package.wxs"], cwd=folder, check=True)
        subprocess.run(["msibuild", str(package)] + [arg for fix in FIXES for arg in ("-q", fix)], check=True)
        subprocess.run(["msibuild", str(package), "-s", "Brellix Quenfold Setup", "Brellix", f"{platform};1033",
                        PACKAGE_CODE], check=True)
        shutil.copyfile(package, output)


if __name__ == "__main__":
    main(*sys.argv[1:])
