// databases [--system]: the server's databases, one a line, as the database choice lists them.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/table_state.h"

namespace dravn {

namespace {

// Lists the server's databases one per printed row. The server's own system databases are left out
// unless --system is given.
class DatabasesCommand : public Command {
  public:
    std::string name() const override { return "databases"; }
    std::string description() const override {
        return "List databasane på tenaren, utan systemdatabasane om ikkje --system er gjeve";
    }
    void addOptions(CLI::App& command) override {
        command.add_flag("--system", system_,
                         "Ta med systemdatabasane (mysql, information_schema, performance_schema, sys)");
    }
    int run(CommandContext& context) override {
        // The connection supplies the full list of databases. FilterDatabaseList keeps or drops
        // the system databases according to system_.
        for (const std::string& name : FilterDatabaseList(context.connection().databases(), system_))
            context.printRow({name});
        return kExitDone;
    }

  private:
    // False unless --system is given.
    bool system_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeDatabasesCommand() {
    return std::make_unique<DatabasesCommand>();
}

}  // namespace dravn
