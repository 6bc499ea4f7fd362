"""The release workflow, as a maker runs it for the next version: a new
launcher version and a new 64-bit product code (a major upgrade), packages
built to match as real ones are (a welcome dialog waiting for Install, a
launch condition this machine does not meet), signed with a key generated
in a token (SoftHSM2) and a test CA's certificate kept on it, time-stamped
by the second of two time-stamp servers on 127.0.0.1, the first of which
never answers (QUENFOLD_SIGN_TIMESTAMP_TIMEOUT bounds it). It passes unattended within a bound,
with every check of the launcher's own part done and the installations
that only our development packages can finish skipped, and leaves a
release folder with the signed executable, its report and their sums. The
signature still verifies after the certificate expired, where one without
a time stamp does not; the PIN is nowhere in the build tree, the release
folder or the output. The release folder step then refuses what was not
tested, changing nothing in the folder."""
import hashlib
import json
import os
import re
import secrets
import signal
import subprocess
import unittest

import pefile

import certificates
import software_token
import timestamp_server
import wizard_packages
from configure import ScratchTree, tracked_copy

VERSION = "2.0.0.1"
PRODUCT_X64 = "{7D3E91A4-2C5B-4F08-9A6E-1B4C8D2F5E73}"

RELEASE_FILES = ["Q7QuenfoldSetupBootEN.exe", "SHA256SUMS", "release-report.md"]
# Configure, build and the whole Windows suite; a hang fails here, not in CI.
WORKFLOW_SECONDS = 15 * 60
# What the time-stamp server that never answers is given (QUENFOLD_SIGN_TIMESTAMP_TIMEOUT).
SILENT_SECONDS = 2
# Checks of the launcher's part that must have run, not been skipped.
LAUNCHER_CHECKS = [
    "test_deployment.Outlook32Deployment.test_hands_the_package_over_in_a_folder_of_its_own",
    "test_deployment.Outlook64Deployment.test_hands_the_package_over_in_a_folder_of_its_own",
    "test_deployment.PolishEdition.test_refused_with_nothing_written_or_started",
    "test_fault_survey.WindowsTemporaryFolder.test_full_disk",
    "test_outlook_probe.BothBitnesses.test_the_64_bit_marker_wins",
    "test_outlook_probe.NoOutlook.test_missing_outlook_message_and_nothing_written",
    "test_deployment.Outlook32Deployment.test_reinstallation_hands_over_the_package_to_reinstall",
    "test_call_sequence.FreshAndReinstall.test_fresh_installation",
    "test_call_sequence.FreshAndReinstall.test_reinstallation",
    "test_planted_libraries.PlantedInstaller.test_never_started_for_a_fresh_installation",
    "test_planted_libraries.PlantedInstaller.test_never_started_for_a_reinstallation",
    "test_planted_libraries.Reinstallation.test_reinstall_among_planted_libraries",
    "test_fault_survey.UsersTemporaryFolder.test_another_program_replaces_the_package_as_soon_as_it_is_whole",
    "test_fault_survey.TwoLaunchersAtOnce.test_both_started_at_the_same_moment",
    "test_resources.InterfaceLanguageWith32BitOutlook.test_package_is_found_in_each_locale",
    "test_installer_environment.InstallerEnvironment.test_fresh_installation",
    "test_installer_environment.InstallerEnvironment.test_reinstallation",
    "test_fault_survey.UsersEnvironment.test_hostile_values",
]
# What a release skips: the installations only our packages finish, and
# this very release.
SKIPPED = [
    "test_deployment.Outlook32Deployment.test_installation_completes_and_the_reinstallation_restores_a_removed_file",
    "test_deployment.Outlook64Deployment.test_installation_completes_and_the_reinstallation_restores_a_removed_file",
    "test_release_with_wizard_packages.ReleaseWithWizardPackages.test_passes_unattended_with_the_launchers_checks_done",
]


