"""Signed builds: a throwaway self-signed certificate, as a PEM pair and as
a password-protected PKCS#12 file; osslsigncode accepts each signature and
the signed launcher still runs its Wine scenarios. Credentials that do not
open stop the configuration; a signer that fails leaves no executable."""
import os
import subprocess
import sys
import unittest

from configure import SOURCE, ConfigureTest, ScratchTree, cmake_build, cmake_configure

PACKAGE_X64 = os.environ["QUENFOLD_EMBEDDED_X64"]
PACKAGE_X86 = os.environ["QUENFOLD_EMBEDDED_X86"]
SCENARIOS = ["test_outlook_probe.NoOutlook",
             "test_deployment.Outlook32Deployment.test_hands_the_package_over_in_a_folder_of_its_own",
             "test_deployment.PolishEdition"]


def run(*args, cwd=None):
    return subprocess.run(list(args), cwd=cwd, capture_output=True, text=True, check=True)


def make_credentials(folder):
    """cert.pem and key.pem, cert.p12 with its password in the file password,
    and other-key.pem, a key of no certificate, in folder."""
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days",
        "2", "-subj", "/CN=Brellix test signing", cwd=folder)
    (folder / "password").write_text("throwaway")
    run("openssl", "pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out", "cert.p12", "-passout",
        "pass:throwaway", cwd=folder)
    run("openssl", "genpkey", "-algorithm", "RSA", "-out", "other-key.pem", cwd=folder)


class SignedBuild(ConfigureTest):
    def build_signed(self, tree, **signing):
        done = cmake_configure(tree / "build", QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=PACKAGE_X86,
                               **signing)
        self.assertEqual(0, done.returncode, done.stderr)
        done = cmake_build(tree / "build", target="release_report")  # the signed executable, then its report
        self.assertEqual(0, done.returncode, done.stdout[-3000:])
        return tree / "build" / "Q7QuenfoldSetupBootEN.exe"

    def assertVerified(self, exe, certificate):
        done = subprocess.run(["osslsigncode", "verify", "-CAfile", str(certificate), "-in", str(exe)],
                              capture_output=True, text=True)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        self.assertIn("Signature verification: ok", done.stdout)

    def test_signed_with_a_pem_pair_and_with_pkcs12(self):
        with ScratchTree() as tree:
            make_credentials(tree)

            pem = self.build_signed(tree / "pem", QUENFOLD_SIGN_CERTIFICATE=tree / "cert.pem",
                                    QUENFOLD_SIGN_KEY=tree / "key.pem")
            self.assertVerified(pem, tree / "cert.pem")
            pkcs12 = self.build_signed(tree / "p12", QUENFOLD_SIGN_CERTIFICATE=tree / "cert.p12",
                                       QUENFOLD_SIGN_PASSWORD_FILE=tree / "password")
            self.assertVerified(pkcs12, tree / "cert.pem")
            report = (tree / "p12" / "build" / "release-report.md").read_text()
            self.assertIn("| signed | yes |", report)
            self.assertIn("| signer | /CN=Brellix test signing, issued by /CN=Brellix test signing, serial ", report)

            scenarios = subprocess.run([sys.executable, "-m", "unittest"] + SCENARIOS,
                                       cwd=SOURCE / "tests" / "e2e", env={**os.environ, "QUENFOLD_LAUNCHER": str(pem)},
                                       capture_output=True, text=True)
            self.assertEqual(0, scenarios.returncode, scenarios.stderr[-3000:])

    def test_credentials_that_do_not_open_stop_the_configuration(self):
        with ScratchTree() as tree:
            make_credentials(tree)
            (tree / "wrong-password").write_text("not the password\n")
            cases = [
                ("wrong password", dict(QUENFOLD_SIGN_CERTIFICATE=tree / "cert.p12",
                                        QUENFOLD_SIGN_PASSWORD_FILE=tree / "wrong-password"),
                 [f"QUENFOLD_SIGN_CERTIFICATE={tree / 'cert.p12'} does not open with the password in "
                  f"QUENFOLD_SIGN_PASSWORD_FILE={tree / 'wrong-password'}: wrong password"]),
                ("another key", dict(QUENFOLD_SIGN_CERTIFICATE=tree / "cert.pem",
                                     QUENFOLD_SIGN_KEY=tree / "other-key.pem"),
                 [f"QUENFOLD_SIGN_KEY={tree / 'other-key.pem'} is not the key of "
                  f"QUENFOLD_SIGN_CERTIFICATE={tree / 'cert.pem'}"]),
                ("a key given as the certificate", dict(QUENFOLD_SIGN_CERTIFICATE=tree / "key.pem",
                                                        QUENFOLD_SIGN_KEY=tree / "key.pem"),
                 [f"QUENFOLD_SIGN_CERTIFICATE={tree / 'key.pem'} is no PEM certificate"]),
            ]
            for name, signing, fragments in cases:
                with self.subTest(name):
                    done = cmake_configure(tree / "builds" / name.replace(" ", "-"), QUENFOLD_PACKAGE_X64=PACKAGE_X64,
                                           QUENFOLD_PACKAGE_X86=PACKAGE_X86, **signing)
                    self.assertRejected(done, *fragments)

    def test_a_signer_that_fails_leaves_no_executable(self):
        with ScratchTree() as tree:
            make_credentials(tree)
            signer = tree / "failing-signer"
            signer.write_text("#!/bin/sh\necho 'Failed to read the certificate store' >&2\nexit 1\n")
            signer.chmod(0o755)
            done = cmake_configure(tree / "build", QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=PACKAGE_X86,
                                   QUENFOLD_SIGN_CERTIFICATE=tree / "cert.p12",
                                   QUENFOLD_SIGN_PASSWORD_FILE=tree / "password", QUENFOLD_OSSLSIGNCODE=signer)
            self.assertEqual(0, done.returncode, done.stderr)
            done = cmake_build(tree / "build")
            self.assertNotEqual(0, done.returncode)
            exe = tree / "build" / "Q7QuenfoldSetupBootEN.exe"
            self.assertIn(f"Signing failed, and the unsigned {exe} was removed. osslsigncode said: Failed to read the "
                          "certificate store", " ".join(done.stdout.split()))
            self.assertEqual([], [path.name for path in (tree / "build").glob("Q7QuenfoldSetupBootEN.exe*")])


if __name__ == "__main__":
    unittest.main()
