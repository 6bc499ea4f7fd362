"""The stack guard of a program built like the launcher, under Wine: seeded
before static initialisation, different in every process, and a smashed
buffer ends the process with STATUS_STACK_BUFFER_OVERRUN."""
import os
import unittest

from wine_harness import prefix as prefixes

PROGRAM = os.environ["QUENFOLD_STACK_GUARD_PROGRAM"]


class StackGuard(unittest.TestCase):
    def setUp(self):
        self.prefix = prefixes.scenario(f"{self.id()}-{os.getpid()}", prefixes.variant("bare"))
        self.addCleanup(self.prefix.remove)

    def guards(self):
        done = self.prefix.run([PROGRAM])
        lines = dict(line.split() for line in done.stdout.splitlines())
        return lines["static"], lines["winmain"]

    def test_seeded_before_static_initialisation_and_new_in_each_process(self):
        first, second = self.guards(), self.guards()
        self.assertEqual(first[0], first[1], "the guard changed after static initialisation")
        self.assertEqual(second[0], second[1])
        self.assertNotEqual(first[0], second[0], "two processes share one guard: it was never seeded")

    def test_smashed_stack_ends_the_process(self):
        done = self.prefix.run([PROGRAM, "overflow-far-beyond-eight-bytes-over-the-guard-and-the-return-address"],
                               check=False)
        self.assertIn("overflowing", done.stdout)
        self.assertNotIn("returned", done.stdout)
        # Wine hands the low byte of the exit code to the Unix side.
        self.assertEqual(0xC0000409 & 0xFF, done.returncode)


if __name__ == "__main__":
    unittest.main()