def release_inputs(tree):
    """The next version's sources and packages, a token with the signing key
    and its certificate, a test CA and a time-stamp authority in tree; the
    release's environment (without the server, which the test starts)."""
    source = tree / "src"
    source.mkdir()
    tracked_copy(source)
    editions_file = source / "app" / "editions.json"
    editions = json.loads(editions_file.read_text())
    editions["x64"]["productCode"] = PRODUCT_X64
    editions_file.write_text(json.dumps(editions, indent=2))
    packages = tree / "packages"
    packages.mkdir()
    package_version = VERSION.rsplit(".", 1)[0]
    # A PIN of this run alone: found anywhere, it leaked from this release.
    token = software_token.SoftwareToken(tree, pin=f"Pin-{secrets.randbelow(10 ** 10):010d}")
    ca = certificates.CertificateAuthority(tree, "ca", "/CN=Brellix release test CA")
    certificate = ca.issue(token.request("/CN=Brellix release test", tree / "signing.csr"), tree / "signing.pem")
    authority = timestamp_server.TimeStampAuthority(tree)
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUENFOLD_")}
    env.update(token.environment)
    env.update(QUENFOLD_VERSION=VERSION,
               QUENFOLD_PACKAGE_X64=str(wizard_packages.make(packages, "x64", package_version, source)),
               QUENFOLD_PACKAGE_X86=str(wizard_packages.make(packages, "x86", package_version, source)),
               QUENFOLD_SIGN_CERTIFICATE=token.store_certificate(certificate, "Brellix release test certificate"),
               QUENFOLD_SIGN_KEY=token.key_uri, QUENFOLD_SIGN_PKCS11_MODULE=software_token.MODULE,
               QUENFOLD_SIGN_PASSWORD_FILE=str(token.pin_file), QUENFOLD_SIGN_CA=str(ca.certificate),
               QUENFOLD_SIGN_TSA_CA=str(authority.ca.certificate))
    return source, env, token, certificate, authority


def verify(exe, env, at=None):
    """osslsigncode verify with the test CA and the time-stamp CA, at a given time (seconds since the epoch)."""
    command = ["osslsigncode", "verify", "-CAfile", env["QUENFOLD_SIGN_CA"], "-TSA-CAfile", env["QUENFOLD_SIGN_TSA_CA"],
               "-in", str(exe)] + (["-time", str(at)] if at else [])
    return subprocess.run(command, capture_output=True, text=True)


def snapshot(folder):
    """Each file's bytes and modification time."""
    return {path.name: (path.read_bytes(), path.stat().st_mtime_ns) for path in folder.iterdir()}


@unittest.skipIf(os.environ["QUENFOLD_MAKER_PACKAGES"] == "1",
                 "run from a build of our development packages: inside the release it would release itself again")
