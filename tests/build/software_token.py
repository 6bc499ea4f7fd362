"""A software token (SoftHSM2) in a folder of its own, standing in for a
maker's USB token or HSM: a signing key generated inside it, which never
leaves it, and its PIN in a file. The module finds the token through
SOFTHSM2_CONF, which the token's environment sets; nothing outside the
folder is touched. The PINs reach the tools through their environment,
never their command lines."""
import os
import pathlib
import subprocess

MODULE = "/usr/lib/softhsm/libsofthsm2.so"
# OpenSC's logging module, which passes every call on to the module named
# in PKCS11SPY and writes it to PKCS11SPY_OUTPUT.
SPY_MODULE = "/usr/lib/x86_64-linux-gnu/pkcs11/pkcs11-spy.so"
TOKEN_LABEL = "Brellix signing"
KEY_LABEL = "Brellix code signing"
PIN = "Pin-5820917364"  # distinctive, so that a test can look for it anywhere


class SoftwareToken:
    def __init__(self, folder, pin=PIN):
        self.pin = pin
        self.folder = pathlib.Path(folder) / "token"
        (self.folder / "objects").mkdir(parents=True)
        config = self.folder / "softhsm2.conf"
        config.write_text(f"directories.tokendir = {self.folder / 'objects'}\nobjectstore.backend = file\n"
                          "log.level = ERROR\nslots.removable = false\n")
        self.environment = {"SOFTHSM2_CONF": str(config)}
        self.pin_file = self.folder / "pin"
        self.pin_file.write_text(pin + "\n")
        self.key_uri = f"pkcs11:token={TOKEN_LABEL.replace(' ', '%20')};object={KEY_LABEL.replace(' ', '%20')};" \
                       "type=private"
        self.tool("--init-token", "--label", TOKEN_LABEL, "--so-pin", "env:QUENFOLD_TEST_SO_PIN")
        self.tool("--token-label", TOKEN_LABEL, "--login", "--login-type", "so", "--so-pin",
                  "env:QUENFOLD_TEST_SO_PIN", "--init-pin", "--new-pin", "env:QUENFOLD_TEST_PIN")
        # Sensitive and not extractable: the token signs with it and never gives it out.
        self.tool("--token-label", TOKEN_LABEL, "--login", "--pin", "env:QUENFOLD_TEST_PIN", "--keypairgen",
                  "--key-type", "rsa:2048", "--label", KEY_LABEL, "--id", "01", "--usage-sign", "--sensitive")

    def tool(self, *args):
        return subprocess.run(["pkcs11-tool", "--module", MODULE] + [str(a) for a in args], capture_output=True,
                              text=True, check=True, env={**os.environ, **self.environment, "QUENFOLD_TEST_PIN": self.pin,
                                                          "QUENFOLD_TEST_SO_PIN": "so-" + self.pin}).stdout

    def files_holding_pin(self, *folders):
        """The files under the folders whose bytes hold the PIN."""
        return sorted(str(path) for folder in folders for path in pathlib.Path(folder).rglob("*")
                      if path.is_file() and self.pin.encode() in path.read_bytes())

    def key_attributes(self):
        """What the token says of its private key (pkcs11-tool's listing)."""
        return self.tool("--token-label", TOKEN_LABEL, "--login", "--pin", "env:QUENFOLD_TEST_PIN", "--list-objects",
                         "--type", "privkey")

    def request(self, subject, path):
        """A certificate request for the token's key, signed inside the token."""
        subprocess.run(["openssl", "req", "-new", "-engine", "pkcs11", "-keyform", "engine", "-key", self.key_uri,
                        "-passin", f"file:{self.pin_file}", "-subj", subject, "-out", str(path)],
                       capture_output=True, text=True, check=True,
                       env={**os.environ, **self.environment, "PKCS11_MODULE_PATH": MODULE})
        return pathlib.Path(path)

    def store_certificate(self, certificate, label):
        """Puts a certificate on the token beside the key; its pkcs11: URI."""
        self.tool("--token-label", TOKEN_LABEL, "--login", "--pin", "env:QUENFOLD_TEST_PIN", "--write-object",
                  certificate, "--type", "cert", "--label", label)
        return f"pkcs11:token={TOKEN_LABEL.replace(' ', '%20')};object={label.replace(' ', '%20')};type=cert"
