// The document-storage conversions of the tab "Tabellar", with their checks and questions (--yes
// answers them):
//   move-documents: the contents of `document` to a table `document_blob` of their own;
//   split-documents: the numbered tables document_blob_1 to document_blob_20.
// A check that refuses the conversion ends with exit code 1, a question answered no with 3.
#include "cli/command.h"
#include "cli/command_context.h"
#include "console/document_storage.h"
#include "console/table_state.h"

namespace dravn {

namespace {

class MoveDocumentsCommand : public Command {
  public:
    std::string name() const override { return "move-documents"; }
    std::string description() const override {
        return "Flytt innhaldet i dokumenta frå tabellen document til ein eigen tabell document_blob";
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        SqlConnection& db = context.connection();
        Plan<Operation> plan = PlanDocumentMove(db, context.ui(), db.tableNames(), context.serverOptions());
        return context.runPlan(plan);
    }
};

class SplitDocumentsCommand : public Command {
  public:
    std::string name() const override { return "split-documents"; }
    std::string description() const override {
        return "Opprett tabellane document_blob_1 til document_blob_20 som dokumenta kan fordelast på";
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        Plan<Operation> plan = PlanDocumentSplit(context.ui(), context.serverOptions());
        return context.runPlan(plan);
    }
};

}  // namespace

std::unique_ptr<Command> MakeMoveDocumentsCommand() {
    return std::make_unique<MoveDocumentsCommand>();
}

std::unique_ptr<Command> MakeSplitDocumentsCommand() {
    return std::make_unique<SplitDocumentsCommand>();
}

}  // namespace dravn