class ReleaseWithWizardPackages(unittest.TestCase):
    def test_passes_unattended_with_the_launchers_checks_done(self):
        with ScratchTree() as tree:
            source, env, token, certificate, authority = release_inputs(tree)
            with timestamp_server.SilentServer() as silent, timestamp_server.TimeStampServer(authority) as server:
                env["QUENFOLD_SIGN_TIMESTAMP_URL"] = f"{silent.url};{server.url}"
                env["QUENFOLD_SIGN_TIMESTAMP_TIMEOUT"] = str(SILENT_SECONDS)
                output = self.release(source, env)
            self.assertEqual((1, 1), (len(silent.connections), server.requests))

            dist = source / "build" / "release" / "dist"
            lines = output.strip().splitlines()
            self.assertEqual(f"The release is in {dist}", lines[-1])
            self.assertNotIn("Warning", lines[-2])
            self.assertFalse((source / "build" / "release" / "wine").exists(), "the Wine prefixes outlived the run")
            self.assertEqual(RELEASE_FILES, sorted(path.name for path in dist.iterdir()))
            exe, report = dist / "Q7QuenfoldSetupBootEN.exe", dist / "release-report.md"
            self.assertEqual(f"{hashlib.sha256(exe.read_bytes()).hexdigest()}  {exe.name}\n"
                             f"{hashlib.sha256(report.read_bytes()).hexdigest()}  {report.name}\n",
                             (dist / "SHA256SUMS").read_text())
            self.assertStampedAndVerifiedAfterExpiry(exe, env, token, certificate, tree)
            fixed = pefile.PE(str(exe)).VS_FIXEDFILEINFO[0]
            self.assertEqual((0x00020000, 0x00000001), (fixed.FileVersionMS, fixed.FileVersionLS))
            text = report.read_text()

            self.assertEqual([], token.files_holding_pin(source / "build", dist), "files holding the PIN")
            self.assertNotIn(token.pin, output)
            # The positive control: the same scan finds the PIN in its own file.
            self.assertEqual([str(token.pin_file)], token.files_holding_pin(token.folder))

            self.assertReleaseFolderRefusesWhatWasNotTested(source, env, dist)

        for line in ('| file version | 2.0.0.1 ("2,0,0,1") |', '| product version | 2.0.0.1 ("2,0,0,1") |',
                     "| source commit | none: the source tree is no git checkout |",
                     "| signer | /CN=Brellix release test |", "| signer's issuer | /CN=Brellix release test CA |",
                     "| verified | yes |"):
            self.assertIn(line + "\n", text)
        self.assertRegex(text, r"\| 64-bit \(MSI 128\) \| wizard-x64\.msi \|[^\n]*\| x64 \| %s \|[^|]*\| 2\.0\.0 \|"
                         r"[^|]*\| unsigned \|" % re.escape(PRODUCT_X64))
        self.assertRegex(text, r"\| time stamp \| \w+ +\d+ [\d:]+ \d{4} GMT, by /CN=Brellix test time-stamp authority "
                               r"\(issued by /CN=Brellix test time-stamp CA\) \|")
        outcomes = {case: result for _, case, result in re.findall(r"^\| ([\w.]+) \| ([\w.]+) \| ([^|]+) \|$", text,
                                                                    re.M)}
        self.assertEqual({name: "ok" for name in LAUNCHER_CHECKS},
                         {name: outcomes.get(name) for name in LAUNCHER_CHECKS})
        skipped = {name: result for name, result in outcomes.items() if result.startswith("skipped")}
        self.assertEqual(sorted(SKIPPED), sorted(skipped))
        self.assertTrue(all(len(result) > len("skipped: ") for result in skipped.values()), skipped)

    def release(self, source, env):
        """Runs the release workflow, within its bound; its output."""
        # Its own session: a release that runs too long is ended whole,
        # its tests and Wine programs with it.
        release = subprocess.Popen(["cmake", "--workflow", "--preset", "release"], cwd=source, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
        try:
            output, _ = release.communicate(timeout=WORKFLOW_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(release.pid, signal.SIGKILL)
            output, _ = release.communicate()
            self.fail(f"the release ran past {WORKFLOW_SECONDS} s: {output[-3000:]!r}")
        self.assertEqual(0, release.returncode, output[-6000:])
        return output

    def assertStampedAndVerifiedAfterExpiry(self, exe, env, token, certificate, tree):
        """Verified now and after the certificate's notAfter, where the same signature without a time stamp fails."""
        after_expiry = certificates.not_after(certificate) + 24 * 3600
        for at in (None, after_expiry):
            verified = verify(exe, env, at)
            self.assertEqual(0, verified.returncode, verified.stdout + verified.stderr)
            for line in ("Timestamp Server Signature verification: ok", "Signature verification: ok", "Succeeded"):
                self.assertIn(line + "\n", verified.stdout)
        unsigned, unstamped = tree / "unsigned.exe", tree / "unstamped.exe"
        subprocess.run(["osslsigncode", "remove-signature", "-in", str(exe), "-out", str(unsigned)], check=True,
                       capture_output=True)
        subprocess.run(["osslsigncode", "sign", "-pkcs11module", software_token.MODULE, "-key", token.key_uri,
                        "-certs", str(certificate), "-readpass", str(token.pin_file), "-h", "sha256", "-in",
                        str(unsigned), "-out", str(unstamped)], check=True, capture_output=True, env=env)
        self.assertEqual(0, verify(unstamped, env).returncode)
        expired = verify(unstamped, env, after_expiry)
        self.assertNotEqual(0, expired.returncode)
        self.assertIn("Error: certificate has expired", expired.stdout)
        self.assertIn("Signature verification: failed", expired.stdout)

    def assertReleaseFolderRefusesWhatWasNotTested(self, source, env, dist):
        """The release folder step alone, after a passing release: an executable
        not the tested one, a source changed since, a later partial test run."""
        build = source / "build" / "release"
        before = snapshot(dist)

        def release_folder(*fragments):
            done = subprocess.run(["cmake", "--build", "--preset", "release-folder"], cwd=source, env=env,
                                  capture_output=True, text=True, timeout=300)
            self.assertNotEqual(0, done.returncode, done.stdout)
            said = " ".join((done.stdout + done.stderr).split())
            for fragment in fragments:
                self.assertIn(fragment, said)
            self.assertEqual(before, snapshot(dist))

        exe = build / "Q7QuenfoldSetupBootEN.exe"
        tested = exe.read_bytes()
        exe.write_bytes(tested + b"\0")
        release_folder(f"{exe} (SHA-256 {hashlib.sha256(tested + bytes(1)).hexdigest()}) is not the one the tests "
                       f"ran on (SHA-256 {hashlib.sha256(tested).hexdigest()})",
                       "run the whole release workflow again", "No release folder written.")
        exe.write_bytes(tested)

        changed = source / "app" / "setup_edition.cpp"
        original, times = changed.read_text(), changed.stat()
        changed.write_text(original + "\n")
        release_folder("The executable is out of date with its sources or inputs (the build would redo",
                       "Building CXX object app/CMakeFiles/quenfold_app.dir/setup_edition.cpp.obj",
                       "No release folder written.")
        changed.write_text(original)
        os.utime(changed, ns=(times.st_atime_ns, times.st_mtime_ns))

        partial = subprocess.run(["ctest", "--preset", "release", "-R", "^pe\\.executable$"], cwd=source, env=env,
                                 capture_output=True, text=True, timeout=300)
        self.assertEqual(0, partial.returncode, partial.stdout[-3000:])
        release_folder("The last test run did not pass every test of the suite (without a result: ",
                       "e2e.test_deployment", "No release folder written.")

if __name__ == "__main__":
    unittest.main()
