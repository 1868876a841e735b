// select [--columns LIST] [--where TEXT] TABLE: the rows of the SELECT that the tab "Datatabell"
// builds, on standard output: a header line of the column names, then each row as the server's
// SELECT ... INTO OUTFILE writes it (see console/select_output.h), streamed row by row.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/browser_query.h"
#include "console/select_output.h"

namespace dravn {

namespace {

class SelectCommand : public Command {
  public:
    std::string name() const override { return "select"; }
    std::string description() const override {
        return "Skriv ut radene i ein tabell med éi linje kolonnenamn først, kvar rad som SELECT ... INTO "
               "OUTFILE skriv ho (tabulator mellom felta, \\N for NULL)";
    }
    void addOptions(CLI::App& command) override {
        command.add_option("--columns", query_.columns, "Feltlista, som i SELECT (standard *)");
        command.add_option("--where", query_.where, "Vilkåret etter WHERE, sendt til tenaren slik det står");
        command.add_option("TABLE", query_.table, "Tabellen eller vyen")->required();
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        WriteSelectOutput(context.connection(), BrowserSelectText(query_), context.out());
        return kExitDone;
    }

  private:
    BrowserQuery query_;
};

}  // namespace

std::unique_ptr<Command> MakeSelectCommand() {
    return std::make_unique<SelectCommand>();
}

}  // namespace dravn
