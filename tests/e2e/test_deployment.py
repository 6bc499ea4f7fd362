"""Edition deployment on the real executable and real Windows Installer:
the Polish refusal, the package handed over in a folder of its own that
only administrators can change, and the installer started by its full
path. With any packages the launcher's part is checked and the installer
closed; with our development packages the installations are also seen
through. (The failures that must launch nothing are rows of the fault
survey.)"""
import unittest

from wine_harness import settings
from wine_harness.scenario import PACKAGE_NAME, POLISH_TEXT, PRODUCT_X64, PRODUCT_X86, USER_TEMP, LauncherScenario

# The payload file the development packages install.
PAYLOAD = {32: "C:\\Program Files (x86)\\Brellix Quenfold\\quenfold.txt",
           64: "C:\\Program Files\\Brellix Quenfold\\quenfold.txt"}


class Deployment:
    """Fresh installation, then reinstallation, of one edition (a mixin of
    the scenarios below, which name the machine and the bitness)."""

    @property
    def package(self):
        return settings.PACKAGE_X64 if self.bits == 64 else settings.PACKAGE_X86

    @property
    def product(self):
        return PRODUCT_X64 if self.bits == 64 else PRODUCT_X86

    def test_hands_the_package_over_in_a_folder_of_its_own(self):
        # Another program of the user left a file of the package's name where
        # the launcher once wrote it.
        planted = self.prefix.unix_path(USER_TEMP) / PACKAGE_NAME
        planted.write_bytes(b"another program's package")
        runs = [self.launch(expect_box=False)]
        first = self.assertLaunched(runs[0], self.package)
        self.close_installer()
        # The closed installer may have got as far as registering the product.
        installed = self.product in self.prefix.products()
        runs.append(self.launch(expect_box=False))
        again = self.assertLaunched(runs[1], self.package, reinstall=installed)
        self.close_installer()
        self.assertNotEqual(first.rsplit("\\", 1)[0], again.rsplit("\\", 1)[0], "two runs share a folder")
        self.assertEqual(2, len(self.package_folders()))
        self.assertEqual(b"another program's package", planted.read_bytes())
        # The installer keeps files of its own there; the launcher opens nothing.
        self.assertEqual([], [path for run in runs for path in run.server.opened_by_the_program()
                              if path.lower().startswith(USER_TEMP.lower() + "\\")])

    def test_reinstallation_hands_over_the_package_to_reinstall(self):
        self.register_product(self.bits)
        self.assertLaunched(self.launch(expect_box=False), self.package, reinstall=True)

    @unittest.skipIf(settings.MAKER_PACKAGES, "the maker's packages may not install unattended; our development "
                                              "packages show that the installation completes")
    def test_installation_completes_and_the_reinstallation_restores_a_removed_file(self):
        self.assertLaunched(self.launch(expect_box=False), self.package)
        self.wait_for_installer()
        self.assertIn(self.product, self.prefix.products(), "the installer did not install the product")
        payload = self.prefix.unix_path(PAYLOAD[self.bits])
        payload.unlink()

        self.assertLaunched(self.launch(expect_box=False), self.package, reinstall=True)
        self.wait_for_installer()
        self.assertTrue(payload.exists(), "the reinstallation did not restore the removed file")
        self.assertIn(self.product, self.prefix.products())


class Outlook32Deployment(Deployment, LauncherScenario):
    machine = "outlook32"
    bits = 32


class Outlook64Deployment(Deployment, LauncherScenario):
    machine = "outlook64"
    bits = 64


class PolishEdition(LauncherScenario):
    machine = "outlook32-polish32"

    def test_refused_with_nothing_written_or_started(self):
        before = self.prefix.products()
        run = self.launch()
        self.assertBox(run, POLISH_TEXT)
        self.assertEqual([], run.server.started_by_the_program())
        self.assertEqual([], self.temp_files())
        self.assertEqual([], self.package_folders())
        self.assertEqual(before, self.prefix.products())


class PolishEditionOfTheOtherBitness(LauncherScenario):
    machine = "outlook32-polish64"

    def test_does_not_stop_the_32_bit_edition(self):
        self.assertSetsUp(settings.PACKAGE_X86)


class Polish32With64BitOutlook(LauncherScenario):
    machine = "outlook64-polish32"

    def test_does_not_stop_the_64_bit_edition(self):
        self.assertSetsUp(settings.PACKAGE_X64)


if __name__ == "__main__":
    unittest.main()
