// Whom an encrypted connection talks to. A server's certificate is trusted when it is verified
// (against the company's CA file "brenmoto_ca.pem", or the system's trusted CAs, with the name the
// server was given by) or when it is pinned: its SHA-256 fingerprint stands in the known-servers
// file of the user's own settings folder, one line "host:port SHA256:<hex>" a server, which the
// console and dravn6sqladm share. A certificate that is neither is never accepted silently: the
// console asks (fingerprint, subject, validity) and pins it on yes; the command line accepts it
// only when its fingerprint is given on the command line. A pinned server whose certificate has
// changed is refused with both fingerprints.
//
// The certificate is read before the login (ProbeServerCertificate), and the real connection is
// bound to that same certificate by its SHA-1 (ConnectOptions::tlsPeerSha1).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "mysql/sql_connection.h"

namespace dravn {

class UserInteraction;

// The known-servers file: "host:port SHA256:<hex>" a line, mode 0600.
class KnownServers {
  public:
    explicit KnownServers(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    // The pinned fingerprint ("SHA256:<hex>") of host:port.
    std::optional<std::string> Find(const std::string& hostPort) const;
    // Pins the fingerprint, replacing an earlier pin of host:port; raises SqlError when the file
    // cannot be written.
    void Remember(const std::string& hostPort, const std::string& fingerprint);

  private:
    std::string path_;
};

// How a certificate that cannot be verified may be accepted besides a pin.
struct TrustPolicy {
    // Asks the person at the keyboard (the console); null: never asks (the command line).
    UserInteraction* ask = nullptr;
    // "SHA256:<64 hex digits>" accepted in advance, and the option that gave it (for messages).
    std::string fingerprint;
    std::string option = "--server-fingerprint";
    // Added to the message when the server offers no TLS.
    std::string noTlsHint;
};

// "SHA256:" + 64 lowercase hex digits when the text is such a fingerprint (any letter case,
// colons between the bytes allowed), else nothing.
std::optional<std::string> NormalizeFingerprint(const std::string& text);

// "host:port" as the known-servers file names the server of the options.
std::string KnownServerKey(const ConnectOptions& options);

class ServerTrust {
  public:
    ServerTrust(std::string knownServersFile, std::function<void(const std::string&)> log)
        : known_(std::move(knownServersFile)), log_(std::move(log)) {}

    // Makes encrypted options safe to open, before any password is sent: a connection through the
    // local socket needs no TLS (its TLS options are dropped); a CA-verified certificate is left
    // to the connection's own check; a pinned or accepted one binds the options to it. Raises
    // SqlError 2026 with the reason when the certificate is refused or the server offers no TLS.
    void Secure(ConnectOptions& options, const TrustPolicy& policy);
    // Binds the options to a certificate accepted earlier in this run (no network, no question).
    void ApplyAccepted(ConnectOptions& options) const;
    const KnownServers& Known() const { return known_; }

  private:
    KnownServers known_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, std::string> accepted_;  // host:port -> SHA-1 of the accepted certificate
};

}  // namespace dravn
