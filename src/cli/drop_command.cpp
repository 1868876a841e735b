// drop NAME: removes a database after the console's question (--yes answers it).
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/database_admin.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

class DropCommand : public Command {
  public:
    std::string name() const override { return "drop"; }
    std::string description() const override {
        return "Slett ei database etter eit spørsmål (--yes svarar ja); tenaren sine eigne databasar blir "
               "aldri "
               "sletta";
    }
    void addOptions(CLI::App& command) override {
        command.add_option("NAME", name_, "Databasa som skal slettast")->required();
    }
    int run(CommandContext& context) override {
        // The console's checks refuse the name with their message before the question.
        const bool refused = !IsPlainIdentifier(name_) || IsServerOwnDatabase(name_);
        if (DropCompanyDatabase(context.connection(), context.ui(), name_, [] {})) {
            context.say("Sletta databasa " + name_ + ".");
            return kExitDone;
        }
        if (refused)
            return kExitUsage;
        context.say("Databasa " + name_ + " vart ikkje sletta.");
        return kExitCancelled;
    }

  private:
    std::string name_;
};

}  // namespace

std::unique_ptr<Command> MakeDropCommand() {
    return std::make_unique<DropCommand>();
}

}  // namespace dravn
