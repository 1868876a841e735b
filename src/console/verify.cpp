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
    const int count = static_cast<int>(folder_.tables.size());
    for (int i = 0; i < count; ++i) {
        const FolderTable& t = folder_.tables[static_cast<std::size_t>(i)];
        context.checkStop();
        context.beginStep(i + 1, count, t.table);
        const std::string path = folder_.folder + t.file;
        std::error_code error;
        if (!fs::is_regular_file(path, error)) {
            results_.push_back({t.table, "missing", "fila " + t.file + " finst ikkje"});
            continue;
        }
        if (t.expected)
            context.setItems(static_cast<std::int64_t>(t.expected->rows));
        try {
            DumpLoader loader(into);
            const LoadedFile file = loader.load(
                path, t.table, t.table,
                [&](std::uint64_t rows) { context.setItem(static_cast<std::int64_t>(rows)); },
                [&] { context.checkStop(); });
            if (file.sha256 != t.expected->sha256)
                results_.push_back({t.table, "damaged", "SHA-256 er ikkje den i manifestet"});
            else if (!file.isView && file.rows != t.expected->rows)
                results_.push_back({t.table, "differs",
                                    std::to_string(file.rows) + " rader, manifestet seier " +
                                        std::to_string(t.expected->rows)});
            else if (!file.isView && file.digest != t.expected->digest)
                results_.push_back({t.table, "differs", "digest er ulik"});
            else
                results_.push_back({t.table, "ok", ""});
        } catch (const DumpFileError& e) {
            results_.push_back({t.table, "damaged", e.what()});
        } catch (const SqlError& e) {
            if (IsConnectionLost(e))
                throw;
            // The server refused what the file holds: a file of ours would load.
            results_.push_back({t.table, "damaged", e.what()});
        }
    }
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
