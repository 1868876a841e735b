#include "cli/command_context.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ostream>

#include "cli/command.h"
#include "console/select_output.h"
#include "mysql/sql_text.h"
#include "session/session.h"

namespace dravn {

namespace {

// The stop request of the running operation, for the signal handler; set only while
// runOperation runs.
std::atomic<StopToken*> gRunningStop{nullptr};

extern "C" void RequestStopOnSignal(int) {
    if (StopToken* stop = gRunningStop.load())
        stop->requestStop();
    static const char note[] = "\nStoppar etter denne bolken (Ctrl-C ein gong til avsluttar med ein gong).\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, note, sizeof note - 1);
}

// Ctrl-C and SIGTERM request a stop while the object lives. The handler runs once: a second
// signal takes its default action and ends the program.
class StopOnSignals {
  public:
    explicit StopOnSignals(StopToken& stop) {
        gRunningStop.store(&stop);
        struct sigaction action {};
        action.sa_handler = RequestStopOnSignal;
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopOnSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        gRunningStop.store(nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace

std::string MessageLine(const std::string& text, const std::vector<std::string>& secrets) {
    std::string line = HideSecrets(text, secrets);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

CommandContext::CommandContext(const GlobalOptions& options, Foundation& foundation, Session& session,
                               TerminalInteraction& ui, std::ostream& out)
    : options_(options), foundation_(foundation), session_(session), ui_(ui), out_(out) {
    ui_.localServerPassword = [this](const std::string&, const std::string&) {
        return localServerOptions().password;
    };
}

ConnectOptions CommandContext::serverOptions() {
    if (!password_)
        password_ = ReadPassword(CompanyPasswordSource(options_), foundation_.host(), ui_);
    ConnectOptions o = session_.ConnectionOptions();
    o.password = *password_;
    o.compress = options_.compress;
    return o;
}

ConnectOptions CommandContext::localServerOptions() {
    if (!localPassword_)
        localPassword_ = ReadPassword(LocalPasswordSource(options_.local), foundation_.host(), ui_);
    // With --ssl (or the setting) a TCP connection to the workstation server is encrypted and its
    // certificate settled by the same rules as the company server's; the socket needs no TLS.
    const ConnectOptions company = session_.ConnectionOptions();
    ConnectOptions o = LocalServerConnectOptions(options_.local, foundation_.host(), *localPassword_,
                                                 session_.ConnectionSettings.UseSSLConnection, company.tlsCa);
    try {
        session_.SecureConnection(o, CommandLineTrust(options_, true));
    } catch (const SqlError& e) {
        throw CommandExit{kExitFailed, "Kan ikkje kople til den lokale serveren (" + o.server +
                                           "): " + MessageLine(e.what(), secrets())};
    }
    return o;
}

SqlConnection& CommandContext::connection() {
    SqlConnection& db = session_.DatabaseConnection;
    if (db.isOpen())
        return db;
    ConnectOptions o = serverOptions();
    foundation_.LogLine("iConnect: " + o.user + "@" + o.server + " DB: " + o.database);
    try {
        session_.SecureConnection(o, CommandLineTrust(options_, false));
        db.open(o);
    } catch (const SqlError& e) {
        const std::string reason = MessageLine(e.what(), secrets());
        foundation_.LogLine("iConnect: " + reason);
        throw CommandExit{kExitFailed, "Kan ikkje kople til " + o.server + ": " + reason};
    }
    // As iConnect leaves the session after a connection, so that RunSQL runs on it.
    session_.ConnectionState = ConnectState::Connected;
    session_.iSQLCommand = std::make_unique<SqlCommand>(db);
    foundation_.LogLine("iConnect: Tilkopla");
    return db;
}

RunSqlFn CommandContext::RunSQL() {
    connection();
    return [this](const std::string& statement) { return session_.RunSQL(statement); };
}

std::vector<std::string> CommandContext::secrets() const {
    std::vector<std::string> list;
    for (const auto* p : {&password_, &localPassword_})
        if (*p && !(*p)->empty())
            list.push_back(**p);
    return list;
}

void CommandContext::printRow(const std::vector<std::string>& fields) {
    // A name with a line break or a tab must not fake a line or a field of the list.
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += '\t';
        AppendListField(line, fields[i]);
    }
    out_ << line << "\n";
}

void CommandContext::print(const std::string& line) {
    out_ << line << "\n";
}

void CommandContext::say(const std::string& text) {
    ui_.showMessage(text);
}

int CommandContext::runOperation(Operation& operation) {
    StopToken stop;
    OperationContext context(
        stop, [this](const OperationProgress& p) { ui_.showOperationProgress(p); }, &foundation_.log());
    OperationResult result;
    {
        StopOnSignals signals(stop);
        result = RunOperation(operation, context);
    }
    ui_.endProgress();
    out_.flush();
    // The error on a line of its own, then what was done (the summary and the notes).
    std::string done = result.summary;
    for (const std::string& note : result.notes)
        done += (done.empty() ? "" : " ") + note;
    done = MessageLine(done, secrets());
    if (result.failed()) {
        say(MessageLine(result.error->what(), secrets()));
        if (!done.empty())
            say(done);
        return kExitFailed;
    }
    if (result.cancelled()) {
        say("Avbrote." + (done.empty() ? std::string() : " " + done));
        return kExitCancelled;
    }
    if (!done.empty())
        say(done);
    return kExitDone;
}

}  // namespace dravn
