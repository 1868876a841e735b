// Table maintenance, as the tab "Vedlikehald" has it:
//   optimize [--include-blob-tables] and check [--include-blob-tables]: every table and view of the
//     database one after the other (without the document_blob tables unless asked for);
//   repair TABLE [QUICK|EXTENDED|USE_FRM]: one table.
// Each prints the server's report, one tab-separated line per row (table, operation, message type,
// message), and ends with exit code 1 when the report of a base table says error or corrupt.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/maintenance.h"
#include "console/table_state.h"
#include "console/user_accounts.h"

namespace dravn {

namespace {

// Runs the maintenance, prints its report (also what a stopped or failed run reached) and gives
// the exit code.
int RunAndReport(CommandContext& context, MaintenanceOperation& maintenance) {
    const int code = context.runOperation(maintenance);
    const SqlResult report = maintenance.report();
    for (const SqlRow& row : report.rows) {
        std::vector<std::string> fields;
        for (const SqlValue& value : row)
            fields.push_back(value.value_or(std::string()));
        context.printRow(fields);
    }
    if (code == kExitDone && ReportHasErrors(report))
        return kExitFailed;
    return code;
}

class TableMaintenanceCommand : public Command {
  public:
    explicit TableMaintenanceCommand(bool optimize) : optimize_(optimize) {}
    std::string name() const override { return optimize_ ? "optimize" : "check"; }
    std::string description() const override {
        return std::string(optimize_ ? "Optimaliser" : "Sjekk") +
               " tabellane i databasa ein for ein og skriv ut rapporten til tenaren; exit-kode 1 når han "
               "melder "
               "feil";
    }
    void addOptions(CLI::App& command) override {
        command.add_flag("--include-blob-tables", includeBlobTables_,
                         "Ta med document_blob-tabellane (dei blir elles hoppa over)");
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        std::vector<std::string> serverTables;
        for (const CheckedName& table :
             RefreshTableState(context.connection(), DravnTableNames(context.script())).ServerTables)
            serverTables.push_back(table.name);
        const bool noBlobOpt = !includeBlobTables_;
        Plan<MaintenanceOperation> maintenance =
            optimize_ ? PlanOptimizeTables(context.serverOptions(), serverTables, noBlobOpt)
                      : PlanCheckTables(context.serverOptions(), serverTables, noBlobOpt);
        return RunAndReport(context, *maintenance);
    }

  private:
    bool optimize_;
    bool includeBlobTables_ = false;
};

class RepairCommand : public Command {
  public:
    std::string name() const override { return "repair"; }
    std::string description() const override {
        return "Reparer ein tabell (eventuelt med QUICK, EXTENDED eller USE_FRM) og skriv ut rapporten til "
               "tenaren; exit-kode 1 når han melder feil";
    }
    void addOptions(CLI::App& command) override {
        command.add_option("TABLE", table_, "Tabellen som skal reparerast")->required();
        command.add_option("OPTION", option_, "QUICK, EXTENDED eller USE_FRM");
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        const std::string typed = option_.empty() ? table_ : table_ + " " + option_;
        Plan<MaintenanceOperation> repair = PlanRepairTable(context.ui(), context.serverOptions(), typed);
        if (!repair)
            return kExitUsage;
        return RunAndReport(context, *repair);
    }

  private:
    std::string table_;
    std::string option_;
};

}  // namespace

std::unique_ptr<Command> MakeOptimizeCommand() {
    return std::make_unique<TableMaintenanceCommand>(true);
}

std::unique_ptr<Command> MakeCheckCommand() {
    return std::make_unique<TableMaintenanceCommand>(false);
}

std::unique_ptr<Command> MakeRepairCommand() {
    return std::make_unique<RepairCommand>();
}

}  // namespace dravn
