#include "cli/command_line.h"

#include <poll.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/command.h"
#include "cli/command_context.h"
#include "cli/usage_messages.h"
#include "foundation/foundation.h"
#include "foundation/version.h"
#include "session/session.h"

namespace dravn {

namespace {

constexpr const char* kProgram = "dravn6sqladm";

std::string VersionText() {
    return std::string(kProgram) + " " + version::Number + "-" + version::Build + "  " + version::Date +
           " (Solvenkaret " + version::Release + ", " + ClientLibraryVersion() + ")";
}

// True when standard output is a pipe or socket whose reader has gone (`select ... | head -3`):
// the write end then reports an error condition.
bool OutputReaderGone() {
    struct pollfd p {
        STDOUT_FILENO, 0, 0
    };
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

void SayError(const std::string& text) {
    if (!text.empty())
        std::cerr << kMessagePrefix << text << "\n";
}

// The foundation as the command line uses it: the settings file is found and read as the console
// finds it (the logon's own file when "UseLogonIniFile" is on) but never written; the log records
// only with --log, into the command's own log file.
void StartFoundation(Foundation& f, const GlobalOptions& options, int argc, const char* const* argv) {
    f.textDate().Start(f.log().StartupTrace());
    f.settings().NeverSave = true;
    f.settings().LocateSettingsFile();
    if (!options.log)
        return;
    f.log().SetUp(true);
    std::string command;
    for (int i = 0; i < argc; ++i)
        command += (i ? " " : "") + std::string(argv[i]);
    f.LogLine("START: " + f.host().programPath());
    f.LogLine("INIFIL: " + f.settings().SettingsFileName);
    f.LogLine("KOMMANDO: " + command);
    for (const std::string& note : f.settings().TakeStartNotes())
        f.LogLine(note);
}

int RunCommand(Command& command, const GlobalOptions& options, int argc, const char* const* argv) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    TerminalInteraction ui(std::cin, std::cerr, terminal, progress, options.yes);
    // The console's own switches (--debug, --user) are not this program's: the host gets none.
    SystemHost host;
    Foundation f(host, ui);
    Session session(f);
    int code = kExitFailed;
    std::vector<std::string> secrets;
    try {
        StartFoundation(f, options, argc, argv);
        session.PrepareDatabaseConnection();
        tConnectionSettings& cs = session.ConnectionSettings;
        cs.Server = options.server;
        cs.User = options.user;
        cs.Database = options.database;
        if (options.ssl)
            cs.UseSSLConnection = *options.ssl;
        // The command line never asks whether to trust a certificate, not even with --yes.
        session.ServerTrustPolicy = CommandLineTrust(options, false);

        if (command.needs() == CommandNeeds::Database && options.database.empty())
            throw CommandExit{kExitUsage, command.name() + " treng ei database: gje --database NAMN."};
        CommandContext context(options, f, session, ui, std::cout);
        try {
            if (command.needs() != CommandNeeds::Nothing)
                context.connection();
            code = command.run(context);
            // Output that did not reach its file (a full disk) is no success; output that nobody
            // reads any more is no failure.
            if (!std::cout.flush() && code == kExitDone && !OutputReaderGone())
                throw CommandExit{kExitFailed,
                                  std::string("Kan ikkje skrive utdata: ") + std::strerror(errno)};
        } catch (...) {
            secrets = context.secrets();
            throw;
        }
    } catch (const CommandExit& e) {
        ui.endProgress();
        SayError(MessageLine(e.message, secrets));
        code = e.code;
    } catch (const SqlError& e) {
        ui.endProgress();
        f.LogLine("SQLERROR: " + MessageLine(e.what(), secrets));
        SayError(MessageLine(e.what(), secrets));
        code = kExitFailed;
    } catch (const std::exception& e) {
        ui.endProgress();
        // A write that failed because the reader has gone ends the command quietly, as Unix tools
        // do when the rest of a pipe has read what it wanted.
        if (OutputReaderGone()) {
            code = kExitDone;
        } else {
            SayError(MessageLine(e.what(), secrets));
            code = kExitFailed;
        }
    }
    std::cout.flush();
    session.DatabaseConnection.close();
    if (options.log) {
        f.LogLine("SLUTT: kode " + std::to_string(code));
        f.WriteLogAtEnd();
    }
    return code;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
    CLI::App app{"Solvenkaret SQL administrator på kommandolinja: operasjonane til konsollen utan vindauge.",
                 kProgram};
    app.set_version_flag("--version", VersionText(), "Vis versjonen og avslutt");
    app.set_help_flag("-h,--help", "Vis denne hjelpa og avslutt");
    app.footer(
        "Passordet til tenaren kjem frå DRAVN_PASSWORD, elles frå --password-file, elles frå terminalen "
        "(utan ekko); aldri frå eit argument.\n"
        "Exit-kodar: 0 ferdig, 1 feil, 2 feil bruk eller spørsmål utan svar, 3 avbrote.");
    GlobalOptions options;
    AddGlobalOptions(app, options);

    CommandList commands = AllCommands();
    std::vector<CLI::App*> subcommands;
    for (const std::unique_ptr<Command>& command : commands) {
        CLI::App* sub = app.add_subcommand(command->name(), command->description());
        sub->fallthrough();
        sub->set_help_flag("-h,--help", "Vis hjelpa til kommandoen og avslutt");
        command->addOptions(*sub);
        subcommands.push_back(sub);
    }
    app.require_subcommand(1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help, --version: exit code 0
    } catch (const CLI::ParseError& e) {
        SayError(NorwegianUsageMessage(e.what()));
        return kExitUsage;
    }
    for (size_t i = 0; i < commands.size(); ++i)
        if (subcommands[i]->parsed())
            return RunCommand(*commands[i], options, argc, argv);
    return kExitUsage;
}

}  // namespace dravn
