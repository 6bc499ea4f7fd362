"""A maker's packages are checked before they are embedded: a swapped,
foreign, broken, damaged or other version's package stops the
configuration with a message that names the fix, and so does a signed one
whose signature does not verify.
What the check demands comes from app/editions.json, like the launcher's
own constants."""
import json
import os
import pathlib
import subprocess
import sys
import unittest

import certificates
import timestamp_server
import tool_stand_ins
from configure import (IDENTITY, PACKAGE_VERSION, SOURCE, ConfigureTest, ScratchTree, cmake_build, cmake_configure,
                       tracked_copy)

sys.path.insert(0, str(SOURCE / "cmake"))
import release_report  # noqa: E402 (from the build logic's folder)

PACKAGE_X64 = pathlib.Path(os.environ["QUENFOLD_EMBEDDED_X64"])
PACKAGE_X86 = pathlib.Path(os.environ["QUENFOLD_EMBEDDED_X86"])
# Ours in any build, a release's too: the development package for a 32-bit Outlook.
STAND_IN_X86 = pathlib.Path(os.environ["QUENFOLD_STAND_IN_X86"])
FIXTURES = pathlib.Path(os.environ["QUENFOLD_FIXTURES"])
PRODUCT_X64 = IDENTITY["x64"]["productCode"]
PRODUCT_X86 = IDENTITY["x86"]["productCode"]
SIGNATURE_FIX = ("sign it again, or give the certificates of the CA that issued its signing certificate as "
                 "QUENFOLD_SIGN_CA and, for its time stamp, those of the time-stamp authority's CA as "
                 "QUENFOLD_SIGN_TSA_CA")


def variant_of_x86_package(folder, name, *replacements):
    """The development 32-bit package built from its WiX source with edits."""
    source = (SOURCE / "res" / "packages" / "quenfold-x86.wxs").read_text()
    for old, new in replacements:
        assert old in source, old
        source = source.replace(old, new)
    (folder / "payload.txt").write_bytes((SOURCE / "res" / "packages" / "payload.txt").read_bytes())
    (folder / f"{name}.wxs").write_text(source)
    subprocess.run(["wixl", "-D", f"ProductCode={PRODUCT_X86}", "-D", f"ProductVersion={PACKAGE_VERSION}", "-o",
                    f"{name}.msi", f"{name}.wxs"], cwd=folder, check=True, capture_output=True)
    return folder / f"{name}.msi"


