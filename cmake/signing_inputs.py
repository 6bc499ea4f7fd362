"""The signing inputs, checked at configuration and written down for the
signing step. What cannot sign, or would sign with a certificate Windows
rejects, stops the configuration, not the end of a build; each refusal
names the variable and the fix.

signing_inputs.py CONFIG [--certificate C --key K --password-file P --module M --ca A --tsa-ca T
                          --servers URL;URL --timeout S --osslsigncode O --openssl O --p11tool P
                          --description D]

The key is a PEM file, a pkcs11: URI (with the module), or none when C is a
PKCS#12 file; the certificate is a PEM file (the signing certificate first,
then its chain), a PKCS#12 file or a pkcs11: URI. Without a certificate the
build is unsigned. CONFIG (JSON) gets what cmake/sign_executable.py signs
with, and the SHA-256 of each file it signs with, so that a renewed
certificate at the same path changes it; it is rewritten only when it
changes, and the link depends on it. Passwords and PINs are read from their
file by openssl and osslsigncode, never given on a command line, and
nothing here writes or digests them."""
import argparse
import hashlib
import json
import pathlib
import re
import ssl
import subprocess
import sys
import tempfile
import time

from signing_token import Refusal, check_key, export_certificate, openssl_reasons

PEM_CERTIFICATE = re.compile(r"-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----\n?", re.S)


