"""Checks what a package holds, beyond its tables: every cabinet embedded in
it whole (gcab extracts it into a temporary folder, verifying its
checksums) with each file of the File table in it at its size, and the
maker's signature, when the package has one, verified with its time stamp.
A damaged cabinet would otherwise pass until the user's installation stops
at copying files, after the wizard (Windows Installer's error 1335).

package_contents.py PACKAGE MSIINFO GCAB OSSLSIGNCODE CA TSA_CA

CA is QUENFOLD_SIGN_CA and TSA_CA QUENFOLD_SIGN_TSA_CA (empty: the
system's trusted CAs); OSSLSIGNCODE may be empty for a package without a
signature. Prints each problem on a line of its own, with its fix; nothing
for a whole package."""
import pathlib
import re
import subprocess
import sys
import tempfile

from signature import verify

SIGNATURE_STREAM = "\x05DigitalSignature"
# Names a few missing or wrong files, and counts the rest.
NAMED_FILES = 5


def table(msiinfo, package, name):
    """The rows of a table as dicts; none when the package has no such table."""
    done = subprocess.run([msiinfo, "export", str(package), name], capture_output=True, text=True)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) < 3:
        return []
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def signed(msiinfo, package):
    streams = subprocess.run([msiinfo, "streams", str(package)], capture_output=True, text=True).stdout
    return SIGNATURE_STREAM in streams.splitlines()


def cabinet_files(media, files):
    """{cabinet stream: [file rows]}: a file belongs to the first medium whose LastSequence reaches its Sequence."""
    embedded = sorted((int(row["LastSequence"] or 0), row["Cabinet"][1:]) for row in media
                      if row.get("Cabinet", "").startswith("#"))
    held = {cabinet: [] for _, cabinet in embedded}
    for row in files:
        for last, cabinet in embedded:
            if int(row["Sequence"]) <= last:
                held[cabinet].append(row)
                break
    return held


def check_cabinet(package, msiinfo, gcab, cabinet, rows, scratch):
    """The cabinet's problems: damaged, or a file of the File table not in it at its size."""
    fix = "rebuild the package, or copy it again"
    path = scratch / pathlib.Path(cabinet).name
    with path.open("wb") as out:
        extracted = subprocess.run([msiinfo, "extract", str(package), cabinet], stdout=out, stderr=subprocess.PIPE)
    if extracted.returncode != 0:
        return [f'cabinet "{cabinet}" cannot be read from the package ({extracted.stderr.decode().strip()}): {fix}']
    folder = scratch / (path.name + ".files")
    folder.mkdir()
    done = subprocess.run([gcab, "-x", "-C", str(folder), str(path)], capture_output=True, text=True)
    if done.returncode != 0:
        said = re.sub(r"Error (reading|during extraction)( [^:]*)?: ", "", " ".join(done.stderr.split()))
        return [f'cabinet "{cabinet}" is damaged ({said or "gcab failed"}): {fix}']
    wrong = []
    for row in rows:
        name = row["FileName"].split("|")[-1]
        file = folder / row["File"]
        if not file.is_file():
            wrong.append(f"{row['File']} ({name}) is missing")
        elif file.stat().st_size != int(row["FileSize"]):
            wrong.append(f"{row['File']} ({name}) has {file.stat().st_size} bytes, not the File table's "
                         f"{row['FileSize']}")
    if not wrong:
        return []
    more = f" and {len(wrong) - NAMED_FILES} more" if len(wrong) > NAMED_FILES else ""
    return [f'cabinet "{cabinet}" does not hold the files of the File table: {", ".join(wrong[:NAMED_FILES])}{more}: '
            f"{fix}"]


def problems(package, msiinfo, gcab, osslsigncode, ca, tsa_ca):
    found = []
    held = cabinet_files(table(msiinfo, package, "Media"), table(msiinfo, package, "File"))
    with tempfile.TemporaryDirectory(prefix="quenfold-package-") as scratch:
        for cabinet, rows in held.items():
            found += check_cabinet(package, msiinfo, gcab, cabinet, rows, pathlib.Path(scratch))
    if signed(msiinfo, package):
        signature = verify(package, osslsigncode, ca, tsa_ca)
        if not signature.verified:
            found.append(f"{signature.reason}: sign it again, or give the certificates of the CA that issued its "
                         "signing certificate as QUENFOLD_SIGN_CA and, for its time stamp, those of the time-stamp "
                         "authority's CA as QUENFOLD_SIGN_TSA_CA")
    return found


if __name__ == "__main__":
    for problem in problems(*sys.argv[1:]):
        print(problem)
