// create NAME: a company database with every table of the schema and the first user group.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/database_admin.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

class CreateCommand : public Command {
  public:
    std::string name() const override { return "create"; }
    std::string description() const override {
        return "Lag ei firmadatabase med alle tabellane i skjemaet og den første brukargruppa";
    }
    void addOptions(CLI::App& command) override {
        command.add_option("NAME", name_, "Namnet på den nye databasa")->required();
    }
    int run(CommandContext& context) override {
        // The console's checks refuse a name that is not a plain identifier, or one of the server's
        // own databases, with their message; a name the server holds is said clearly too.
        const bool refused = !IsPlainIdentifier(name_) || IsServerOwnDatabase(name_);
        if (!CreateCompanyDatabase(context.connection(), context.script(), context.RunSQL(), context.ui(),
                                   name_, [] {}))
            return refused ? kExitUsage : kExitFailed;
        context.say("Oppretta databasa " + name_ + " med " +
                    std::to_string(context.script().tableNames().size()) + " tabellar.");
        return kExitDone;
    }

  private:
    std::string name_;
};

}  // namespace

std::unique_ptr<Command> MakeCreateCommand() {
    return std::make_unique<CreateCommand>();
}

}  // namespace dravn
