// replicate [--documents] [--create]: brings the same-named database on the workstation's own
// server (--local-server, --local-user; its password from DRAVN_LOCAL_PASSWORD,
// --local-password-file or the terminal) up to date from the company database: by id, the newer
// `updated` wins, nothing is deleted. document_blob only with --documents; a missing local database
// or table is created from the schema with --create (or --yes).
// Prints one tab-separated line per table reached: table, rows inserted, rows overwritten, rows
// kept because the local row was newer or equal, local-only rows.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/replication.h"

namespace dravn {

namespace {

class ReplicateCommand : public Command {
  public:
    std::string name() const override { return "replicate"; }
    std::string description() const override {
        return "Repliker databasa til databasa med same namn på den lokale tenaren: nyare rader (etter "
               "updated) "
               "vinn, ingenting blir sletta; skriv ut tabell, nye, overskrivne, lokalt nyare eller like og "
               "berre lokale rader";
    }
    void addOptions(CLI::App& command) override {
        command.add_flag("--documents", documents_, "Ta med document_blob (dokumenta; kan ta lang tid)");
        command.add_flag("--create", create_,
                         "Lag databasa eller tabellane som manglar lokalt frå skjemaet, og repliker vidare");
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        const LocalServerSettings local = LocalServerSettingsOf(context.localServerOptions());
        auto replication = PlanReplication(context.ui(), context.connection(), context.serverOptions(),
                                           context.script(), documents_, local, create_);
        if (!replication) {
            context.say("Ingenting vart replikert.");
            return context.runPlan(replication);
        }
        const int code = context.runOperation(*replication);
        for (const TableReplication& r : replication->report())
            context.printRow({r.table, std::to_string(r.inserted), std::to_string(r.overwritten),
                              std::to_string(r.kept), std::to_string(r.localOnly)});
        return code;
    }

  private:
    bool documents_ = false;
    bool create_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeReplicateCommand() {
    return std::make_unique<ReplicateCommand>();
}

}  // namespace dravn
