#!/usr/bin/python3
"""Writes the release report beside the launcher: what went into it and what
came out, the same text for the same inputs.

release_report.py OUT INPUTS

INPUTS is the JSON file the build writes (release-report-inputs.json): the
executable, app/editions.json (which gives each package its resource id),
the packages, the icon, the source tree, msiinfo, osslsigncode (empty when
nothing is signed: it is needed only to verify a signature), the CAs the
signatures are verified with (empty: the system's) and the tools whose
versions are reported."""
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pefile

import package_contents
import signature


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def version_block(exe):
    """(file version, product version) from the fixed record, and the same two from the string table."""
    pe = pefile.PE(str(exe), fast_load=True)
    pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    fixed = pe.VS_FIXEDFILEINFO[0]

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
               for table in info.StringTable for k, v in table.entries.items()}
    return (f"{dotted(fixed.FileVersionMS, fixed.FileVersionLS)} (\"{strings.get('FileVersion', '')}\")",
            f"{dotted(fixed.ProductVersionMS, fixed.ProductVersionLS)} (\"{strings.get('ProductVersion', '')}\")")


def is_signed(exe):
    """Whether the image has a certificate table (data directory 4)."""
    pe = pefile.PE(str(exe), fast_load=True)
    return pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]].Size > 0


def signature_rows(exe, osslsigncode, ca, tsa_ca):
    """The report's rows of the executable's signature, verified with the CAs."""
    if not is_signed(exe):
        return [("signed", "no")]
    if osslsigncode is None:
        sys.exit(f"{exe} is signed: give osslsigncode to verify its signature")
    found = signature.verify(exe, osslsigncode, ca, tsa_ca)
    s = found.signer
    return [("signed", "yes"), ("signer", s.get("subject", "(unreadable)")), ("signer's issuer", s.get("issuer", "")),
            ("signer's serial number", s.get("serial", "")),
            ("signer's validity", f"{s.get('not_before', '')} to {s.get('not_after', '')}"),
            ("time stamp", found.stamp_text() or "none"),
            ("verified", "yes" if found.verified else f"no: {found.reason}")]


def package_signer(package, msiinfo, osslsigncode, ca, tsa_ca):
    """The package's signer and its issuer, with "(does not verify: ...)" when it does not, or "unsigned"."""
    if not package_contents.signed(msiinfo, package):
        return "unsigned"
    if osslsigncode is None:
        sys.exit(f"{package} is signed: give osslsigncode to verify its signature")
    found = signature.verify(package, osslsigncode, ca, tsa_ca)
    signer = f"{found.signer.get('subject', '(unreadable)')}, issued by {found.signer.get('issuer', '')}"
    return signer if found.verified else f"{signer} (does not verify: {found.reason})"


def source_commit(source):
    """The commit the source tree is at, or that it is no git checkout."""
    def git(*args):
        return subprocess.run(["git", "-C", str(source)] + list(args), capture_output=True, text=True)

    top = git("rev-parse", "--show-toplevel")
    if top.returncode != 0 or pathlib.Path(top.stdout.strip()).resolve() != source.resolve():
        return "none: the source tree is no git checkout"
    commit = git("rev-parse", "HEAD").stdout.strip()
    changed = git("status", "--porcelain", "--untracked-files=no").stdout.strip()
    return commit + (", with changes not committed" if changed else "")


def debian_package(command):
    """The Debian package that holds the command, and its version, or ""."""
    path = shutil.which(command)
    if path is None or shutil.which("dpkg-query") is None:
        return ""
    owner = subprocess.run(["dpkg-query", "-S", os.path.realpath(path)], capture_output=True, text=True)
    if owner.returncode != 0:
        return ""
    package = owner.stdout.split(":")[0].strip()
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True, text=True)
    return f"{package} {version.stdout.strip()}"


def tool_version(command):
    """The first line a tool's --version prints and, on Debian, its package's
    version (the only full version of Debian's GCC, which says "12-posix")."""
    done = subprocess.run([command, "--version"], capture_output=True, text=True)
    lines = (done.stdout or done.stderr).strip().splitlines()
    # osslsigncode's first line ends in ", using:" before its libraries' lines.
    first = re.sub(r",? using:$", "", lines[0].strip()) if lines else "(no version given)"
    package = debian_package(command)
    return f"{first} (Debian package {package})" if package else first


def package_facts(package, msiinfo, osslsigncode, ca, tsa_ca):
    summary = subprocess.run([msiinfo, "suminfo", str(package)], capture_output=True, text=True, check=True).stdout
    properties = subprocess.run([msiinfo, "export", str(package), "Property"], capture_output=True, text=True,
                                check=True).stdout

    def field(pattern, text):
        match = re.search(pattern, text, re.M)
        return match.group(1).strip() if match else "(none)"

    return {
        "platform": field(r"^Template: ([^;\n]*)", summary),
        "ProductCode": field(r"^ProductCode\t(.*)$", properties),
        "UpgradeCode": field(r"^UpgradeCode\t(.*)$", properties),
        "ProductVersion": field(r"^ProductVersion\t(.*)$", properties),
        "package code": field(r"^Revision number \(UUID\): (.*)$", summary),
        "signer": package_signer(package, msiinfo, osslsigncode, ca, tsa_ca),
    }


def report(exe, packages, icon, source, tools, msiinfo, osslsigncode, ca, tsa_ca):
    file_version, product_version = version_block(exe)
    lines = [f"# Release report: {exe.name}", "", "| | |", "|---|---|",
             f"| size | {exe.stat().st_size} bytes |", f"| SHA-256 | {sha256(exe)} |"]
    lines += [f"| {name} | {value} |" for name, value in signature_rows(exe, osslsigncode, ca, tsa_ca)]
    lines += [f"| file version | {file_version} |", f"| product version | {product_version} |",
              f"| source commit | {source_commit(source)} |", f"| icon | {icon.name}, SHA-256 {sha256(icon)} |", "",
              "## Packages", "",
              "| slot | file | size | SHA-256 | platform | ProductCode | UpgradeCode | ProductVersion | package code "
              "| signer |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    for slot, package in packages:
        facts = package_facts(package, msiinfo, osslsigncode, ca, tsa_ca)
        lines.append(f"| {slot} | {package.name} | {package.stat().st_size} bytes | {sha256(package)} | "
                     + " | ".join(facts[key] for key in ("platform", "ProductCode", "UpgradeCode", "ProductVersion",
                                                          "package code", "signer")) + " |")
    lines += ["", "## Tools", "", "| tool | version |", "|---|---|"]
    lines += [f"| {name} | {tool_version(command)} |" for name, command in tools]
    return "\n".join(lines) + "\n"


def report_of(given):
    """The report of the inputs the build listed (release-report-inputs.json, read)."""
    editions = json.loads(pathlib.Path(given["editions"]).read_text())
    packages = [(f"{bits}-bit (MSI {editions[slot]['resource']})", pathlib.Path(given["packages"][slot]))
                for bits, slot in ((64, "x64"), (32, "x86"))]
    return report(pathlib.Path(given["executable"]), packages, pathlib.Path(given["icon"]),
                  pathlib.Path(given["source"]), given["tools"], given["msiinfo"], given["osslsigncode"] or None,
                  given["ca"], given["tsa_ca"])


def main(out, inputs):
    pathlib.Path(out).write_text(report_of(json.loads(pathlib.Path(inputs).read_text())))


if __name__ == "__main__":
    main(*sys.argv[1:])
