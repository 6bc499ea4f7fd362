"""The release workflow, as a maker runs it, with packages built as real
ones are (a welcome dialog waiting for Install, a launch condition this
machine does not meet): it passes unattended within a bound, with every
check of the launcher's own part done and the installations that only our
development packages can finish skipped."""
import os
import re
import signal
import subprocess
import unittest

import wizard_packages
from configure import ScratchTree, tracked_copy

# Configure, build and the whole Windows suite; a hang fails here, not in CI.
WORKFLOW_SECONDS = 15 * 60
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
]
# What a release skips: the installations only our packages finish, and
# this very release.
SKIPPED = [
    "test_deployment.Outlook32Deployment.test_installation_completes_and_the_reinstallation_restores_a_removed_file",
    "test_deployment.Outlook64Deployment.test_installation_completes_and_the_reinstallation_restores_a_removed_file",
    "test_release_with_wizard_packages.ReleaseWithWizardPackages.test_passes_unattended_with_the_launchers_checks_done",
]


@unittest.skipIf(os.environ["QUENFOLD_MAKER_PACKAGES"] == "1",
                 "run from a build of our development packages: inside the release it would release itself again")
class ReleaseWithWizardPackages(unittest.TestCase):
    def test_passes_unattended_with_the_launchers_checks_done(self):
        with ScratchTree() as tree:
            packages = tree / "packages"
            packages.mkdir()
            source = tree / "src"
            source.mkdir()
            tracked_copy(source)
            env = {k: v for k, v in os.environ.items() if not k.startswith("QUENFOLD_")}
            env.update(QUENFOLD_PACKAGE_X64=str(wizard_packages.make(packages, "x64")),
                       QUENFOLD_PACKAGE_X86=str(wizard_packages.make(packages, "x86")))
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
            log = (source / "build" / "release" / "Testing" / "Temporary" / "LastTest.log").read_text(
                errors="replace")

        outcomes = dict(re.findall(r"^\w+ \(([\w.]+)\) \.\.\. (ok|skipped|FAIL|ERROR)", log, re.M))
        self.assertEqual({name: "ok" for name in LAUNCHER_CHECKS},
                         {name: outcomes.get(name) for name in LAUNCHER_CHECKS})
        self.assertEqual(sorted(SKIPPED), sorted(name for name, outcome in outcomes.items() if outcome == "skipped"))


if __name__ == "__main__":
    unittest.main()