class PackageCheck(ConfigureTest):
    def configure(self, x64, x86, env=None, **cache):
        with ScratchTree() as tree:
            return cmake_configure(tree / "build", env=env, QUENFOLD_PACKAGE_X64=x64, QUENFOLD_PACKAGE_X86=x86,
                                   **cache)

    def test_the_right_packages_are_taken(self):
        done = self.configure(PACKAGE_X64, PACKAGE_X86)
        self.assertEqual(0, done.returncode, done.stderr)

    def test_swapped_packages_are_named_as_swapped(self):
        done = self.configure(PACKAGE_X86, PACKAGE_X64)
        self.assertRejected(done, f"The packages are swapped: QUENFOLD_PACKAGE_X64={PACKAGE_X86} is the package for "
                                  f"a 32-bit Outlook and QUENFOLD_PACKAGE_X86={PACKAGE_X64} the one for a 64-bit "
                                  "Outlook: exchange the two")
        self.assertNotIn("does not fit", done.stderr)

    def test_a_foreign_package_names_where_product_codes_are_set(self):
        foreign = FIXTURES / "polish32.msi"
        self.assertRejected(self.configure(PACKAGE_X64, foreign), f"QUENFOLD_PACKAGE_X86={foreign}",
                            f'not "{PRODUCT_X86}" that the launcher pairs with it (a new product code, as for a major '
                            "upgrade, is set as x86.productCode in app/editions.json)")

    def test_packages_of_another_version_name_both_versions(self):
        done = self.configure(PACKAGE_X64, PACKAGE_X86, QUENFOLD_VERSION="9.8.7.6")
        for slot in ("X64", "X86"):
            self.assertRejected(done, f"QUENFOLD_PACKAGE_{slot}=",
                                f'ProductVersion is "{PACKAGE_VERSION}", but the launcher\'s version is 9.8.7.6 '
                                "(QUENFOLD_VERSION), whose first three numbers it must begin with")

    def test_missing_and_unreadable_files_are_named_together(self):
        with ScratchTree() as folder:
            missing = folder / "absent.msi"
            text = folder / "notes.msi"
            text.write_text("not a package")
            self.assertRejected(self.configure(missing, text), f"QUENFOLD_PACKAGE_X64={missing}",
                                "the file does not exist", f"QUENFOLD_PACKAGE_X86={text}",
                                "not a readable Windows Installer package")
            empty = folder / "empty.msi"
            empty.write_bytes(b"")
            self.assertRejected(self.configure(empty, PACKAGE_X86), "the file is empty")

    def test_polish_and_external_cabinet_packages_are_rejected(self):
        with ScratchTree() as folder:
            polish = variant_of_x86_package(folder, "polish", ('Language="1033"', 'Language="1045"'))
            subprocess.run(["msibuild", str(polish), "-s", "Brellix Quenfold Setup", "Brellix", "Intel;1045",
                            IDENTITY["x86"]["developmentPackageCode"]], check=True)
            self.assertRejected(self.configure(PACKAGE_X64, polish), 'summary language is "1045", not "1033"',
                                'ProductLanguage is "1045", not "1033"')
            external = variant_of_x86_package(folder, "external", ('EmbedCab="yes"', 'EmbedCab="no"'))
            self.assertRejected(self.configure(PACKAGE_X64, external),
                                'media 1 keeps its files outside the package (cabinet "quenfold.cab"): embed the '
                                'cabinet in the package (WiX: EmbedCab="yes" on its Media or MediaTemplate)')

    def test_damaged_cabinets_are_refused_naming_the_package_and_the_cabinet(self):
        """Damage that leaves the tables whole: the installation would stop at copying files, after the wizard."""
        with ScratchTree() as folder:
            original = STAND_IN_X86.read_bytes()
            cabinet = original.find(b"MSCF")  # the embedded cabinet's header, inside the package's stream
            self.assertGreater(cabinet, 0)

            def damaged(name, change):
                data = bytearray(original)
                change(data)
                (folder / name).write_bytes(data)
                return folder / name

            flipped = damaged("flipped.msi", lambda data: data.__setitem__(cabinet + 0x60, data[cabinet + 0x60] ^ 4))
            zeroed = damaged("zeroed.msi", lambda data: data.__setitem__(slice(cabinet, cabinet + 36), bytes(36)))
            resized = folder / "resized.msi"
            resized.write_bytes(original)
            files = msiinfo_export(resized, "File")
            (folder / "File.idt").write_text(files.replace("\t74\t", "\t75\t"), newline="")
            subprocess.run(["msibuild", str(resized), "-i", str(folder / "File.idt")], check=True)
            fix = "rebuild the package, or copy it again"
            cases = [(flipped, f'cabinet "quenfold.cab" is damaged (incorrect checksum detected): {fix}'),
                     (zeroed, f'cabinet "quenfold.cab" is damaged (The input is not of cabinet format): {fix}'),
                     (resized, 'cabinet "quenfold.cab" does not hold the files of the File table: PayloadFile '
                               f"(quenfold.txt) has 74 bytes, not the File table's 75: {fix}")]
            temporary = folder / "tmp"  # where the cabinets are extracted, and removed from
            temporary.mkdir()
            done = self.configure(PACKAGE_X64, STAND_IN_X86, env=dict(TMPDIR=str(temporary)))
            self.assertEqual(0, done.returncode, done.stderr)  # the package undamaged
            for package, problem in cases:
                with self.subTest(package.name):
                    self.assertRejected(self.configure(PACKAGE_X64, package, env=dict(TMPDIR=str(temporary))),
                                        f"QUENFOLD_PACKAGE_X86={package} does not fit the launcher: {problem}")
                    self.assertEqual([], list(temporary.iterdir()))

    def test_a_signed_package_is_verified_and_its_signer_reported(self):
        with ScratchTree() as folder:
            ca, signed = signed_package(folder)
            done = self.configure(PACKAGE_X64, signed, QUENFOLD_SIGN_CA=ca.certificate)
            self.assertEqual(0, done.returncode, done.stderr)
            self.assertEqual("/CN=Brellix packages, issued by /CN=Brellix package CA",
                             release_report.package_signer(signed, "msiinfo", "osslsigncode", ca.certificate, ""))
            self.assertEqual("unsigned", release_report.package_signer(STAND_IN_X86, "msiinfo", "osslsigncode", "",
                                                                       ""))
            self.assertRejected(self.configure(PACKAGE_X64, signed),
                                f"QUENFOLD_PACKAGE_X86={signed} does not fit the launcher: the signature does not "
                                f"verify (unable to get local issuer certificate): {SIGNATURE_FIX}")

    def test_a_stamped_package_is_verified_with_the_time_stamp_authoritys_ca(self):
        """A maker's package stamped by an authority the system does not trust: QUENFOLD_SIGN_TSA_CA verifies it,
        at configuration and again when the build checks the package, with the osslsigncode configure found."""
        with ScratchTree() as folder:
            authority = timestamp_server.TimeStampAuthority(folder)
            with timestamp_server.TimeStampServer(authority) as server:
                ca, signed = signed_package(folder, "-ts", server.url)
            osslsigncode, log = tool_stand_ins.recording(folder, "osslsigncode")
            with ScratchTree() as tree:
                done = cmake_configure(tree / "build", QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=signed,
                                       QUENFOLD_SIGN_CA=ca.certificate, QUENFOLD_SIGN_TSA_CA=authority.ca.certificate,
                                       QUENFOLD_OSSLSIGNCODE=osslsigncode)
                self.assertEqual(0, done.returncode, done.stderr)
                log.unlink()
                done = cmake_build(tree / "build", target="res/package-X86.checked")
                self.assertEqual(0, done.returncode, done.stdout[-3000:])
            self.assertEqual([f"verify -in {signed} -CAfile {ca.certificate} -TSA-CAfile {authority.ca.certificate}"],
                             log.read_text().splitlines())
            self.assertEqual("/CN=Brellix packages, issued by /CN=Brellix package CA",
                             release_report.package_signer(signed, "msiinfo", "osslsigncode", ca.certificate,
                                                           authority.ca.certificate))
            self.assertRegex(release_report.package_signer(signed, "msiinfo", "osslsigncode", ca.certificate, ""),
                             r"^/CN=Brellix packages, issued by /CN=Brellix package CA \(does not verify: the time "
                             r"stamp does not verify \(unable to get local issuer certificate")
            self.assertRejected(self.configure(PACKAGE_X64, signed, QUENFOLD_SIGN_CA=ca.certificate),
                                f"QUENFOLD_PACKAGE_X86={signed} does not fit the launcher: the time stamp does not "
                                f"verify (unable to get local issuer certificate): {SIGNATURE_FIX}")


