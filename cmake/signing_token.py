"""A signing key in a token or HSM, reached through its PKCS#11 module:
the certificate read from the token (p11tool), and the key tried by one
signature made inside the token (OpenSSL's PKCS#11 engine, the same that
osslsigncode signs through).

The PIN goes from its file to the engine (-passin file:), never on a
command line. The token is logged in to once: a wrong PIN is reported,
never tried again, since a real token locks itself after a few. Nothing
waits on the token without a bound."""
import os
import pathlib
import re
import subprocess


# Seconds a token or HSM has to answer: generous, since a token may wait
# for a touch and a cloud HSM for its network.
TOKEN_SECONDS = 300
# What the maker does about a token that did not answer.
UNANSWERED = "connect the token or check the HSM's connection, touch the token if it asks to be touched, and try again"


class Refusal(Exception):
    """A signing input that cannot sign, with the fix."""


def openssl_reasons(text):
    """The reasons of OpenSSL's error lines (HEX:error:CODE:LIBRARY:FUNCTION:REASON:FILE:LINE:DATA), with their data."""
    reasons = []
    for fields in (line.split(":", 8) for line in text.splitlines() if re.match(r"^[0-9A-F]+:error:", line)):
        if len(fields) >= 6:
            data = fields[8].strip() if len(fields) == 9 else ""
            reasons.append(fields[5] + (f" ({data})" if data else ""))
    return "; ".join(dict.fromkeys(reasons))


def export_certificate(p11tool, module, uri, out):
    """Writes the certificate the pkcs11: URI names on the token to out (PEM), read with p11tool (its path)."""
    try:
        done = subprocess.run([p11tool, "--provider", module, "--export", uri], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=TOKEN_SECONDS)
    except subprocess.TimeoutExpired:
        raise Refusal(f"The token did not answer within {TOKEN_SECONDS} s: p11tool reading QUENFOLD_SIGN_CERTIFICATE="
                      f"{uri} through QUENFOLD_SIGN_PKCS11_MODULE={module} got no answer; {UNANSWERED}") from None
    if done.returncode == 0 and "BEGIN CERTIFICATE" in done.stdout:
        pathlib.Path(out).write_text(done.stdout)
        return
    said = " ".join(done.stderr.split()) or "no certificate"
    if "initialization error" in said:
        raise Refusal(f"QUENFOLD_SIGN_PKCS11_MODULE={module} does not load as a PKCS#11 module (p11tool: {said}): "
                      "give the token's or HSM's PKCS#11 library")
    raise Refusal(f"QUENFOLD_SIGN_CERTIFICATE={uri} names no certificate on a token of QUENFOLD_SIGN_PKCS11_MODULE="
                  f"{module} (p11tool: {said}): give the certificate's URI, which `p11tool --provider {module} "
                  "--list-all-certs` lists, or the certificate as a PEM file")


def check_key(openssl, module, uri, password_file, certificate, certificate_given, scratch):
    """Logs in to the token once with the PIN from the file and signs a
    challenge with the key; the certificate's public key must verify it.
    openssl is the path of the openssl command."""
    challenge, signature = pathlib.Path(scratch) / "challenge", pathlib.Path(scratch) / "challenge.sig"
    challenge.write_bytes(os.urandom(32))
    try:
        done = subprocess.run([openssl, "pkeyutl", "-sign", "-engine", "pkcs11", "-keyform", "engine", "-inkey", uri,
                               "-passin", f"file:{password_file}", "-in", str(challenge), "-out", str(signature)],
                              capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=TOKEN_SECONDS,
                              env={**os.environ, "PKCS11_MODULE_PATH": str(module)})
    except subprocess.TimeoutExpired:
        raise Refusal(f"The token did not answer within {TOKEN_SECONDS} s: openssl signing a challenge with "
                      f"QUENFOLD_SIGN_KEY={uri} through QUENFOLD_SIGN_PKCS11_MODULE={module} got no signature; "
                      f"{UNANSWERED}") from None
    said = done.stdout + done.stderr
    if done.returncode != 0 or not signature.exists() or signature.stat().st_size == 0:
        raise Refusal(_key_refusal(module, uri, password_file, said))
    verified = subprocess.run([openssl, "pkeyutl", "-verify", "-certin", "-inkey", str(certificate), "-in",
                               str(challenge), "-sigfile", str(signature)], capture_output=True, text=True)
    if verified.returncode != 0:
        raise Refusal(f"QUENFOLD_SIGN_KEY={uri} is not the key of the certificate in QUENFOLD_SIGN_CERTIFICATE="
                      f"{certificate_given}: a signature the token made with it does not verify with the "
                      "certificate's public key; give the certificate issued for this key, or the URI of the key it "
                      "was issued for")


def _key_refusal(module, uri, password_file, said):
    reasons = openssl_reasons(said) or " ".join(said.split())
    if "Unable to load module" in said:
        return (f"QUENFOLD_SIGN_PKCS11_MODULE={module} does not load as a PKCS#11 module ({reasons}): give the "
                "token's or HSM's PKCS#11 library")
    if re.search(r"invalid engine|could not load the shared library|dso not found", said, re.I):
        return (f"OpenSSL has no PKCS#11 engine ({reasons}), through which osslsigncode reaches a key in a token: "
                "install it (Debian: libengine-pkcs11-openssl)")
    if "No matching initialized token" in said:
        return (f"No token that QUENFOLD_SIGN_KEY={uri} names is present in QUENFOLD_SIGN_PKCS11_MODULE={module}: "
                f"connect the token, or correct the URI's token attributes (`p11tool --provider {module} "
                "--list-tokens` lists the tokens present)")
    if "PIN locked" in said:
        return (f"The token's PIN is locked, and nothing was tried (QUENFOLD_SIGN_PASSWORD_FILE={password_file}): "
                "unlock it with the token maker's tools")
    wrong_pin = re.search(r"PIN (incorrect|invalid|len range)", said)
    if wrong_pin:
        return (f"The PIN in QUENFOLD_SIGN_PASSWORD_FILE={password_file} is not the token's (the token said: "
                f"{wrong_pin.group(0)}): put the "
                "token's PIN on the file's first line. It was tried once and not again; a token locks itself after "
                "a few wrong PINs, so check the PIN before the next attempt")
    if "object not found" in said or "private key was not found" in said:
        return (f"QUENFOLD_SIGN_KEY={uri} names no private key on the token: give the key's URI, which "
                f"`p11tool --provider {module} --login --list-privkeys` or `pkcs11-tool --module {module} --login "
                "--list-objects --type privkey` lists")
    return f"The key QUENFOLD_SIGN_KEY={uri} did not sign in the token ({reasons}): check the token and its module"
