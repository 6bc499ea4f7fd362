"""Signed builds. A test CA issues the certificates; the key is in a file (a
PEM pair, a password-protected PKCS#12 file) or in a software token
(SoftHSM2) that generated it and never gives it out. Each signature
verifies with the CA, the signed launcher still runs its Wine scenarios,
and a certificate renewed at the same path signs again. What cannot sign
stops the configuration, each with its own message; a signer that fails
leaves no executable."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import unittest
from unittest import mock

import certificates
import software_token
import timestamp_server
import tool_stand_ins
from configure import SOURCE, ConfigureTest, ScratchTree, cmake_build, cmake_configure

sys.path.insert(0, str(SOURCE / "cmake"))
import release_folder  # noqa: E402 (from the build logic's folder)
import sign_executable  # noqa: E402
import signing_token  # noqa: E402

PACKAGE_X64 = os.environ["QUENFOLD_EMBEDDED_X64"]
PACKAGE_X86 = os.environ["QUENFOLD_EMBEDDED_X86"]
PACKAGES = dict(QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=PACKAGE_X86)
WINPROBE = pathlib.Path(os.environ["QUENFOLD_WINPROBE"])
SCENARIOS = ["test_outlook_probe.NoOutlook",
             "test_deployment.Outlook32Deployment.test_hands_the_package_over_in_a_folder_of_its_own",
             "test_deployment.PolishEdition"]


def make_credentials(folder):
    """A test CA (ca), its code-signing certificate for a key in a file (cert,
    key), the same as a PKCS#12 file (p12) with its password in the file
    password, a PKCS#12 file of the key without its certificate (key_alone),
    and other_key, a key of no certificate."""
    ca = certificates.CertificateAuthority(folder, "ca", "/CN=Brellix test CA")
    key = certificates.key_file(folder / "key.pem")
    cert = ca.issue(certificates.request_of_key_file(key, "/CN=Brellix test signing", folder / "signing.csr"),
                    folder / "cert.pem")
    (folder / "password").write_text("throwaway")
    certificates.openssl("pkcs12", "-export", "-inkey", key, "-in", cert, "-out", folder / "cert.p12", "-passout",
                         "pass:throwaway")
    certificates.openssl("pkcs12", "-export", "-nocerts", "-inkey", key, "-out", folder / "key-alone.p12",
                         "-passout", "pass:throwaway")
    return dict(ca=ca, cert=cert, key=key, p12=folder / "cert.p12", key_alone=folder / "key-alone.p12",
                password=folder / "password",
                other_key=certificates.key_file(folder / "other-key.pem"))


def verification(exe, ca):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(ca), "-in", str(exe)], capture_output=True,
                          text=True)


class SignedBuild(ConfigureTest):
    def build_signed(self, build, **signing):
        done = cmake_configure(build, **PACKAGES, **signing)
        self.assertEqual(0, done.returncode, done.stderr)
        done = cmake_build(build, target="release_report")  # the signed executable, then its report
        self.assertEqual(0, done.returncode, done.stdout[-3000:])
        return build / "Q7QuenfoldSetupBootEN.exe"

    def assertVerified(self, exe, ca):
        done = verification(exe, ca)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        self.assertIn("Signature verification: ok", done.stdout)
        return done.stdout

    def test_signed_with_a_pem_pair_and_with_pkcs12(self):
        with ScratchTree() as tree:
            given = make_credentials(tree)
            ca = given["ca"].certificate

            pem = self.build_signed(tree / "pem", QUENFOLD_SIGN_CERTIFICATE=given["cert"],
                                    QUENFOLD_SIGN_KEY=given["key"], QUENFOLD_SIGN_CA=ca)
            first_serial = re.search(r"Serial : (\w+)", self.assertVerified(pem, ca)).group(1)
            # Renewed: a new certificate for the same key at the same path signs again.
            given["ca"].issue(tree / "signing.csr", given["cert"])
            done = cmake_build(tree / "pem")
            self.assertEqual(0, done.returncode, done.stdout[-3000:])
            renewed_serial = re.search(r"Serial : (\w+)", self.assertVerified(pem, ca)).group(1)
            self.assertNotEqual(first_serial, renewed_serial)
            self.assertIn(renewed_serial, subprocess.run(["openssl", "x509", "-in", str(given["cert"]), "-noout",
                                                          "-serial"], capture_output=True, text=True).stdout)
            # Made unsigned again: no signature is left from the earlier build.
            unsigned = cmake_configure(tree / "pem", **PACKAGES, QUENFOLD_SIGN_CERTIFICATE="", QUENFOLD_SIGN_KEY="")
            self.assertEqual(0, unsigned.returncode, unsigned.stderr)
            done = cmake_build(tree / "pem")
            self.assertEqual(0, done.returncode, done.stdout[-3000:])
            self.assertIn("No signature found", verification(pem, ca).stderr)
            copy = tree / "pem-copy.exe"  # the positive control: the same check finds a signature when there is one
            subprocess.run(["osslsigncode", "sign", "-certs", str(given["cert"]), "-key", str(given["key"]), "-in",
                            str(pem), "-out", str(copy)], check=True, capture_output=True)
            self.assertNotIn("No signature found", verification(copy, ca).stderr)

            pkcs12 = self.build_signed(tree / "p12", QUENFOLD_SIGN_CERTIFICATE=given["p12"],
                                       QUENFOLD_SIGN_PASSWORD_FILE=given["password"], QUENFOLD_SIGN_CA=ca)
            self.assertVerified(pkcs12, ca)
            report = (tree / "p12" / "release-report.md").read_text()
            for line in ("| signed | yes |", "| signer | /CN=Brellix test signing |",
                         "| signer's issuer | /CN=Brellix test CA |", "| time stamp | none |", "| verified | yes |"):
                self.assertIn(line + "\n", report)
            self.assertRegex(report, r"\| signer's validity \| \w+ +\d+ [\d:]+ \d{4} GMT to \w+ +\d+ [\d:]+ \d{4} GMT \|")
            self.assertEqual(["Warning: the signature has NO time stamp (no QUENFOLD_SIGN_TIMESTAMP_URL given): it "
                              "stops being valid when the certificate expires"], release_folder.warnings(report))

            scenarios = subprocess.run([sys.executable, "-m", "unittest"] + SCENARIOS,
                                       cwd=SOURCE / "tests" / "e2e", env={**os.environ, "QUENFOLD_LAUNCHER": str(pem)},
                                       capture_output=True, text=True)
            self.assertEqual(0, scenarios.returncode, scenarios.stderr[-3000:])

    def test_credentials_that_do_not_open_stop_the_configuration(self):
        with ScratchTree() as tree:
            given = make_credentials(tree)
            (tree / "wrong-password").write_text("not the password\n")
            ca = given["ca"].certificate
            cases = [
                ("wrong password", dict(QUENFOLD_SIGN_CERTIFICATE=given["p12"],
                                        QUENFOLD_SIGN_PASSWORD_FILE=tree / "wrong-password"),
                 [f"QUENFOLD_SIGN_CERTIFICATE={given['p12']} does not open with the password in "
                  f"QUENFOLD_SIGN_PASSWORD_FILE={tree / 'wrong-password'}: wrong password"]),
                ("another key", dict(QUENFOLD_SIGN_CERTIFICATE=given["cert"], QUENFOLD_SIGN_KEY=given["other_key"],
                                     QUENFOLD_SIGN_CA=ca),
                 [f"QUENFOLD_SIGN_KEY={given['other_key']} is not the key of "
                  f"QUENFOLD_SIGN_CERTIFICATE={given['cert']}"]),
                ("a key given as the certificate", dict(QUENFOLD_SIGN_CERTIFICATE=given["key"],
                                                        QUENFOLD_SIGN_KEY=given["key"]),
                 [f"QUENFOLD_SIGN_CERTIFICATE={given['key']} is no PEM certificate"]),
                ("a PKCS#12 file of the key alone", dict(QUENFOLD_SIGN_CERTIFICATE=given["key_alone"],
                                                         QUENFOLD_SIGN_PASSWORD_FILE=given["password"]),
                 [f"QUENFOLD_SIGN_CERTIFICATE={given['key_alone']} holds no signing certificate (a PKCS#12 file of "
                  "the key alone): export it again with the certificate and its chain beside the key"]),
                ("a CA no one trusts", dict(QUENFOLD_SIGN_CERTIFICATE=given["cert"], QUENFOLD_SIGN_KEY=given["key"]),
                 [f"The certificate in QUENFOLD_SIGN_CERTIFICATE={given['cert']} does not verify to a CA the system "
                  "trusts (unable to get local issuer certificate", "give the certificates of the CA that issued it, "
                  "with its intermediate CAs, as QUENFOLD_SIGN_CA"]),
            ]
            for name, signing, fragments in cases:
                with self.subTest(name):
                    done = cmake_configure(tree / "builds" / name.replace(" ", "-"), **PACKAGES, **signing)
                    self.assertRejected(done, *fragments)
            # The same credentials, given right, pass.
            done = cmake_configure(tree / "builds" / "right", **PACKAGES, QUENFOLD_SIGN_CERTIFICATE=given["p12"],
                                   QUENFOLD_SIGN_PASSWORD_FILE=given["password"], QUENFOLD_SIGN_CA=ca)
            self.assertEqual(0, done.returncode, done.stderr)

    def test_a_signing_step_that_fails_leaves_no_executable(self):
        """In one build tree, one after the other: a signer that fails, then a time-stamp server that never
        answers, the only one of QUENFOLD_SIGN_TIMESTAMP_URL, given a few seconds by
        QUENFOLD_SIGN_TIMESTAMP_TIMEOUT (the build relinks and fails within them)."""
        bound = 2
        with ScratchTree() as tree, timestamp_server.SilentServer() as silent:
            given = make_credentials(tree)
            authority = timestamp_server.TimeStampAuthority(tree)
            signer = tool_stand_ins.script(tree / "failing-signer",
                                           "echo 'Failed to read the certificate store' >&2\nexit 1\n")
            exe = tree / "build" / "Q7QuenfoldSetupBootEN.exe"
            cases = [
                ("a signer that fails", dict(QUENFOLD_OSSLSIGNCODE=signer), None,
                 "Signing failed. osslsigncode said: Failed to read the certificate store"),
                ("a silent time-stamp server alone",
                 dict(QUENFOLD_OSSLSIGNCODE=shutil.which("osslsigncode"), QUENFOLD_SIGN_TIMESTAMP_URL=silent.url,
                      QUENFOLD_SIGN_TIMESTAMP_TIMEOUT=bound, QUENFOLD_SIGN_TSA_CA=authority.ca.certificate),
                 bound + 30, f"No time-stamp server of QUENFOLD_SIGN_TIMESTAMP_URL stamped the signature: "
                             f"{silent.url}: no answer within {bound} s Give a server that answers"),
            ]
            for name, signing, seconds, failure in cases:
                with self.subTest(name):
                    done = cmake_configure(tree / "build", **PACKAGES, QUENFOLD_SIGN_CERTIFICATE=given["p12"],
                                           QUENFOLD_SIGN_PASSWORD_FILE=given["password"],
                                           QUENFOLD_SIGN_CA=given["ca"].certificate, **signing)
                    self.assertEqual(0, done.returncode, done.stderr)
                    started = time.monotonic()
                    done = cmake_build(tree / "build")
                    if seconds:
                        self.assertLess(time.monotonic() - started, seconds)
                    self.assertNotEqual(0, done.returncode)
                    said = " ".join(done.stdout.split())
                    self.assertIn(failure, said)
                    self.assertIn(f"The unsigned {exe} was removed.", said)
                    self.assertEqual([], [path.name for path in (tree / "build").glob("Q7QuenfoldSetupBootEN.exe*")])
            self.assertEqual(1, len(silent.connections))


class KeyInToken(ConfigureTest):
    """The key in a token: each input that cannot sign is refused at
    configuration, once each, with the token logged in to once at most."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = ScratchTree()
        tree = cls.tree = cls.scratch.__enter__()
        cls.token = software_token.SoftwareToken(tree)
        cls.ca = certificates.CertificateAuthority(tree, "ca", "/CN=Brellix test CA")
        request = cls.token.request("/CN=Brellix token signing", tree / "token.csr")
        cls.certificate = cls.ca.issue(request, tree / "token-cert.pem")
        cls.certificate_uri = cls.token.store_certificate(cls.certificate, "Brellix code signing certificate")
        cls.right = dict(QUENFOLD_SIGN_CERTIFICATE=cls.certificate, QUENFOLD_SIGN_KEY=cls.token.key_uri,
                         QUENFOLD_SIGN_PKCS11_MODULE=software_token.MODULE,
                         QUENFOLD_SIGN_PASSWORD_FILE=cls.token.pin_file, QUENFOLD_SIGN_CA=cls.ca.certificate)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.__exit__(None, None, None)

    def configure(self, name, env=None, **signing):
        return cmake_configure(self.tree / "builds" / name.replace(" ", "-"),
                               env={**self.token.environment, **(env or {})}, **PACKAGES,
                               **{**self.right, **signing})

    def assertPinKeptOut(self, build, done):
        """The PIN is in no file of the build tree and not in the output; the positive control: the same scan
        finds it in its own file."""
        self.assertEqual([], self.token.files_holding_pin(build))
        self.assertNotIn(self.token.pin, done.stdout + done.stderr)
        self.assertEqual([str(self.token.pin_file)], self.token.files_holding_pin(self.token.folder))

    def test_the_key_is_generated_in_the_token_and_never_leaves_it(self):
        attributes = self.token.key_attributes()
        self.assertIn("never extractable", attributes)
        self.assertIn("sensitive", attributes)

    def test_a_certificate_file_or_on_the_token_is_taken_and_the_pin_kept_out_of_the_build(self):
        """Through the openssl and p11tool the build was given."""
        for name, certificate, exported in (("certificate file", self.certificate, []),
                                            ("certificate on the token", self.certificate_uri,
                                             [f"--provider {software_token.MODULE} --export {self.certificate_uri}"])):
            with self.subTest(name):
                tools = self.tree / "tools" / name.replace(" ", "-")
                tools.mkdir(parents=True)
                (openssl, openssl_log), (p11tool, p11tool_log) = (tool_stand_ins.recording(tools, tool)
                                                                  for tool in ("openssl", "p11tool"))
                done = self.configure(name, QUENFOLD_SIGN_CERTIFICATE=certificate, QUENFOLD_OPENSSL=openssl,
                                      QUENFOLD_P11TOOL=p11tool)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertIn(f"pkeyutl -sign -engine pkcs11 -keyform engine -inkey {self.token.key_uri}",
                              openssl_log.read_text())
                self.assertEqual(exported, p11tool_log.read_text().splitlines() if p11tool_log.exists() else [])
                build = self.tree / "builds" / name.replace(" ", "-")
                self.assertIn(f"QUENFOLD_SIGN_KEY:STRING={self.token.key_uri}\n",
                              (build / "CMakeCache.txt").read_text())
                self.assertPinKeptOut(build, done)

    def test_a_pin_in_a_uri_is_refused_before_anything_runs_and_kept_out_of_the_build_tree(self):
        key_with_pin = f"{self.token.key_uri}?pin-value={self.token.pin}"
        certificate_with_pin = f"{self.certificate_uri}?pin-value={self.token.pin}"
        fix = ("which would show in the process list and the CMake cache, so it was taken out of the cache: remove "
               "the PIN from the URI and put it on the first line of the file QUENFOLD_SIGN_PASSWORD_FILE names")
        cases = [("in the key", dict(QUENFOLD_SIGN_KEY=key_with_pin),
                  f"QUENFOLD_SIGN_KEY holds a PIN (pin-value or pin-source), {fix}"),
                 ("in the key and the certificate",
                  dict(QUENFOLD_SIGN_KEY=key_with_pin, QUENFOLD_SIGN_CERTIFICATE=certificate_with_pin),
                  f"QUENFOLD_SIGN_KEY and QUENFOLD_SIGN_CERTIFICATE hold a PIN (pin-value or pin-source), {fix}")]
        for name, signing, refusal in cases:
            with self.subTest(name):
                log = self.tree / "spy" / f"pin-{name.replace(' ', '-')}.log"
                log.parent.mkdir(exist_ok=True)
                done = self.configure(f"pin {name}", env=dict(PKCS11SPY=software_token.MODULE,
                                                                PKCS11SPY_OUTPUT=str(log)),
                                      QUENFOLD_SIGN_PKCS11_MODULE=software_token.SPY_MODULE, **signing)
                self.assertRejected(done, refusal)
                self.assertFalse(log.exists(), "the token's module was loaded")
                build = self.tree / "builds" / f"pin {name}".replace(" ", "-")
                cache = (build / "CMakeCache.txt").read_text()
                for variable in signing:
                    self.assertRegex(cache, f"\n{variable}:STRING=\n")
                self.assertPinKeptOut(build, done)

    def test_each_input_that_cannot_sign_is_refused(self):
        tree = self.tree
        other_key = certificates.key_file(tree / "other.key")
        other = self.ca.issue(certificates.request_of_key_file(other_key, "/CN=Brellix other", tree / "other.csr"),
                              tree / "other.pem")
        request = tree / "token.csr"
        (tree / "wrong-pin").write_text("Pin-0000000000\n")
        another_ca = certificates.CertificateAuthority(tree, "another-ca", "/CN=Brellix another CA")
        named = "The certificate in QUENFOLD_SIGN_CERTIFICATE="
        cases = [
            ("wrong PIN", dict(QUENFOLD_SIGN_PASSWORD_FILE=tree / "wrong-pin"),
             [f"The PIN in QUENFOLD_SIGN_PASSWORD_FILE={tree / 'wrong-pin'} is not the token's (the token said: PIN incorrect): put "
              "the token's PIN on the file's first line. It was tried once and not again"], 1),
            ("unknown key", dict(QUENFOLD_SIGN_KEY="pkcs11:token=Brellix%20signing;object=no-such-key;type=private"),
             ["QUENFOLD_SIGN_KEY=pkcs11:token=Brellix%20signing;object=no-such-key;type=private names no private key "
              "on the token: give the key's URI", "--list-privkeys"], 1),
            ("no such token", dict(QUENFOLD_SIGN_KEY="pkcs11:token=Nobody;object=Brellix%20code%20signing"),
             ["No token that QUENFOLD_SIGN_KEY=pkcs11:token=Nobody;object=Brellix%20code%20signing names is present"],
             0),
            ("certificate of another key", dict(QUENFOLD_SIGN_CERTIFICATE=other),
             [f"QUENFOLD_SIGN_KEY={self.token.key_uri} is not the key of the certificate in "
              f"QUENFOLD_SIGN_CERTIFICATE={other}: a signature the token made with it does not verify with the "
              "certificate's public key"], 1),
            ("not yet valid", dict(QUENFOLD_SIGN_CERTIFICATE=self.ca.issue(
                request, tree / "future.pem", start="20400101000000Z", end="20410101000000Z")),
             [f"{named}{tree / 'future.pem'} is not valid yet (valid from 2040-01-01 00:00:00 UTC to 2041-01-01 "
              "00:00:00 UTC): give a certificate that is valid now"], 0),
            ("expired", dict(QUENFOLD_SIGN_CERTIFICATE=self.ca.issue(
                request, tree / "expired.pem", start="20200101000000Z", end="20210101000000Z")),
             [f"{named}{tree / 'expired.pem'} has expired (valid from 2020-01-01 00:00:00 UTC to 2021-01-01 00:00:00 "
              "UTC): give the renewed certificate"], 0),
            ("without the code-signing usage", dict(QUENFOLD_SIGN_CERTIFICATE=self.ca.issue(
                request, tree / "tls.pem", usage="tls server")),
             [f"{named}{tree / 'tls.pem'} is not for code signing (extended key usage: TLS Web Server "
              "Authentication): give a code-signing certificate"], 0),
            ("a key usage after the extended one, not for signing", dict(QUENFOLD_SIGN_CERTIFICATE=self.ca.issue(
                request, tree / "encipherment.pem", usage="code signing, key usage last, for encipherment")),
             [f"{named}{tree / 'encipherment.pem'} may not sign (key usage: Key Encipherment): give a code-signing "
              "certificate"], 0),
            ("a CA's certificate", dict(QUENFOLD_SIGN_CERTIFICATE=self.ca.issue(
                request, tree / "ca-usage.pem", usage="code-signing ca")),
             [f"{named}{tree / 'ca-usage.pem'} is a CA's certificate (basic constraints CA:TRUE)"], 0),
            ("another CA", dict(QUENFOLD_SIGN_CA=another_ca.certificate),
             [f"{named}{self.certificate} does not verify to the CA in QUENFOLD_SIGN_CA={another_ca.certificate} "
              "(unable to get local issuer certificate"], 0),
            ("a module that is no module", dict(QUENFOLD_SIGN_PKCS11_MODULE=tree / "token" / "softhsm2.conf"),
             [f"QUENFOLD_SIGN_PKCS11_MODULE={tree / 'token' / 'softhsm2.conf'} does not load as a PKCS#11 module"],
             None),
        ]
        for name, signing, fragments, logins in cases:
            with self.subTest(name):
                # Through OpenSC's logging module, which counts the logins.
                log = tree / "spy" / f"{name.replace(' ', '-')}.log"
                log.parent.mkdir(exist_ok=True)
                spy = dict(QUENFOLD_SIGN_PKCS11_MODULE=software_token.SPY_MODULE) if logins is not None else {}
                done = self.configure(name, env=dict(PKCS11SPY=software_token.MODULE, PKCS11SPY_OUTPUT=str(log)),
                                      **{**spy, **signing})
                self.assertRejected(done, *fragments)
                if logins is not None:
                    self.assertEqual(logins, log.read_text().count("C_Login") if log.exists() else 0)
        # The positive control: the right inputs, through the same logging module, log in once and pass.
        log = tree / "spy" / "right.log"
        done = self.configure("right", env=dict(PKCS11SPY=software_token.MODULE, PKCS11SPY_OUTPUT=str(log)),
                              QUENFOLD_SIGN_PKCS11_MODULE=software_token.SPY_MODULE)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual(1, log.read_text().count("C_Login"))


