"""The handler-chain check on real code: a small object assembled now, one
function per instruction, read back through objdump as the launcher is."""
import pathlib
import re
import subprocess
import tempfile
import unittest

from handler_chain_writes import handler_chain_head_writes

# function: (instruction, whether it may write fs:[0])
CASES = {
    "store_to_head": ("mov %esp, %fs:0", True),
    "constant_to_head": ("movl $-1, %fs:0", True),
    "store_through_register": ("mov %edx, %fs:(%eax)", True),
    "store_through_register_and_offset": ("mov %edx, %fs:0x14(%eax)", True),
    "pop_into_head": ("popl %fs:0", True),
    "exchange_with_head": ("xchg %eax, %fs:0", True),
    "locked_add_through_register": ("lock xadd %eax, %fs:(%ebx)", True),
    "byte_into_head": ("movb $1, %fs:3", True),
    "store_wrapping_round_into_head": ("movl %eax, %fs:-2", True),
    "store_to_stack_limit": ("mov %eax, %fs:0x8", False),
    "store_to_arbitrary_slot": ("mov %eax, %fs:0x14", False),
    "read_head": ("mov %fs:0, %eax", False),
    "push_head": ("pushl %fs:0", False),
    "compare_head": ("cmpl %eax, %fs:0", False),
    "read_through_register": ("mov %fs:(%eax), %edx", False),
    "read_self_pointer": ("mov %fs:0x18, %eax", False),
    "store_outside_fs": ("mov %eax, 0", False),
}


def disassembled_functions(source):
    """{function: its disassembly} of the assembled source."""
    with tempfile.TemporaryDirectory() as folder:
        obj = pathlib.Path(folder) / "cases.o"
        subprocess.run(["i686-w64-mingw32-as", "-o", str(obj), "-"], input=source, text=True, check=True)
        text = subprocess.run(["i686-w64-mingw32-objdump", "-d", str(obj)], capture_output=True, text=True,
                              check=True).stdout
    parts = re.split(r"^[0-9a-f]+ <(\w+)>:$", text, flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


class HandlerChainWrites(unittest.TestCase):
    def test_flags_exactly_the_stores_that_may_reach_the_head(self):
        source = "".join(f"{name}:\n\t{instruction}\n\tret\n" for name, (instruction, _) in CASES.items())
        functions = disassembled_functions(source)
        self.assertEqual({name: flagged for name, (_, flagged) in CASES.items()},
                         {name: len(handler_chain_head_writes(code)) == 1 for name, code in functions.items()})


if __name__ == "__main__":
    unittest.main()
