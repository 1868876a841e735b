/*
 * Plans and runs the optimize, check and repair statements on the company tables. Optimize and
 * check filter the table list through MaintenanceTables, and PlanForEachTable builds one statement
 * per table. Repair parses the typed text into a single REPAIR TABLE statement.
 * MaintenanceOperation::run executes its statements in order and, under mutex_, appends each
 * statement's rows to report_ and advances done_, so report() and summary() can be read while the
 * run goes on. ReportHasErrors afterwards judges the gathered rows.
 */
#include "console/maintenance.h"

#include <algorithm>
#include <sstream>

#include "foundation/text_date.h"
#include "foundation/user_interaction.h"
#include "mysql/sql_text.h"

namespace dravn {

std::vector<std::string> MaintenanceTables(const std::vector<std::string>& serverTables, bool noBlobOpt) {
    std::vector<std::string> tables;
    for (const std::string& name : serverTables)
        if (!noBlobOpt || name.find("_blob") == std::string::npos)
            tables.push_back(name);
    return tables;
}

std::string ServerTableListStr(const std::vector<std::string>& serverTables, bool noBlobOpt) {
    std::string list;
    for (const std::string& name : MaintenanceTables(serverTables, noBlobOpt))
        list += (list.empty() ? "" : ",") + name;
    return list;
}

std::string TableInStatement(const std::string& table) {
    // "orders" stays as it is, while a name with a space or another unusual character is
    // backquoted.
    return IsPlainIdentifier(table) ? table : QuoteIdentifier(table);
}

MaintenanceOperation::MaintenanceOperation(ConnectOptions options, std::vector<std::string> statements,
                                           std::vector<std::string> tables)
    : options_(std::move(options)), statements_(std::move(statements)), tables_(std::move(tables)) {}

void MaintenanceOperation::run(OperationContext& context) {
    std::unique_ptr<SqlConnection> connection = OpenOperationConnection(options_, false);
    const int count = static_cast<int>(statements_.size());
    for (int i = 0; i < count; ++i) {
        context.beginStep(i + 1, count, tables_[i]);
        // The stop check comes before each statement, so a stop lands between tables and done_
        // counts only finished ones.
        context.checkStop();
        SqlResult result = connection->queryAll(statements_[i]);
        // The lock is taken after the query, so a long statement does not block readers of the
        // report.
        std::lock_guard lock(mutex_);
        // The columns are taken from the first statement's result only.
        if (report_.columns.empty())
            report_.columns = result.columns;
        for (SqlRow& row : result.rows)
            report_.rows.push_back(std::move(row));
        // done_ changes under the same lock as the rows, so summary() and report() agree.
        done_ = i + 1;
    }
}

std::string MaintenanceOperation::summary() const {
    std::lock_guard lock(mutex_);
    // With all statements done, zero statements included, the summary is empty; stopped after 3 of
    // 5 it reads "Rapporten gjeld 3 av 5 tabellar."
    if (done_ == statements_.size())
        return {};
    return "Rapporten gjeld " + std::to_string(done_) + " av " + std::to_string(statements_.size()) +
           " tabellar.";
}

SqlResult MaintenanceOperation::report() const {
    std::lock_guard lock(mutex_);
    // A copy is returned, so the caller reads it outside the lock.
    return report_;
}

namespace {

Plan<MaintenanceOperation> PlanForEachTable(const std::string& verb, const ConnectOptions& options,
                                            const std::vector<std::string>& serverTables, bool noBlobOpt) {
    std::vector<std::string> tables = MaintenanceTables(serverTables, noBlobOpt);
    std::vector<std::string> statements;
    for (const std::string& table : tables)
        statements.push_back(verb + " " + TableInStatement(table));
    return std::make_unique<MaintenanceOperation>(options, std::move(statements), std::move(tables));
}

std::string Upper(std::string text) {
    // Only ASCII letters change; other bytes stay as they are.
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

}  // namespace

Plan<MaintenanceOperation> PlanOptimizeTables(const ConnectOptions& options,
                                              const std::vector<std::string>& serverTables, bool noBlobOpt) {
    return PlanForEachTable("OPTIMIZE TABLE", options, serverTables, noBlobOpt);
}

Plan<MaintenanceOperation> PlanCheckTables(const ConnectOptions& options,
                                           const std::vector<std::string>& serverTables, bool noBlobOpt) {
    return PlanForEachTable("CHECK TABLE", options, serverTables, noBlobOpt);
}

std::optional<RepairText> ParseRepairText(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::vector<std::string> parts;
    // The stream splits on every kind of whitespace, line breaks included, which is why they are
    // refused separately.
    for (std::string word; words >> word;)
        parts.push_back(word);
    // Only spaces and tabs separate the words; any other blank (a line break) is refused.
    if (text.find_first_of("\r\n\v\f") != std::string_view::npos)
        return std::nullopt;
    // "orders quick" gives {orders, QUICK}, while an empty text, three words or a name that is not
    // plain is refused.
    if (parts.empty() || parts.size() > 2 || !IsPlainIdentifier(parts[0]))
        return std::nullopt;
    RepairText repair{parts[0], {}};
    if (parts.size() == 2) {
        // Upper-casing makes the statement carry the option's canonical spelling.
        repair.option = Upper(parts[1]);
        if (repair.option != "QUICK" && repair.option != "EXTENDED" && repair.option != "USE_FRM")
            return std::nullopt;
    }
    return repair;
}

std::string RepairStatement(const RepairText& repair) {
    return "REPAIR TABLE " + repair.table + (repair.option.empty() ? "" : " " + repair.option);
}

std::string InvalidRepairTextMessage(std::string_view text) {
    return "Ugyldig tabellnamn: " + std::string(text) +
           ". Skriv namnet på ein tabell (berre bokstavar, siffer, _ og $), eventuelt følgt av QUICK, "
           "EXTENDED eller USE_FRM.";
}

Plan<MaintenanceOperation> PlanRepairTable(UserInteraction& ui, const ConnectOptions& options,
                                           std::string_view typed) {
    std::optional<RepairText> repair = ParseRepairText(typed);
    if (!repair) {
        ui.showMessage(InvalidRepairTextMessage(typed));
        return nullptr;
    }
    return std::make_unique<MaintenanceOperation>(options, std::vector<std::string>{RepairStatement(*repair)},
                                                  std::vector<std::string>{repair->table});
}

bool ReportHasErrors(const SqlResult& report) {
    const int table = report.columnIndex("Table");
    const int type = report.columnIndex("Msg_type");
    const int text = report.columnIndex("Msg_text");
    // A report without these columns is not judged and counts as having no errors.
    if (table < 0 || type < 0 || text < 0)
        return false;
    auto value = [](const SqlRow& row, int index) { return row[index].value_or(std::string()); };
    std::vector<std::string> notBaseTables;
    for (const SqlRow& row : report.rows)
        if (value(row, text).find("BASE TABLE") != std::string::npos)
            notBaseTables.push_back(value(row, table));
    for (const SqlRow& row : report.rows) {
        if (std::find(notBaseTables.begin(), notBaseTables.end(), value(row, table)) != notBaseTables.end())
            continue;
        std::string message = Upper(value(row, text));
        // Either an "Error" type or a message such as "Table is marked as crashed and corrupt"
        // counts.
        if (SameTextIgnoringCase(value(row, type), "error") || message.find("CORRUPT") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace dravn
