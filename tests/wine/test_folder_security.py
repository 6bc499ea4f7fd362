"""The security the launcher gives its package folder, under Wine's real
access check: a token restricted like a standard user's (Administrators
for deny only) may neither add, change, remove nor re-secure anything;
the administrator's token has full control. Wine gives no program a
SYSTEM token, so SYSTEM's full control is read from the descriptor's
entries, beside the owner and the protection from inheritance."""
import os
import unittest

from wine_harness import prefix as prefixes
from wine_harness.scenario import FILE_ALL_ACCESS, INHERITED_BY_FILES_AND_FOLDERS, SE_DACL_PRESENT, SE_DACL_PROTECTED

PROGRAM = os.environ["QUENFOLD_FOLDER_SECURITY_PROGRAM"]
RIGHTS = ("add-file", "add-subfolder", "write", "append", "delete", "delete-child", "write-dac", "write-owner")
ACCESS_ALLOWED = 0


class FolderSecurity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        prefix = prefixes.scenario(f"folder-security-{os.getpid()}", prefixes.variant("bare"))
        try:
            cls.lines = prefix.run([PROGRAM]).stdout.splitlines()
        finally:
            prefix.remove()
        cls.granted = {tuple(line.split()[:2]): int(line.split()[2], 16) for line in cls.lines
                       if line.startswith(("administrator ", "standard-user "))}

    def test_a_standard_user_can_change_nothing(self):
        self.assertEqual({right: 0 for right in RIGHTS + ("maximum",)},
                         {right: self.granted[("standard-user", right)] for right in RIGHTS + ("maximum",)})

    def test_administrators_have_full_control(self):
        self.assertEqual(FILE_ALL_ACCESS, self.granted[("administrator", "maximum")])
        for right in RIGHTS:
            self.assertNotEqual(0, self.granted[("administrator", right)], right)

    def test_owned_by_administrators_protected_and_only_system_and_administrators_entered(self):
        self.assertIn("owner S-1-5-32-544", self.lines)
        [control] = [line for line in self.lines if line.startswith("control ")]
        bits = int(control.split()[1], 16)
        self.assertEqual(SE_DACL_PRESENT | SE_DACL_PROTECTED, bits & (SE_DACL_PRESENT | SE_DACL_PROTECTED))
        self.assertEqual([f"entry type {ACCESS_ALLOWED} flags {INHERITED_BY_FILES_AND_FOLDERS:02x} mask "
                          f"{FILE_ALL_ACCESS:08x} {sid}" for sid in ("S-1-5-18", "S-1-5-32-544")],
                         [line for line in self.lines if line.startswith("entry ")])


if __name__ == "__main__":
    unittest.main()
