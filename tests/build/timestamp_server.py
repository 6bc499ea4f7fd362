"""Time-stamp servers on 127.0.0.1 for the signing tests, each started and
stopped by its test (a context manager): an RFC 3161 server that answers
every request with `openssl ts -reply`, signed by a test time-stamp
authority; one that fails every request (HTTP 500); one that accepts the
connection and never answers, counting the connections; and an address
where nothing listens."""
import http.server
import pathlib
import socket
import subprocess
import tempfile
import threading

import certificates

TSA_CONFIG = """[tsa]
default_tsa = test_tsa
[test_tsa]
serial = {folder}/serial
signer_digest = sha256
default_policy = 1.3.6.1.4.1.55555.1
digests = sha256, sha384, sha512
ess_cert_id_alg = sha256
accuracy = secs:1
ordering = no
tsa_name = no
"""


class TimeStampAuthority:
    """The authority's CA (ca.certificate, what QUENFOLD_SIGN_TSA_CA names)
    and the authority's certificate, with the critical timeStamping usage,
    in folder/tsa/."""

    def __init__(self, folder):
        self.ca = certificates.CertificateAuthority(folder, "tsa-ca", "/CN=Brellix test time-stamp CA")
        self.folder = pathlib.Path(folder) / "tsa"
        self.folder.mkdir()
        self.key = certificates.key_file(self.folder / "tsa.key")
        request = certificates.request_of_key_file(self.key, "/CN=Brellix test time-stamp authority",
                                                   self.folder / "tsa.csr")
        self.certificate = self.ca.issue(request, self.folder / "tsa.pem", usage="time stamping", days=3650)
        (self.folder / "serial").write_text("01\n")
        self.config = self.folder / "tsa.cnf"
        self.config.write_text(TSA_CONFIG.format(folder=self.folder))

    def reply(self, query):
        """The DER time-stamp response to a DER request."""
        with tempfile.TemporaryDirectory() as scratch:
            request, response = pathlib.Path(scratch) / "request.tsq", pathlib.Path(scratch) / "response.tsr"
            request.write_bytes(query)
            subprocess.run(["openssl", "ts", "-reply", "-config", str(self.config), "-queryfile", str(request),
                            "-signer", str(self.certificate), "-inkey", str(self.key), "-out", str(response)],
                           capture_output=True, check=True)
            return response.read_bytes()


class TimeStampServer:
    """An RFC 3161 server over HTTP for the authority, or, without one, a
    server that answers every request with HTTP 500; url while it runs.
    requests counts the requests it answered."""

    def __init__(self, authority=None):
        self.authority = authority
        self.requests = 0

    def __enter__(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                server.requests += 1
                if server.authority is None:
                    self.send_response(500)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                body = server.authority.reply(query)
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.http.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.http.server_address[1]}/"
        return self

    def __exit__(self, *exc):
        self.http.shutdown()
        self.http.server_close()
        self.thread.join()


class SilentServer:
    """Accepts connections and never answers; connections holds them, open,
    until the server stops."""

    def __enter__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.socket.settimeout(0.1)  # so that the accepting thread sees the stop
        self.url = f"http://127.0.0.1:{self.socket.getsockname()[1]}/"
        self.connections = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()
        return self

    def _accept(self):
        while not self.stopping.is_set():
            try:
                self.connections.append(self.socket.accept()[0])
            except TimeoutError:
                continue

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()
        for connection in self.connections:
            connection.close()
        self.socket.close()


def unused_url():
    """An address on 127.0.0.1 where nothing listens: connections are refused."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{probe.getsockname()[1]}/"
