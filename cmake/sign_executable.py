"""Signs the linked executable in place, or removes it: an unsigned,
unstamped or unverified file must not stand where the signed one is
expected.

sign_executable.py CONFIG EXE

CONFIG is the build's signing.json (cmake/signing_inputs.py). The file is
signed under a temporary name (one signature: a token is logged in to
once, and given a generous bound to answer), then time-stamped by the
first of the servers that answers, each given at most the configured time
(a server that accepts and never answers would keep osslsigncode waiting
for ever), verified, and only then renamed to EXE. When servers are given
and none stamps, the build fails naming each server and its answer."""
import json
import pathlib
import subprocess
import sys

import signing_token
from signature import verify
from signing_token import openssl_reasons


class Failure(Exception):
    pass


def osslsigncode(config, *args, timeout=None):
    """osslsigncode's exit status and output; no input, so that nothing waits for a password."""
    done = subprocess.run([config["osslsigncode"]] + [str(a) for a in args], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=timeout)
    return done.returncode, (done.stdout + done.stderr).strip()


def answer_of(output):
    """What a time-stamp server answered, as osslsigncode's output tells."""
    reasons = openssl_reasons(output)
    if reasons:
        return reasons.split("; ")[0]  # the first is the cause; the rest say where it surfaced
    lines = [line for line in output.splitlines() if line.strip() and not line.startswith(
        ("PE checksum", "Connecting to", "Failed", "Use the"))]
    return "; ".join(lines) or "no time stamp"


def stamp(config, signed, stamped):
    """Adds the first server's time stamp that verifies; the path of the stamped file."""
    answers = []
    for server in config["servers"]:
        stamped.unlink(missing_ok=True)
        try:
            status, output = osslsigncode(config, "add", "-ts", server, "-h", "sha256", "-in", signed, "-out", stamped,
                                          timeout=config["timeout"])
        except subprocess.TimeoutExpired:
            answers.append(f"{server}: no answer within {config['timeout']} s")
            continue
        if status != 0 or not stamped.exists():
            answers.append(f"{server}: {answer_of(output)}")
            continue
        signature = verify(stamped, config["osslsigncode"], config["ca"], config["tsa_ca"])
        if signature.verified:
            return stamped
        answers.append(f"{server}: stamped, but {signature.reason}")
    stamped.unlink(missing_ok=True)
    raise Failure("No time-stamp server of QUENFOLD_SIGN_TIMESTAMP_URL stamped the signature:\n  "
                  + "\n  ".join(answers) + "\nGive a server that answers (QUENFOLD_SIGN_TIMESTAMP_URL), a longer "
                  "QUENFOLD_SIGN_TIMESTAMP_TIMEOUT, or, for a stamp that does not verify, its authority's CA as "
                  "QUENFOLD_SIGN_TSA_CA")


def sign(config, exe, signed, stamped):
    try:
        status, output = osslsigncode(config, "sign", *config["credentials"], "-h", "sha256", "-n",
                                      config["description"], "-in", exe, "-out", signed,
                                      timeout=signing_token.TOKEN_SECONDS)
    except subprocess.TimeoutExpired:
        waited = (f"the token or HSM of QUENFOLD_SIGN_PKCS11_MODULE={config['module']} did not answer; "
                  f"{signing_token.UNANSWERED}" if config["module"] else "it did not answer")
        raise Failure(f"osslsigncode sign did not finish within {signing_token.TOKEN_SECONDS} s: {waited}") from None
    if status != 0 or not signed.exists():
        raise Failure(f"Signing failed. osslsigncode said:\n{output}")
    if config["servers"]:
        stamp(config, signed, stamped).replace(exe)  # only a stamp that verifies comes back
        return
    signature = verify(signed, config["osslsigncode"], config["ca"], config["tsa_ca"])
    if not signature.verified:
        raise Failure(f"The signature made does not verify: {signature.reason}. Check QUENFOLD_SIGN_CA and "
                      "QUENFOLD_SIGN_TSA_CA")
    signed.replace(exe)


def remove(*paths):
    for path in paths:
        path.unlink(missing_ok=True)


def main(config_file, exe):
    config = json.loads(pathlib.Path(config_file).read_text())
    exe = pathlib.Path(exe)
    signed, stamped = exe.with_name(exe.name + ".signing"), exe.with_name(exe.name + ".stamping")
    remove(signed, stamped)  # what a killed build left: osslsigncode does not overwrite a file
    try:
        sign(config, exe, signed, stamped)
    except Failure as failure:
        exe.unlink(missing_ok=True)
        sys.exit(f"{failure}\nThe unsigned {exe} was removed.")
    finally:
        remove(signed, stamped)


if __name__ == "__main__":
    main(*sys.argv[1:])
