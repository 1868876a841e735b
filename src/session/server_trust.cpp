/*
 * Decides whether an encrypted connection may go ahead before any login. Secure probes the
 * server's certificate and leaves a CA-verified one to the connection's own check. Otherwise it
 * binds the options to the certificate's SHA-1 when a policy fingerprint, a pin in the
 * known-servers file or a yes from the user vouches for it, and throws SqlError with the reason
 * when none does. KnownServers reads and rewrites that file line by line, keyed by
 * KnownServerKey's host:port, and fingerprints are compared only after NormalizeFingerprint.
 * Accepted certificates stay in accepted_ for the run, so ApplyAccepted can bind later options
 * without probing again.
 */
#include "session/server_trust.h"

#include <cctype>
#include <sstream>

#include "foundation/settings_file.h"
#include "foundation/user_interaction.h"
#include "mysql/tls_probe.h"

namespace dravn {

namespace {

// Every refusal in this file carries this error number, and Secure checks for it on probe errors
// to decide whether to add the no-TLS hint.
constexpr int kSslConnectionError = 2026;

// Declared noreturn, so callers such as Remember need no return or fallthrough after it; the SQL
// state is always HY000.
[[noreturn]] void Refuse(const std::string& text) {
    throw SqlError(kSslConnectionError, "HY000", text);
}

// Byte-wise lowercase; the cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The host and port the client library connects to for these options: a port with an empty host
// or "localhost" means the loopback address over TCP.
ServerAddress TcpAddress(const ConnectOptions& o) {
    ServerAddress a = ParseServerAddress(o.server);
    if (a.portGiven && (a.host.empty() || a.host == "localhost"))
        a.host = "127.0.0.1";
    return a;
}

}  // namespace

// The prefix is matched case-insensitively, colons are dropped, any other non-hex character fails,
// and exactly 64 digits must remain: "sha256:AB:CD:…" with 32 byte pairs gives "SHA256:abcd…",
// while 63 or 65 digits give nothing.
std::optional<std::string> NormalizeFingerprint(const std::string& text) {
    std::string t = text;
    if (Lower(t.substr(0, 7)) != "sha256:")
        return std::nullopt;
    std::string hex;
    for (char c : t.substr(7)) {
        if (c == ':')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (hex.size() != 64)
        return std::nullopt;
    return "SHA256:" + hex;
}

std::string KnownServerKey(const ConnectOptions& o) {
    ServerAddress a = TcpAddress(o);
    std::string host = Lower(a.host);
    // IPv6 literals are bracketed so the port stays unambiguous: ::1 with port 3306 becomes
    // "[::1]:3306".
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return host + ":" + std::to_string(a.port);
}

std::optional<std::string> KnownServers::Find(const std::string& hostPort) const {
    std::string bytes, error;
    // Any outcome other than Read counts as no pin, so an unreadable file never accepts anything.
    if (ReadSettingsBytes(path_, bytes, error) != ReadOutcome::Read)
        return std::nullopt;
    std::istringstream lines(bytes);
    std::string line;
    std::optional<std::string> found;
    // Each line is split on whitespace into key and fingerprint; when a key appears more than once
    // the last line wins, and a malformed fingerprint on that line gives nothing.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key, fingerprint;
        if (fields >> key >> fingerprint && key == hostPort)
            found = NormalizeFingerprint(fingerprint);
    }
    return found;
}

void KnownServers::Remember(const std::string& hostPort, const std::string& fingerprint) {
    std::string bytes, error;
    const ReadOutcome read = ReadSettingsBytes(path_, bytes, error);
    // A file that exists but cannot be read stops the pin, since rewriting it from nothing would
    // drop every other server's line; other outcomes go on with the bytes read.
    if (read == ReadOutcome::Refused || read == ReadOutcome::Failed)
        Refuse("Kan ikkje lese fila over kjende tenarar " + path_ + ": " + error);
    std::istringstream lines(bytes);
    std::string line, kept;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        // Every earlier line for this host:port is dropped and blank lines removed, so the file
        // ends with one pin for it, appended last.
        if (fields >> key && key == hostPort)
            continue;
        if (!line.empty())
            kept += line + "\n";
    }
    kept += hostPort + " " + fingerprint + "\n";
    // The whole file is replaced with owner-only access, keeping the 0600 mode the known-servers
    // file promises.
    if (!WriteFileAtomically(path_, kept, error, nullptr, FileAccess::OwnerOnly))
        Refuse("Kan ikkje skrive fila over kjende tenarar " + path_ + ": " + error);
}

void ServerTrust::ApplyAccepted(ConnectOptions& o) const {
    // Only TCP connections that want TLS and name no CA file are bound by SHA-1; with a CA file
    // the chain check alone decides.
    if (!WantsTls(o) || UsesLocalSocket(o) || !o.tlsCa.empty())
        return;
    if (auto it = accepted_.find(KnownServerKey(o)); it != accepted_.end())
        o.tlsPeerSha1 = it->second;
}

