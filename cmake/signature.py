"""What `osslsigncode verify` makes of a signed file, an executable or a
package: its signer, its time stamp, and whether both verify.

osslsigncode's exit status alone does not tell: a time stamp whose
authority it cannot trust prints "Timestamp Server Signature verification:
failed" and still "Succeeded", exit 0. So the signature counts as verified
only with exit 0, "Signature verification: ok" and, when there is a time
stamp, its own line "ok" too."""
import dataclasses
import re
import subprocess

# One certificate as osslsigncode lists it.
CERTIFICATE = (r"Subject: (?P<subject>.*?)\n\s*Issuer : (?P<issuer>.*?)\n\s*Serial : (?P<serial>\w+)\n"
               r"\s*Certificate expiration date:\n\s*notBefore : (?P<not_before>.*?)\n\s*notAfter : (?P<not_after>.*?)\n")
SIGNER = re.compile(r"^Signer's certificate:\n.*?Signer #0:\n\s*" + CERTIFICATE, re.M | re.S)
STAMP_TIME = re.compile(r"^\s*Timestamp time: (.*)$", re.M)
# The authority is the first certificate of the chain the time stamp came with.
AUTHORITY = re.compile(r"^(?:Timestamp verified using|Failed timestamp certificate chain retrieved from the "
                       r"signature):\n.*?Signer #0:\n\s*" + CERTIFICATE, re.M | re.S)
STAMP_VERDICT = re.compile(r"^Timestamp Server Signature verification: (\w+)$", re.M)
VERDICT = re.compile(r"^Signature verification: (\w+)$", re.M)
ERROR = re.compile(r"^\s*(?:Error|Verify error): (.*)$", re.M)


@dataclasses.dataclass
class Signature:
    signer: dict  # subject, issuer, serial, not_before, not_after
    stamp_time: str  # "" without a time stamp
    authority: dict  # the time-stamp authority's certificate, {} without one
    verified: bool
    reason: str  # why it does not verify, "" when it does

    def stamp_text(self):
        if not self.stamp_time:
            return ""
        return f"{self.stamp_time}, by {self.authority.get('subject', '(unknown)')}" + (
            f" (issued by {self.authority['issuer']})" if self.authority else "")


def _errors(text):
    return "; ".join(dict.fromkeys(ERROR.findall(text)))


def read(text, status):
    """The signature as osslsigncode verify's output (both streams) and exit status tell."""
    if "No signature found" in text:
        return Signature({}, "", {}, False, "no signature")
    signer = SIGNER.search(text)
    stamp = STAMP_TIME.search(text)
    authority = AUTHORITY.search(text)
    stamp_verdict = STAMP_VERDICT.search(text)
    verdict = VERDICT.search(text)
    # The time stamp's errors stand before its verdict line, the signature's after it.
    stamp_part, signature_part = (text[:stamp_verdict.end()], text[stamp_verdict.end():]) if stamp_verdict else (
        "", text)
    reasons = []
    if stamp and (stamp_verdict is None or stamp_verdict.group(1) != "ok"):
        reasons.append(f"the time stamp does not verify ({_errors(stamp_part) or 'no verdict'})")
    if verdict is None or verdict.group(1) != "ok":
        reasons.append(f"the signature does not verify ({_errors(signature_part) or 'no verdict'})")
    if status != 0 and not reasons:
        reasons.append(f"osslsigncode verify failed ({_errors(text) or text.strip().splitlines()[-1:]})")
    return Signature(signer.groupdict() if signer else {}, stamp.group(1).strip() if stamp else "",
                     authority.groupdict() if authority else {}, not reasons, "; ".join(reasons))


def verify(path, osslsigncode, ca="", tsa_ca="", timeout=120):
    """Verifies the file's signature with the CA's and the time-stamp
    authority's CA's certificates, or the system's store where not given."""
    command = [osslsigncode, "verify", "-in", str(path)]
    if ca:
        command += ["-CAfile", str(ca)]
    if tsa_ca:
        command += ["-TSA-CAfile", str(tsa_ca)]
    try:
        done = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return Signature({}, "", {}, False, f"osslsigncode verify did not finish within {timeout} s")
    return read(done.stdout + done.stderr, done.returncode)