class UnansweringToken(unittest.TestCase):
    """A token that never answers (one waiting for a touch no one gives) stops the key check, the reading of its
    certificate and the signing within their bound, each naming what did not answer."""
    BOUND = 1  # seconds, for the test; a maker's token has 300

    def test_each_wait_on_the_token_is_bounded(self):
        uri = "pkcs11:token=Brellix%20signing;object=Brellix%20code%20signing;type=private"
        certificate_uri = "pkcs11:token=Brellix%20signing;object=Brellix%20code%20signing%20certificate;type=cert"
        answer = ("connect the token or check the HSM's connection, touch the token if it asks to be touched, and try "
                  "again")
        with ScratchTree() as tree, mock.patch.object(signing_token, "TOKEN_SECONDS", self.BOUND):
            exe = tree / "program.exe"
            shutil.copy(WINPROBE, exe)
            certificate = tree / "certificate.pem"
            config = {"osslsigncode": str(tool_stand_ins.silent(tree, "osslsigncode")), "module": software_token.MODULE,
                      "credentials": ["-pkcs11module", software_token.MODULE, "-key", uri, "-certs", str(certificate)],
                      "description": "Brellix Quenfold Setup", "servers": [], "ca": "", "tsa_ca": ""}
            cases = [
                ("the key check", signing_token.Refusal, lambda: signing_token.check_key(
                    tool_stand_ins.silent(tree, "openssl"), software_token.MODULE, uri, tree / "pin", certificate,
                    certificate, tree),
                 f"The token did not answer within 1 s: openssl signing a challenge with QUENFOLD_SIGN_KEY={uri} "
                 f"through QUENFOLD_SIGN_PKCS11_MODULE={software_token.MODULE} got no signature; {answer}"),
                ("the certificate on the token", signing_token.Refusal, lambda: signing_token.export_certificate(
                    tool_stand_ins.silent(tree, "p11tool"), software_token.MODULE, certificate_uri, certificate),
                 f"The token did not answer within 1 s: p11tool reading QUENFOLD_SIGN_CERTIFICATE={certificate_uri} "
                 f"through QUENFOLD_SIGN_PKCS11_MODULE={software_token.MODULE} got no answer; {answer}"),
                ("the signing", sign_executable.Failure, lambda: sign_executable.sign(
                    config, exe, tree / "program.exe.signing", tree / "program.exe.stamping"),
                 f"osslsigncode sign did not finish within 1 s: the token or HSM of QUENFOLD_SIGN_PKCS11_MODULE="
                 f"{software_token.MODULE} did not answer; {answer}"),
            ]
            for name, refusal, call, message in cases:
                with self.subTest(name):
                    started = time.monotonic()
                    with self.assertRaises(refusal) as raised:
                        call()
                    self.assertLess(time.monotonic() - started, self.BOUND + 20)
                    self.assertEqual(message, str(raised.exception))


