// Reads a server's TLS certificate before any login: the server's greeting, the client's request
// to switch to TLS, and the TLS handshake, and then the connection is dropped. No user name and no
// password are sent. The client library cannot hand back the certificate it saw, and its own
// fingerprint check knows SHA-1 only; the certificate read here is what the user is shown and what
// a pin names (SHA-256), and its SHA-1 binds the real connection to the same certificate.
#pragma once

#include <string>

namespace dravn {

struct ServerCertificate {
    std::string sha256;  // 64 lowercase hex digits
    std::string sha1;    // 40 lowercase hex digits
    std::string subject;
    std::string issuer;
    std::string validFrom;  // "yyyy-mm-dd hh:mm UTC"
    std::string validTo;
    // The chain leads to a trusted CA (the given CA file, else the system's) and the certificate
    // names the host the server was given by.
    bool verified = false;
    std::string verifyError;  // why not, when not verified
};

// "SHA256:" followed by the hex digits.
std::string Sha256Text(const ServerCertificate& certificate);

// Connects to host:port over TCP and reads the certificate. caFile empty: verified against the
// system's trusted CAs. Raises SqlError 2026 when the server offers no TLS or the handshake fails,
// and 2003 when it cannot be reached; waits at most timeoutSeconds for each step.
ServerCertificate ProbeServerCertificate(const std::string& host, unsigned port, const std::string& caFile,
                                         unsigned timeoutSeconds);

}  // namespace dravn