void ServerTrust::Secure(ConnectOptions& o, const TrustPolicy& policy) {
    if (!WantsTls(o))
        return;
    if (UsesLocalSocket(o)) {
        // The socket never leaves this machine: there is nobody on the wire to verify.
        o.requireTls = false;
        o.tlsCert.clear();
        o.tlsKey.clear();
        o.tlsCa.clear();
        o.tlsPeerSha1.clear();
        return;
    }
    // A host:port accepted earlier in the run returns at once, so the probe and any question
    // happen once per server per run.
    ApplyAccepted(o);
    if (!o.tlsPeerSha1.empty())
        return;  // a certificate shown and accepted earlier in this run
    const ServerAddress a = TcpAddress(o);
    const std::string key = KnownServerKey(o);
    ServerCertificate c;
    try {
        // The probe uses the options' CA file and connect timeout and sends no password; it
        // reports whether chain and name verified, plus fingerprints and certificate details.
        c = ProbeServerCertificate(a.host, a.port, o.tlsCa, o.connectTimeout);
    } catch (const SqlError& e) {
        // The hint is added only to a TLS failure while the policy has one; every other probe
        // error is rethrown unchanged.
        if (!policy.noTlsHint.empty() && e.number() == kSslConnectionError)
            Refuse(std::string(e.what()) + ". " + policy.noTlsHint);
        throw;
    }
    const std::string fingerprint = Sha256Text(c);
    if (c.verified) {
        // The connection's own check verifies chain and name once more, on the real handshake.
        accepted_.erase(key);
        return;
    }
    if (!o.tlsCa.empty()) {
        // The company has said whom to trust: no question, no pin.
        log_("TLS: sertifikatet til " + key + " stemmer ikkje med " + o.tlsCa + ": " + c.verifyError);
        Refuse("Sertifikatet til " + key + " vart avvist: det stemmer ikkje med CA-fila " + o.tlsCa + " (" +
               c.verifyError + "). Fingeravtrykk: " + fingerprint + ".");
    }
    // Binds these options to the probed certificate's SHA-1 and records it for ApplyAccepted; the
    // log line carries only host:port, fingerprint and how it was accepted.
    auto accept = [&](const std::string& how) {
        log_("TLS: " + key + " " + fingerprint + " " + how);
        o.tlsPeerSha1 = c.sha1;
        accepted_[key] = c.sha1;
    };
    if (!policy.fingerprint.empty()) {
        // Any spelling NormalizeFingerprint accepts compares equal; an unreadable given
        // fingerprint never matches and is refused like a wrong one.
        const std::optional<std::string> given = NormalizeFingerprint(policy.fingerprint);
        if (given == fingerprint)
            return accept("godteke med " + policy.option);
        Refuse("Sertifikatet til " + key + " har fingeravtrykket " + fingerprint + ", ikkje " +
               policy.fingerprint + " som " + policy.option + " gav. Sambandet vart ikkje oppretta.");
    }
    // A pin decides without asking: the same fingerprint accepts, a different one refuses with
    // both fingerprints, even in the console.
    if (const std::optional<std::string> pinned = known_.Find(key)) {
        if (*pinned == fingerprint)
            return accept("kjend frå " + known_.path());
        log_("TLS: sertifikatet til " + key + " er endra: " + *pinned + " -> " + fingerprint);
        Refuse(
            "Sertifikatet til " + key +
            " er endra sidan det vart godteke, og vart avvist.\nGammalt fingeravtrykk: " + *pinned +
            "\nNytt fingeravtrykk:   " + fingerprint +
            "\nEit nytt sertifikat kan vere ei ordinær utskifting på tenaren, eller nokon som gir seg ut for "
            "tenaren. Kontroller fingeravtrykket på tenaren (openssl x509 -noout -fingerprint -sha256 -in "
            "SERTIFIKAT). Er det rett: fjern linja " +
            key + " frå " + known_.path() + " og kople til på nytt (eller gje " + policy.option + " " +
            fingerprint + " på kommandolinja).");
    }
    const std::string unknown = "Sertifikatet til " + key + " kan ikkje stadfestast (" + c.verifyError +
                                "), og tenaren er ikkje kjend frå før.\n\nFingeravtrykk: " + fingerprint +
                                "\nSubjekt: " + c.subject + "\nUtferda av: " + c.issuer +
                                "\nGyldig: " + c.validFrom + " til " + c.validTo;
    // With no one to ask, as on the command line, an unknown certificate is refused with its
    // fingerprint and the option that would accept it.
    if (!policy.ask) {
        Refuse("Sertifikatet til " + key + " kan ikkje stadfestast (" + c.verifyError +
               "), og tenaren er ikkje kjend frå før. Fingeravtrykk: " + fingerprint + " (subjekt " +
               c.subject + ", gyldig " + c.validFrom + " til " + c.validTo +
               "). Kontroller det på tenaren, og godta det med " + policy.option + " " + fingerprint +
               " (eller godta det ein gong i konsollen).");
    }
    // The question defaults to no; declining refuses, and only yes pins the fingerprint.
    if (!policy.ask->askYesNo(
            unknown +
                "\n\nSamanlikn fingeravtrykket med det tenaren sjølv viser. Vil du stole på "
                "dette sertifikatet for " +
                key + " no og seinare?",
            false)) {
        log_("TLS: sertifikatet til " + key + " " + fingerprint + " vart ikkje godteke");
        Refuse("Sertifikatet til " + key + " (" + fingerprint + ") vart ikkje godteke.");
    }
    // Pinned before binding, so a file that cannot be written refuses the connection instead of
    // accepting it unpinned.
    known_.Remember(key, fingerprint);
    accept("godteke og lagra i " + known_.path());
}

}  // namespace dravn
