#!/usr/bin/python3
"""Writes the release report beside the launcher: what went into it and what
came out, the same text for the same inputs.

release_report.py OUT EXE EDITIONS PACKAGE_X64 PACKAGE_X86 MSIINFO [OSSLSIGNCODE]

EDITIONS is app/editions.json, which gives each package its resource id.

osslsigncode is needed only to read the signer of a signed executable."""
import hashlib
import json
import pathlib
import re
import subprocess
import sys

import pefile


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


def signature(exe, osslsigncode):
    """"no", or the signer as osslsigncode reads it."""
    if not is_signed(exe):
        return "no", ""
    if osslsigncode is None:
        sys.exit(f"{exe} is signed: give osslsigncode to read its signer")
    done = subprocess.run([osslsigncode, "verify", "-in", str(exe)], capture_output=True, text=True)
    text = done.stdout + done.stderr
    signer = re.search(r"Signer's certificate:.*?Subject: (.*?)\n.*?Issuer : (.*?)\n.*?Serial : (\w+)", text, re.S)
    if signer is None:
        return "no", ""
    subject, issuer, serial = signer.groups()
    timestamp = "no time stamp" if "Timestamp is not available" in text else "time-stamped"
    return "yes", f"{subject.strip()}, issued by {issuer.strip()}, serial {serial}; {timestamp}"


def package_facts(package, msiinfo):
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
    }


def report(exe, packages, msiinfo, osslsigncode):
    signed, signer = signature(exe, osslsigncode)
    file_version, product_version = version_block(exe)
    lines = [f"# Release report: {exe.name}", "", "| | |", "|---|---|",
             f"| size | {exe.stat().st_size} bytes |", f"| SHA-256 | {sha256(exe)} |", f"| signed | {signed} |"]
    if signer:
        lines.append(f"| signer | {signer} |")
    lines += [f"| file version | {file_version} |", f"| product version | {product_version} |", "",
              "## Packages", "",
              "| slot | file | size | SHA-256 | platform | ProductCode | UpgradeCode | ProductVersion | package code |",
              "|---|---|---|---|---|---|---|---|---|"]
    for slot, package in packages:
        facts = package_facts(package, msiinfo)
        lines.append(f"| {slot} | {package.name} | {package.stat().st_size} bytes | {sha256(package)} | "
                     + " | ".join(facts[key] for key in ("platform", "ProductCode", "UpgradeCode", "ProductVersion",
                                                          "package code")) + " |")
    return "\n".join(lines) + "\n"


def main(out, exe, editions, package_x64, package_x86, msiinfo, osslsigncode=None):
    resources = {slot: edition["resource"] for slot, edition in json.loads(pathlib.Path(editions).read_text()).items()}
    packages = [(f"64-bit (MSI {resources['x64']})", pathlib.Path(package_x64)),
                (f"32-bit (MSI {resources['x86']})", pathlib.Path(package_x86))]
    pathlib.Path(out).write_text(report(pathlib.Path(exe), packages, msiinfo, osslsigncode))


if __name__ == "__main__":
    main(*sys.argv[1:])