def openssl(program, *args):
    """openssl's output, or a Refusal-ready (None, what it said)."""
    done = subprocess.run([program] + [str(a) for a in args], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    said = openssl_reasons(done.stderr) or " ".join(done.stderr.split())
    return (done.stdout, "") if done.returncode == 0 else (None, said)


def password(args):
    return ["-passin", f"file:{args.password_file}" if args.password_file else "pass:"]


def certificates_of(args, scratch):
    """The signing certificate and the chain that comes with it, as PEM texts."""
    given = args.certificate
    if given.startswith("pkcs11:"):
        export_certificate(args.p11tool, args.module, given, scratch / "token-certificate.pem")
        return (scratch / "token-certificate.pem").read_text(), ""
    if args.key:
        text = pathlib.Path(given).read_text(errors="replace")
        found = PEM_CERTIFICATE.findall(text)
        _, said = openssl(args.openssl, "x509", "-in", given, "-noout")
        if not found or said:
            raise Refusal(f"QUENFOLD_SIGN_CERTIFICATE={given} is no PEM certificate ({said or 'none in it'}): give "
                          "a PEM certificate with QUENFOLD_SIGN_KEY, or a PKCS#12 file without it")
        return found[0], "".join(found[1:])
    # openssl 3 opens PKCS#12 files of older encryption only with -legacy.
    for legacy in ([], ["-legacy"]):
        opened = [args.openssl, "pkcs12", *legacy, "-in", given, *password(args), "-nokeys"]
        leaf, said = openssl(*opened, "-clcerts")
        if leaf is not None:
            if not PEM_CERTIFICATE.search(leaf):
                raise Refusal(f"QUENFOLD_SIGN_CERTIFICATE={given} holds no signing certificate (a PKCS#12 file of "
                              "the key alone): export it again with the certificate and its chain beside the key")
            chain, _ = openssl(*opened, "-cacerts")
            return PEM_CERTIFICATE.search(leaf).group(0), "".join(PEM_CERTIFICATE.findall(chain or ""))
    if re.search(r"[Mm]ac verify|invalid password", said):
        raise Refusal(f"QUENFOLD_SIGN_CERTIFICATE={given} does not open with the password in "
                      f"QUENFOLD_SIGN_PASSWORD_FILE={args.password_file}: wrong password (openssl: {said}); the file "
                      "holds the password on its first line")
    raise Refusal(f"QUENFOLD_SIGN_CERTIFICATE={given} is no PKCS#12 file that openssl opens ({said}): give a PKCS#12 "
                  "(.p12, .pfx) file, or a PEM certificate with QUENFOLD_SIGN_KEY")


def extension(name, listing):
    """The value of the extension in openssl x509 -ext's listing (a match, its group 1), in whatever order the
    certificate holds them; None without it."""
    return re.search(rf"^X509v3 {name}:.*\n\s*(.*)$", listing, re.M)


def check_certificate(args, leaf, chain):
    """Valid now, for code signing, no CA's, and issued by a CA that is trusted."""
    named = f"The certificate in QUENFOLD_SIGN_CERTIFICATE={args.certificate}"
    dates, _ = openssl(args.openssl, "x509", "-in", leaf, "-noout", "-startdate", "-enddate")
    start, end = (ssl.cert_time_to_seconds(value) for value in re.findall(r"=(.*)", dates))
    validity = f"valid from {time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime(start))} to " \
               f"{time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime(end))}"
    if time.time() < start:
        raise Refusal(f"{named} is not valid yet ({validity}): give a certificate that is valid now")
    if time.time() > end:
        raise Refusal(f"{named} has expired ({validity}): give the renewed certificate")

    extensions, _ = openssl(args.openssl, "x509", "-in", leaf, "-noout", "-ext",
                            "basicConstraints,keyUsage,extendedKeyUsage")
    if re.search(r"CA:TRUE", extensions):
        raise Refusal(f"{named} is a CA's certificate (basic constraints CA:TRUE): give the code-signing certificate "
                      "the CA issued to the maker")
    usage = extension("Extended Key Usage", extensions)
    if usage is None or "Code Signing" not in usage.group(1):
        raise Refusal(f"{named} is not for code signing (extended key usage: "
                      f"{usage.group(1).strip() if usage else 'none'}): give a code-signing certificate, whose "
                      "extended key usage names Code Signing; Windows rejects the signature of any other")
    key_usage = extension("Key Usage", extensions)
    if key_usage and "Digital Signature" not in key_usage.group(1):
        raise Refusal(f"{named} may not sign (key usage: {key_usage.group(1).strip()}): give a code-signing "
                      "certificate")

    trust = ["-CAfile", args.ca, "-no-CApath", "-no-CAstore"] if args.ca else []
    untrusted = ["-untrusted", chain] if chain.stat().st_size else []
    verified, said = openssl(args.openssl, "verify", *trust, *untrusted, leaf)
    if verified is None:
        said = "; ".join(dict.fromkeys(re.findall(r"depth lookup: (.*?)(?: error |$)", said))) or said
        if args.ca:
            raise Refusal(f"{named} does not verify to the CA in QUENFOLD_SIGN_CA={args.ca} ({said}): give the "
                          "certificates of the CA that issued it, with its intermediate CAs")
        raise Refusal(f"{named} does not verify to a CA the system trusts ({said}): give the certificates of the CA "
                      "that issued it, with its intermediate CAs, as QUENFOLD_SIGN_CA")


def check_file_key(args, leaf):
    key_public, said = openssl(args.openssl, "pkey", "-in", args.key, *password(args), "-pubout")
    if key_public is None:
        raise Refusal(f"QUENFOLD_SIGN_KEY={args.key} does not open ({said}): check QUENFOLD_SIGN_PASSWORD_FILE, which "
                      "holds the key's password on its first line")
    certificate_public, _ = openssl(args.openssl, "x509", "-in", leaf, "-noout", "-pubkey")
    if certificate_public != key_public:
        raise Refusal(f"QUENFOLD_SIGN_KEY={args.key} is not the key of QUENFOLD_SIGN_CERTIFICATE={args.certificate}: "
                      "give the certificate's own key")


def check_inputs(args):
    """The files named exist, and a key in a token comes with its module and PIN (a PIN in its URI never
    reaches this: the configuration refuses it first, cmake/SigningUriPin.cmake)."""
    for name, value in (("QUENFOLD_SIGN_CERTIFICATE", args.certificate), ("QUENFOLD_SIGN_KEY", args.key),
                        ("QUENFOLD_SIGN_PASSWORD_FILE", args.password_file),
                        ("QUENFOLD_SIGN_PKCS11_MODULE", args.module), ("QUENFOLD_SIGN_CA", args.ca),
                        ("QUENFOLD_SIGN_TSA_CA", args.tsa_ca)):
        if value and not value.startswith("pkcs11:") and not pathlib.Path(value).is_file():
            raise Refusal(f"{name}={value} does not exist")
    in_token = [value for value in (args.certificate, args.key) if value.startswith("pkcs11:")]
    if in_token and not args.module:
        raise Refusal(f"{in_token[0]} is in a token: give its PKCS#11 library as QUENFOLD_SIGN_PKCS11_MODULE (for "
                      "example OpenSC's /usr/lib/x86_64-linux-gnu/opensc-pkcs11.so, or the one the token's or HSM's "
                      "maker supplies)")
    if args.key.startswith("pkcs11:") and not args.password_file:
        raise Refusal("A key in a token needs its PIN: put it on the first line of a file and name the file as "
                      "QUENFOLD_SIGN_PASSWORD_FILE")
    if args.certificate.startswith("pkcs11:") and not args.key.startswith("pkcs11:"):
        raise Refusal("QUENFOLD_SIGN_CERTIFICATE is in a token, so the key is too: give its pkcs11: URI as "
                      "QUENFOLD_SIGN_KEY")


def signing_config(args, leaf_text):
    """What the signing step signs with; the signing certificate (and, for
    one in a token, the CA's certificates after it) is kept beside CONFIG."""
    certificates = args.certificate
    if args.certificate.startswith("pkcs11:"):
        # The token holds the signing certificate alone: the signature carries the CA's beside it.
        certificates = str(pathlib.Path(args.config).with_name("signing-certificates.pem"))
        pathlib.Path(certificates).write_text(leaf_text + (pathlib.Path(args.ca).read_text() if args.ca else ""))
    if args.key.startswith("pkcs11:"):
        credentials = ["-pkcs11module", args.module, "-key", args.key, "-certs", certificates]
    elif args.key:
        credentials = ["-certs", args.certificate, "-key", args.key]
    else:
        credentials = ["-pkcs12", args.certificate]
    if args.password_file:
        credentials += ["-readpass", args.password_file]
    files = [args.certificate, args.key, args.ca, args.tsa_ca]
    return {
        "osslsigncode": args.osslsigncode, "credentials": credentials, "description": args.description,
        "servers": [server for server in args.servers.split(";") if server],
        "timeout": int(args.timeout or 60), "ca": args.ca, "tsa_ca": args.tsa_ca,
        "module": args.module, "key": args.key,
        "certificate": hashlib.sha256(leaf_text.encode()).hexdigest(),
        "digests": {name: hashlib.sha256(pathlib.Path(name).read_bytes()).hexdigest()
                    for name in files if name and not name.startswith("pkcs11:")},
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("config")
    for option in ("certificate", "key", "password-file", "module", "ca", "tsa-ca", "servers", "timeout",
                   "osslsigncode", "openssl", "p11tool", "description"):
        parser.add_argument(f"--{option}", default="")
    args = parser.parse_args()
    config = {"signed": False}
    try:
        if not re.fullmatch(r"[0-9]*", args.timeout) or (args.timeout and int(args.timeout) == 0):
            raise Refusal(f"QUENFOLD_SIGN_TIMESTAMP_TIMEOUT={args.timeout} is no number of seconds: give a whole "
                          "number above 0, or leave it empty for 60")
        if args.certificate:
            check_inputs(args)
            with tempfile.TemporaryDirectory() as scratch:
                scratch = pathlib.Path(scratch)
                leaf_text, chain_text = certificates_of(args, scratch)
                leaf, chain = scratch / "leaf.pem", scratch / "chain.pem"
                leaf.write_text(leaf_text)
                chain.write_text(chain_text)
                check_certificate(args, leaf, chain)
                if args.key.startswith("pkcs11:"):
                    check_key(args.openssl, args.module, args.key, args.password_file, leaf, args.certificate,
                              scratch)
                elif args.key:
                    check_file_key(args, leaf)
                config = {"signed": True, **signing_config(args, leaf_text)}
    except Refusal as refusal:
        sys.exit(str(refusal))
    text = json.dumps(config, indent=2) + "\n"
    out = pathlib.Path(args.config)
    if not out.exists() or out.read_text() != text:
        out.write_text(text)


if __name__ == "__main__":
    main()
