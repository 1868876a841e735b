// The options every command of dravn6sqladm takes, and where the servers' passwords come from.
//
// A password is never an argument (it would show in the process list). The company server's
// comes from DRAVN_PASSWORD, else from the first line of --password-file, else from the terminal
// without echo; the workstation server's (the target of copies and replication) likewise from
// DRAVN_LOCAL_PASSWORD, --local-password-file or the terminal.
#pragma once

#include <optional>
#include <string>

#include "mysql/sql_connection.h"

namespace CLI {
class App;
}

namespace dravn {

class Host;
class TerminalInteraction;

inline constexpr const char* kPasswordVariable = "DRAVN_PASSWORD";
inline constexpr const char* kLocalPasswordVariable = "DRAVN_LOCAL_PASSWORD";

// The workstation's own server, as --local-server, --local-user and --local-password-file name it.
struct LocalServerArgs {
    std::string server = "localhost";
    std::string user = "root";
    std::string passwordFile;
    // --local-server-fingerprint: the SHA-256 of the certificate the workstation server may
    // present over TCP with --ssl when nobody vouches for it ("SHA256:<64 hex digits>").
    std::string fingerprint;
};

struct GlobalOptions {
    // "host" or "host:port"; "localhost" goes through the local socket (MYSQL_UNIX_PORT).
    std::string server = "localhost";
    std::string user = "root";
    std::string database;
    bool compress = false;
    // --ssl or --no-ssl; nothing: as the last logon's "UseSSLConnection" in the settings.
    std::optional<bool> ssl;
    std::string passwordFile;
    // --server-fingerprint: the SHA-256 of the company server's certificate, accepted when neither
    // a CA nor a pin vouches for it. No question ever accepts a certificate on the command line.
    std::string serverFingerprint;
    LocalServerArgs local;
    // Answer yes to every question.
    bool yes = false;
    // Write the program log to the command's own log file.
    bool log = false;
};

// Adds the options of GlobalOptions to the command line (they are valid before and after the
// command's name).
void AddGlobalOptions(CLI::App& app, GlobalOptions& options);

// Where one password comes from: the environment variable, else the first line of the file, else
// the terminal ("Passord til user@server: ", typing hidden).
struct PasswordSource {
    std::string variable;    // such as DRAVN_PASSWORD
    std::string file;        // empty: no file given
    std::string fileOption;  // the option that names the file, for messages
    std::string user;
    std::string server;
};
PasswordSource CompanyPasswordSource(const GlobalOptions& options);
PasswordSource LocalPasswordSource(const LocalServerArgs& local);

// The password from its source. A variable that is set counts even when empty (an account
// without password). A file that cannot be read, or no source at all without a terminal, ends the
// command with exit code 2 (CommandExit) and a message that names the variable and the option.
std::string ReadPassword(const PasswordSource& source, const Host& host, TerminalInteraction& ui);

// The options of a connection to the workstation's own server ("localhost" goes through
// MYSQL_UNIX_PORT's socket when that is set). With tls, a TCP connection requires encryption, with
// the CA file when one is given; the certificate is settled by the caller (Session::SecureConnection).
ConnectOptions LocalServerConnectOptions(const LocalServerArgs& local, const Host& host, std::string password,
                                         bool tls = false, const std::string& caFile = {});

// The trust policy of the command line for the company server (--server-fingerprint) or the
// workstation server (--local-server-fingerprint): never a question. A fingerprint that is not
// "SHA256:" with 64 hex digits ends the command with exit code 2.
struct TrustPolicy;
TrustPolicy CommandLineTrust(const GlobalOptions& options, bool workstation);

}  // namespace dravn
