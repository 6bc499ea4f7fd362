"""A build of the product alone asks only for the tools it uses: the
development packages' tools only when it makes them, and none of the tests'
tools, nor osslsigncode when it does not sign."""
import os
import re
import unittest

from configure import ScratchTree, cmake_build, cmake_configure

PACKAGE_X64 = os.environ["QUENFOLD_EMBEDDED_X64"]
PACKAGE_X86 = os.environ["QUENFOLD_EMBEDDED_X86"]
TOOLS = ("msiinfo", "wixl", "msibuild", "osslsigncode", "makensis", "gtest")


def looked_for(cache_file):
    """The tools a configuration looked for: those a cache entry names, or whose path it holds."""
    entries = re.findall(r"^([A-Za-z_][^:#\n]*):[A-Z]+=(.*)$", cache_file.read_text(), re.M)
    return {tool for tool in TOOLS for name, value in entries
            if tool in name.lower() or value.endswith(f"/{tool}")}


class ProductBuild(unittest.TestCase):
    def test_looks_only_for_what_it_uses(self):
        cases = [
            ("the maker's packages", dict(QUENFOLD_PACKAGE_X64=PACKAGE_X64, QUENFOLD_PACKAGE_X86=PACKAGE_X86),
             {"msiinfo"}),
            ("the development packages", {}, {"msiinfo", "wixl", "msibuild"}),
        ]
        for name, packages, tools in cases:
            with self.subTest(name), ScratchTree() as tree:
                done = cmake_configure(tree / "build", **packages)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual(tools, looked_for(tree / "build" / "CMakeCache.txt"))
                done = cmake_build(tree / "build", target="all")
                self.assertEqual(0, done.returncode, done.stdout[-3000:])
                self.assertIn("| signed | no |", (tree / "build" / "release-report.md").read_text())


if __name__ == "__main__":
    unittest.main()
