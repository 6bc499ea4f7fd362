"""Finds, in `objdump -d` output (AT&T syntax), the instructions that may
write the head of the SEH handler chain, fs:[0]: a store to an fs-relative
operand unless its offset is a constant that keeps clear of the head."""
import re

HEAD_BYTES = 4
WIDEST_STORE = 16  # an SSE store; a store just below 2**32 wraps round into the head
PREFIXES = {"lock", "rep", "repz", "repe", "repnz", "repne", "data16", "addr16", "cs", "ds", "es", "fs", "gs", "ss"}
# Their last operand is only read; every other instruction's last operand is its destination.
READ_ONLY = re.compile(r"(cmps?|test|bt|push|call|nop)[bwl]?|j[a-z]+")
FS_CONSTANT = re.compile(r"%fs:(0x[0-9a-f]+)")


def operands(text):
    """The instruction's operands, split at the commas outside parentheses."""
    return re.split(r",(?![^(]*\))", text) if text else []


def may_hit_head(operand):
    if not operand.startswith("%fs:"):
        return False
    constant = FS_CONSTANT.fullmatch(operand)
    if constant is None:  # a register in the address, or nothing we can read
        return True
    offset = int(constant.group(1), 16)
    return not HEAD_BYTES <= offset <= 2**32 - WIDEST_STORE


def handler_chain_head_writes(disassembly):
    """The disassembly lines whose instruction may write fs:[0]."""
    found = []
    for line in disassembly.splitlines():
        fields = line.split("\t")
        if len(fields) < 3:  # headers, and the bytes of a long instruction's second line
            continue
        words = re.sub(r"<[^>]*>|#.*", "", fields[2]).split()
        while words and words[0] in PREFIXES:
            words.pop(0)
        if not words or READ_ONLY.fullmatch(words[0]):
            continue
        destination = operands("".join(words[1:]))[-1:]
        if destination and may_hit_head(destination[0]):
            found.append(line)
    return found
