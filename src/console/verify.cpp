#include "console/verify.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "console/dump_file_reader.h"
#include "console/dump_loader.h"
#include "console/row_copy.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace fs = std::filesystem;

namespace {

// Loads one table's file into the scratch database under its own name and compares it with the
// manifest.
VerifiedTable VerifyTable(TableLoadWork& work, const std::string& folder, const FolderTable& t) {
    const std::string path = folder + t.file;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return {t.table, "missing", "fila " + t.file + " finst ikkje"};
    try {
        const LoadedFile file =
            work.loader.load(path, t.table, t.table, ExpectedDigestKind(t), work.progress, work.checkStop);
        if (file.sha256 != t.expected->sha256)
            return {t.table, "damaged", "SHA-256 er ikkje den i manifestet"};
        if (!file.isView && file.rows != t.expected->rows)
            return {
                t.table, "differs",
                std::to_string(file.rows) + " rader, manifestet seier " + std::to_string(t.expected->rows)};
        if (!file.isView && file.digest != t.expected->digest)
            return {t.table, "differs", "digest er ulik"};
        return {t.table, "ok", ""};
    } catch (const DumpFileError& e) {
        return {t.table, "damaged", e.what()};
    } catch (const SqlError& e) {
        if (IsConnectionLost(e))
            throw;
        // The server refused what the file holds: a file of ours would load.
        return {t.table, "damaged", e.what()};
    }
}

}  // namespace

VerifyOperation::VerifyOperation(ConnectOptions scratch, DumpFolderContents folder)
    : scratch_(std::move(scratch)), folder_(std::move(folder)) {
    scratch_.database.clear();
}

std::vector<std::string> VerifyOperation::plannedSteps() const {
    std::vector<std::string> lines;
    for (const FolderTable& t : folder_.tables)
        lines.push_back(folder_.folder + t.file);
    return lines;
}

bool VerifyOperation::allOk() const {
    for (const VerifiedTable& t : results_)
        if (t.state != "ok")
            return false;
    return !results_.empty();
}

void VerifyOperation::run(OperationContext& context) {
    results_.clear();
    auto control = OpenOperationConnection(scratch_, true);
    RunSqlFn RunSQL = OperationRunSQL(*control, context);
    // A name no database has: CREATE DATABASE without IF NOT EXISTS refuses one that exists.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        scratchName_ = "dv6verify_" + std::to_string(random()) + std::to_string(random() % 1000);
        try {
            RunSQL("CREATE DATABASE " + QuoteIdentifier(scratchName_));
            break;
        } catch (const SqlError& e) {
            if (e.number() != 1007 || attempt == 20)
                throw;
        }
    }
    struct DropAtEnd {
        SqlConnection& db;
        std::string name;
        ~DropAtEnd() {
            try {
                db.execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(name));
            } catch (...) {
            }
        }
    } drop{*control, scratchName_};

    ConnectOptions into = scratch_;
    into.database = scratchName_;
    // Two tables load at once, each on a worker of its own; every table gets its result, in the
    // folder's order. Only a lost server ends the run.
    std::vector<TableLoadStep> steps;
    for (const FolderTable& t : folder_.tables)
        steps.push_back({t.table, t.expected ? static_cast<std::int64_t>(t.expected->rows) : 0});
    std::vector<VerifiedTable> results(folder_.tables.size());
    auto keepResults = [&] {
        // After a stop or a failure, the tables that got their result (the workers have ended).
        for (VerifiedTable& r : results)
            if (!r.table.empty())
                results_.push_back(std::move(r));
    };
    try {
        LoadTablesInParallel(context, into, steps, [&](std::size_t i, TableLoadWork& work) {
            results[i] = VerifyTable(work, folder_.folder, folder_.tables[i]);
        });
    } catch (...) {
        keepResults();
        throw;
    }
    keepResults();
}

std::string VerifyOperation::summary() const {
    int bad = 0;
    for (const VerifiedTable& t : results_)
        bad += t.state != "ok";
    if (bad == 0)
        return "Alle " + std::to_string(results_.size()) + " tabellane i dumpen er i orden.";
    return std::to_string(bad) + " av " + std::to_string(results_.size()) +
           " tabellar i dumpen er ikkje i orden.";
}

Plan<VerifyOperation> PlanVerify(const ConnectOptions& scratch, const std::string& folder) {
    DumpFolderContents contents = ReadDumpFolder(folder);
    if (!contents.manifest)
        throw std::runtime_error(
            "Mappa " + contents.folder +
            " har ikkje manifest (ein dump frå ein eldre versjon): ho kan leggjast inn att, "
            "men ikkje kontrollerast");
    return std::make_unique<VerifyOperation>(scratch, std::move(contents));
}

}  // namespace dravn