def signed_package(folder, *options):
    """Our 32-bit development package signed by a package CA's certificate, with osslsigncode's options (a time
    stamp); the CA and the package."""
    ca = certificates.CertificateAuthority(folder, "ca", "/CN=Brellix package CA")
    key = certificates.key_file(folder / "key.pem")
    certificate = ca.issue(certificates.request_of_key_file(key, "/CN=Brellix packages", folder / "key.csr"),
                           folder / "cert.pem")
    signed = folder / "signed.msi"
    subprocess.run(["osslsigncode", "sign", "-certs", str(certificate), "-key", str(key), *options, "-in",
                    str(STAND_IN_X86), "-out", str(signed)], check=True, capture_output=True)
    return ca, signed


def msiinfo_export(package, table):
    return subprocess.run(["msiinfo", "export", str(package), table], capture_output=True, text=True,
                          check=True).stdout


class EditionConstants(ConfigureTest):
    def test_taken_from_editions_json_alone(self):
        changed = "{3C1F8E2A-5B7D-4E90-A6C4-D28B19E07F53}"
        with ScratchTree() as tree:
            tracked_copy(tree)
            header = tree / "app" / "editions.h"
            original = header.read_text()
            subprocess.run(["clang-format", "-i", "--style={BasedOnStyle: GNU, ColumnLimit: 50}", str(header)],
                           check=True)
            self.assertNotEqual(original, header.read_text())
            editions = json.loads((tree / "app" / "editions.json").read_text())
            editions["x86"]["productCode"] = changed
            (tree / "app" / "editions.json").write_text(json.dumps(editions))

            self.assertRejected(cmake_configure(tree / "maker", source=tree, QUENFOLD_PACKAGE_X64=PACKAGE_X64,
                                                QUENFOLD_PACKAGE_X86=PACKAGE_X86),
                                f'ProductCode is "{PRODUCT_X86}", not "{changed}" that the launcher pairs with it')
            done = cmake_configure(tree / "development", source=tree)
            self.assertEqual(0, done.returncode, done.stderr)
            done = cmake_build(tree / "development")  # checks the development package made with the changed code
            self.assertEqual(0, done.returncode, done.stdout[-3000:])
            launcher = (tree / "development" / "Q7QuenfoldSetupBootEN.exe").read_bytes()
            self.assertIn(changed.encode(), launcher)
            self.assertNotIn(PRODUCT_X86.encode(), launcher)


if __name__ == "__main__":
    unittest.main()
