/*
 * Declares the global options that every command shares and turns them into connection settings.
 * These settings cover where the company and workstation passwords come from, how a password is
 * read, how the workstation server connection is built and which certificate fingerprint a
 * connection accepts. AddGlobalOptions binds options to fields of a GlobalOptions that must
 * outlive parsing. The other functions read that filled structure afterwards. Failures end the run
 * by throwing CommandExit with a usage or failure exit code.
 */
#include "cli/server_options.h"

#include <CLI/App.hpp>
#include <fstream>

#include "cli/command.h"
#include "cli/terminal_interaction.h"
#include "foundation/host.h"
#include "session/server_trust.h"

namespace dravn {

void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
    app.add_option("--server", options.server,
                   "Databasetenaren (standard localhost, som går gjennom den lokale sokkelen)")
        ->option_text("HOST[:PORT]");
    app.add_option("--user", options.user, "Brukarnamn på tenaren (standard root)")->option_text("NAMN");
    app.add_option("--database", options.database, "Databasa som kommandoen arbeider på")
        ->option_text("NAMN");
    app.add_flag("--compress", options.compress, "Komprimer trafikken til tenaren");
    // --ssl and --no-ssl set one field through callbacks. When neither is given, options.ssl is
    // left as it was, which the help ties to the last login's setting.
    app.add_flag_callback(
        "--ssl", [&options] { options.ssl = true; },
        "Krev kryptert samband (TLS) med klientsertifikat, nøkkel og CA frå etc-mappa. Utan --ssl og "
        "--no-ssl: "
        "som «UseSSLConnection» i innstillingane frå siste pålogging");
    app.add_flag_callback(
        "--no-ssl", [&options] { options.ssl = false; }, "Ikkje krev kryptert samband");
    app.add_option(
           "--server-fingerprint", options.serverFingerprint,
           "Godta sertifikatet til tenaren med dette SHA-256-fingeravtrykket når verken CA-fila eller "
           "systemet stadfestar det og det ikkje er kjent frå før")
        ->option_text("SHA256:HEX");
    app.add_option("--local-server-fingerprint", options.local.fingerprint,
                   "Som --server-fingerprint, for tenaren på arbeidsstasjonen over TCP med --ssl")
        ->option_text("SHA256:HEX");
    app.add_option("--password-file", options.passwordFile,
                   "Fil med passordet på første linje (elles " + std::string(kPasswordVariable) +
                       ", elles spør terminalen)")
        ->option_text("FIL");
    app.add_option("--local-server", options.local.server,
                   "Tenaren på arbeidsstasjonen, mål for kopiar og replikering (standard localhost)")
        ->option_text("HOST[:PORT]");
    app.add_option("--local-user", options.local.user,
                   "Brukarnamn på tenaren på arbeidsstasjonen (standard root)")
        ->option_text("NAMN");
    app.add_option("--local-password-file", options.local.passwordFile,
                   "Fil med passordet til tenaren på arbeidsstasjonen (elles " +
                       std::string(kLocalPasswordVariable) + ", elles spør terminalen)")
        ->option_text("FIL");
    app.add_flag("--yes", options.yes, "Svar ja på alle spørsmål");
    app.add_flag("--log", options.log, "Skriv programloggen til kommandoen si eiga loggfil");
}

PasswordSource CompanyPasswordSource(const GlobalOptions& options) {
    return {kPasswordVariable, options.passwordFile, "--password-file", options.user, options.server};
}

PasswordSource LocalPasswordSource(const LocalServerArgs& local) {
    return {kLocalPasswordVariable, local.passwordFile, "--local-password-file", local.user, local.server};
}

// The environment variable wins even when a password file is also given. After that comes the
// file's first line, and last the terminal.
std::string ReadPassword(const PasswordSource& source, const Host& host, TerminalInteraction& ui) {
    if (std::optional<std::string> value = host.env(source.variable))
        return *value;
    if (!source.file.empty()) {
        std::ifstream file(source.file, std::ios::binary);
        std::string line;
        // An empty file makes getline fail with eof set, so it gives an empty password rather than
        // an error. Only a file that cannot be opened or read fails.
        if (!file || (!std::getline(file, line) && !file.eof()))
            throw CommandExit{kExitFailed,
                              "Kan ikkje lese passordfila " + source.file + " (" + source.fileOption + ")."};
        // A file saved with CRLF endings, for example "pw\r\n", gives "pw".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    const std::string who = source.user + "@" + source.server;
    // No value here means no terminal could ask, so the message names both other sources.
    if (std::optional<std::string> typed = ui.readLine("Passord til " + who + ": ", true))
        return *typed;
    throw CommandExit{kExitUsage, "Passordet til " + who +
                                      " manglar, og ingen terminal kan spørje etter det: set " +
                                      source.variable + " eller gje " + source.fileOption + " FIL."};
}

ConnectOptions LocalServerConnectOptions(const LocalServerArgs& local, const Host& host, std::string password,
                                         bool tls, const std::string& caFile) {
    ConnectOptions o;
    o.server = local.server;
    o.user = local.user;
    o.password = std::move(password);
    // Empty when MYSQL_UNIX_PORT is unset.
    o.unixSocket = host.env("MYSQL_UNIX_PORT").value_or(std::string());
    // TLS is required only for a connection that does not go through the local socket.
    if (tls && !UsesLocalSocket(o)) {
        o.requireTls = true;
        o.tlsCa = caFile;
    }
    return o;
}

TrustPolicy CommandLineTrust(const GlobalOptions& options, bool workstation) {
    TrustPolicy p;
    // No interactive question about an unknown certificate; only the fingerprint option can accept
    // one.
    p.ask = nullptr;
    p.fingerprint = workstation ? options.local.fingerprint : options.serverFingerprint;
    p.option = workstation ? "--local-server-fingerprint" : "--server-fingerprint";
    // An empty fingerprint means none was given and is allowed. A non-empty one that does not
    // normalize ends the run with a usage error.
    if (!p.fingerprint.empty() && !NormalizeFingerprint(p.fingerprint))
        throw CommandExit{kExitUsage,
                          p.option + " ventar SHA256: og 64 heksadesimale siffer, ikkje " + p.fingerprint};
    if (workstation)
        p.noTlsHint = "Bruk den lokale sokkelen, som ikkje treng TLS: --local-server localhost";
    return p;
}

}  // namespace dravn