class TimeStamp(unittest.TestCase):
    """The signing step as the build runs it (the configuration's
    signing_inputs.py, then sign_executable.py) on a small program of
    ours: the servers in order, each within its bound."""
    BOUND = 2  # seconds, QUENFOLD_SIGN_TIMESTAMP_TIMEOUT

    @classmethod
    def setUpClass(cls):
        cls.scratch = ScratchTree()
        cls.tree = cls.scratch.__enter__()
        cls.given = make_credentials(cls.tree)
        cls.authority = timestamp_server.TimeStampAuthority(cls.tree)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.__exit__(None, None, None)

    def sign(self, name, servers, tsa_ca=None, leftovers=()):
        """Signs a copy of winprobe.exe in a folder of its own, beside the leftovers (files of 12,288 bytes, as a
        killed osslsigncode leaves); (the signing step's result, seconds taken, folder)."""
        folder = self.tree / name.replace(" ", "-")
        folder.mkdir()
        exe = folder / "program.exe"
        shutil.copy(WINPROBE, exe)
        for leftover in leftovers:
            (folder / leftover).write_bytes(WINPROBE.read_bytes()[:12288])
        config = folder / "signing.json"
        done = subprocess.run(
            [sys.executable, SOURCE / "cmake" / "signing_inputs.py", config, f"--certificate={self.given['p12']}",
             f"--password-file={self.given['password']}", f"--ca={self.given['ca'].certificate}",
             f"--tsa-ca={self.authority.ca.certificate if tsa_ca is None else tsa_ca}",
             f"--servers={';'.join(servers)}", f"--timeout={self.BOUND}", "--osslsigncode=osslsigncode",
             "--openssl=openssl", "--description=Brellix Quenfold Setup"], capture_output=True, text=True)
        self.assertEqual(0, done.returncode, done.stderr)
        started = time.monotonic()
        done = subprocess.run([sys.executable, SOURCE / "cmake" / "sign_executable.py", config, exe],
                              capture_output=True, text=True, timeout=120)
        return done, time.monotonic() - started, folder

    def test_a_silent_server_then_a_good_one_stamps_within_the_bound(self):
        with timestamp_server.SilentServer() as silent, timestamp_server.TimeStampServer(self.authority) as good:
            done, seconds, folder = self.sign("silent then good", [silent.url, good.url])
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertLess(seconds, self.BOUND + 20)
        self.assertEqual((1, 1), (len(silent.connections), good.requests))
        verified = subprocess.run(["osslsigncode", "verify", "-CAfile", str(self.given["ca"].certificate),
                                   "-TSA-CAfile", str(self.authority.ca.certificate), "-in",
                                   str(folder / "program.exe")], capture_output=True, text=True)
        self.assertEqual(0, verified.returncode, verified.stdout + verified.stderr)
        self.assertIn("Timestamp Server Signature verification: ok", verified.stdout)
        self.assertEqual(["program.exe", "signing.json"], sorted(path.name for path in folder.iterdir()))

    def test_what_a_killed_build_left_is_replaced(self):
        done, _, folder = self.sign("after a killed build", [],
                                    leftovers=("program.exe.signing", "program.exe.stamping"))
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual(["program.exe", "signing.json"], sorted(path.name for path in folder.iterdir()))
        verified = verification(folder / "program.exe", self.given["ca"].certificate)
        self.assertEqual(0, verified.returncode, verified.stdout + verified.stderr)

    def test_no_server_stamps_and_nothing_is_left(self):
        refused = timestamp_server.unused_url()
        with timestamp_server.SilentServer() as silent, timestamp_server.TimeStampServer() as failing, \
                timestamp_server.TimeStampServer(self.authority) as good:
            cases = [
                ("silent alone", [silent.url], None,
                 [f"{silent.url}: no answer within {self.BOUND} s"]),
                ("refused, failing, silent", [refused, failing.url, silent.url], None,
                 [f"{refused}: Connection refused", f"{failing.url}: received error (code=500",
                  f"{silent.url}: no answer within {self.BOUND} s"]),
                ("a stamp of an authority no one trusts", [good.url], self.given["ca"].certificate,
                 [f"{good.url}: stamped, but the time stamp does not verify (unable to get local issuer certificate)"]),
            ]
            for name, servers, tsa_ca, answers in cases:
                with self.subTest(name):
                    done, seconds, folder = self.sign(name, servers, tsa_ca)
                    self.assertNotEqual(0, done.returncode)
                    self.assertLess(seconds, self.BOUND * servers.count(silent.url) + 20)
                    message = done.stderr
                    self.assertIn("No time-stamp server of QUENFOLD_SIGN_TIMESTAMP_URL stamped the signature:\n",
                                  message)
                    for answer in answers:
                        self.assertIn(f"\n  {answer}", message)
                    self.assertIn(f"The unsigned {folder / 'program.exe'} was removed.", message)
                    self.assertEqual(["signing.json"], sorted(path.name for path in folder.iterdir()))


if __name__ == "__main__":
    unittest.main()
