"""A test CA, as a maker's certificate authority is one: it issues
certificates for a request (a key's public half, signed by it) with the
validity and usage a test asks for: a code-signing certificate, a TLS one,
one not yet valid or expired, a time-stamp authority's."""
import pathlib
import ssl
import subprocess

# The extensions of each kind of certificate a test asks for.
USAGES = {
    "code signing": ["basicConstraints=critical,CA:FALSE", "keyUsage=critical,digitalSignature",
                     "extendedKeyUsage=codeSigning"],
    "tls server": ["basicConstraints=critical,CA:FALSE", "keyUsage=critical,digitalSignature,keyEncipherment",
                   "extendedKeyUsage=serverAuth"],
    "code-signing ca": ["basicConstraints=critical,CA:TRUE", "keyUsage=critical,digitalSignature,keyCertSign",
                        "extendedKeyUsage=codeSigning"],
    # The key usage after the extended one, as some CAs order them, and not for signing.
    "code signing, key usage last, for encipherment": ["basicConstraints=critical,CA:FALSE",
                                                       "extendedKeyUsage=codeSigning",
                                                       "keyUsage=critical,keyEncipherment"],
    "time stamping": ["basicConstraints=critical,CA:FALSE", "keyUsage=critical,digitalSignature",
                      "extendedKeyUsage=critical,timeStamping"],
}
CA_CONFIG = """[ca]
default_ca = test_ca
[test_ca]
database = {folder}/index.txt
new_certs_dir = {folder}
rand_serial = yes
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
"""


def openssl(*args, cwd=None):
    return subprocess.run(["openssl"] + [str(a) for a in args], cwd=cwd, capture_output=True, text=True,
                          check=True).stdout


def key_file(path):
    """A new RSA key in a PEM file (a key a test keeps in a file)."""
    openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", path)
    return pathlib.Path(path)


def request_of_key_file(key, subject, path):
    openssl("req", "-new", "-key", key, "-subj", subject, "-out", path)
    return pathlib.Path(path)


class CertificateAuthority:
    """A self-signed CA in folder/<name>/: ca.pem and its key."""

    def __init__(self, folder, name, subject):
        self.folder = pathlib.Path(folder) / name
        self.folder.mkdir(parents=True)
        (self.folder / "index.txt").write_text("")
        (self.folder / "ca.cnf").write_text(CA_CONFIG.format(folder=self.folder))
        self.certificate = self.folder / "ca.pem"
        self.key = key_file(self.folder / "ca.key")
        openssl("req", "-x509", "-new", "-key", self.key, "-subj", subject, "-days", "3650", "-out", self.certificate,
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def issue(self, request, path, usage="code signing", days=2, start=None, end=None):
        """The certificate for the request, valid for days from now, or from
        start to end (openssl's YYYYMMDDHHMMSSZ), with the usage's extensions."""
        extensions = self.folder / f"{pathlib.Path(path).stem}.ext"
        extensions.write_text("\n".join(USAGES[usage] + ["subjectKeyIdentifier=hash",
                                                         "authorityKeyIdentifier=keyid"]) + "\n")
        validity = ["-startdate", start, "-enddate", end] if start else ["-days", days]
        openssl("ca", "-batch", "-config", self.folder / "ca.cnf", "-cert", self.certificate, "-keyfile", self.key,
                "-in", request, "-out", path, "-extfile", extensions, "-notext", *validity)
        return pathlib.Path(path)


def not_after(certificate):
    """The certificate's notAfter, as seconds since the epoch."""
    return ssl.cert_time_to_seconds(openssl("x509", "-in", certificate, "-noout", "-enddate").split("=", 1)[1].strip())
