/*
 * Builds the texts that help with document storage and plans two long operations. The move
 * operation copies the contents of `document` into a new document_blob table in batches by id,
 * then drops the data columns from `document`. The split operation creates the numbered tables
 * document_blob_1 to document_blob_20. Each Plan function checks and asks on the administrator's
 * connection and returns one of three things: nullptr after a message, Declined, or an operation.
 * The operation later runs on its own connection opened from the options, reports progress through
 * OperationContext, and words its summary from the state that run set.
 */
#include "console/document_storage.h"

#include "console/table_state.h"
#include "foundation/user_interaction.h"

namespace dravn {

std::string DocumentBlobNotEmptyMessage(std::uint64_t rows) {
    return "Tabellen er ikkje tom (inneheld " + std::to_string(rows) + "dokument). Operasjonen blir avbrote.";
}

// The lines are built once, on the first call, and returned by reference.
const std::vector<std::string>& ManualSplitExampleLines() {
    static const std::vector<std::string> lines = {
        "USE databasenamn; ",
        "",
        "CREATE TABLE IF NOT EXISTS ",
        "document_blob_1 LIKE  document_blob;",
        "",
        "INSERT INTO document_blob_1  SELECT * ",
        "FROM document_blob WHERE id>=5000 AND ",
        "id<10000;",
        "",
        "DELETE FROM document_blob WHERE id>=5000 ",
        "AND id<10000;",
    };
    return lines;
}

const std::vector<std::string>& UnusedIndexesExampleLines() {
    // The lambda runs once, on the first call, to build the statement lines.
    static const std::vector<std::string> lines = [] {
        const char* indexes[] = {
            "fulltextindex",       "category_index",      "companyindex",
            "systemid_index",      "otherindex",          "object_tag_index",
            "user_favorite_index", "countrycode_index",   "bannerid_index",
            "productid_index",     "newsid_index",        "entryid_index",
            "invoiceid_index",     "poid_index",          "offerid_index",
            "companyid_index",     "user_index",          "rwx_all_index",
            "assetid_index",       "userid_index",        "external_contact_index",
            "document_name_index", "document_mime_index", "orderid_index",
            "projectid_index",     "subject_index",       "document_type_index",
            "updated_index",
        };
        std::vector<std::string> result = {"ALTER TABLE `document_blob_1`"};
        for (const char* index : indexes)
            result.push_back(std::string("  DROP INDEX `") + index + "`,");
        // The trailing comma of the last DROP line becomes a semicolon: "  DROP INDEX
        // `updated_index`," becomes "  DROP INDEX `updated_index`;".
        result.back().back() = ';';
        return result;
    }();
    return lines;
}

// Both ends of the range are included. For example, first 5000 and last 5999 append " WHERE
// id>=5000 AND id<=5999".
std::string CopyDocumentsStatement(std::int64_t first, std::int64_t last) {
    return std::string(kCopyDocuments) + " WHERE id>=" + std::to_string(first) +
           " AND id<=" + std::to_string(last);
}

// For example, n = 3 gives "CREATE TABLE IF NOT EXISTS document_blob_3 LIKE document_blob".
std::string NumberedDocumentTableStatement(int n) {
    return "CREATE TABLE IF NOT EXISTS document_blob_" + std::to_string(n) + " LIKE document_blob";
}

namespace {

bool HasDocumentData(SqlConnection& connection) {
    // Whether `document` still holds its contents is decided by whether it has a document_data
    // column.
    return ListContains(connection.fieldNames("document"), "document_data");
}

class DocumentMoveOperation : public Operation {
  public:
    // A batch size of 0 becomes 1, so the copy loop always advances.
    DocumentMoveOperation(ConnectOptions options, bool dropEmptyBlobTable, std::size_t batchRows)
        : options_(std::move(options)), drop_(dropEmptyBlobTable), batchRows_(batchRows ? batchRows : 1) {}

    // The drop is listed first, and only when an empty document_blob is to be replaced. The copy
    // is listed without its id range.
    std::vector<std::string> plannedSteps() const override {
        std::vector<std::string> steps;
        if (drop_)
            steps.push_back(kDropDocumentBlob);
        for (const char* step :
             {kCreateDocumentBlob, kLockDocumentTables, kCopyDocuments, kDropDocumentData, kUnlockTables})
            steps.push_back(step);
        return steps;
    }

    void run(OperationContext& context) override {
        std::unique_ptr<SqlConnection> connection = OpenOperationConnection(options_, false);
        try {
            move(*connection, context);
        } catch (...) {
            // Cleanup runs only when this run created document_blob and the data columns have not
            // yet been dropped. After that, document_blob holds the only copy. The original error
            // is thrown again in either case.
            if (created_ && !moved_)
                removeCreatedTable(connection, context);
            throw;
        }
    }

    // The summary follows the run's state: moved, cleanup failed, table created and removed again,
    // or nothing created.
    std::string summary() const override {
        if (moved_)
            return "Dokumenta er flytta til document_blob (" + std::to_string(copied_) + " dokument).";
        std::string text = "Flyttinga av dokumenta vart ikkje fullført. ";
        if (!cleanupError_.empty())
            return text + "Tabellen document_blob som vart oppretta, kunne ikkje fjernast (" + cleanupError_ +
                   "); fjern han før du prøver igjen. Tabellen document er uendra.";
        if (created_)
            return text +
                   "Tabellen document_blob som vart oppretta, er fjerna igjen, og tabellen document er "
                   "uendra.";
        return text + "Tabellen document er uendra.";
    }

  private:
    void move(SqlConnection& connection, OperationContext& context) {
        const RunSqlFn RunSQL = OperationRunSQL(connection, context);
        // The step count includes the drop step only when one was planned.
        const int steps = drop_ ? 4 : 3;
        int step = 0;
        if (drop_) {
            context.beginStep(++step, steps, "document_blob");
            // Empty when planned; a table that got rows since then is never dropped.
            if (connection.queryValue("SELECT COUNT(*) FROM document_blob").value_or("0") != "0")
                throw SqlError(0, "HY000", "Tabellen document_blob er ikkje tom lenger.");
            RunSQL(kDropDocumentBlob);
        }
        context.checkStop();
        context.beginStep(++step, steps, "document_blob");
        RunSQL(kCreateDocumentBlob);
        created_ = true;

        context.beginStep(++step, steps, "document");
        // The lock statement runs before the id list is read, so the ids and the batch copies all
        // come after it.
        RunSQL(kLockDocumentTables);
        std::vector<std::int64_t> ids;
        // The ids come in ascending order, so each batch can be named by its first and last id,
        // whatever gaps lie between them.
        for (const SqlRow& row : connection.queryAll("SELECT id FROM document ORDER BY id").rows)
            ids.push_back(std::stoll(row.at(0).value()));
        context.setItems(static_cast<std::int64_t>(ids.size()), "dokument");
        // For example, 2500 ids with batchRows 1000 give the index ranges 0–999, 1000–1999 and
        // 2000–2499, since last = min(first + 1000, 2500) − 1.
        for (std::size_t first = 0; first < ids.size(); first += batchRows_) {
            context.checkStop();
            const std::size_t last = std::min(first + batchRows_, ids.size()) - 1;
            RunSQL(CopyDocumentsStatement(ids[first], ids[last]));
            // copied_ counts the documents through the end of this batch and feeds both the
            // progress display and the summary.
            copied_ = last + 1;
            context.setItem(static_cast<std::int64_t>(copied_), "ID: " + std::to_string(ids[last]));
        }
        const SqlValue count = connection.queryValue("SELECT COUNT(*) FROM document_blob");
        // A row count that does not match the number of ids throws while moved_ is still false, so
        // the new table is removed again.
        if (count.value_or("0") != std::to_string(ids.size()))
            throw SqlError(0, "HY000",
                           "Tabellen document_blob har " + count.value_or("0") +
                               " rader etter kopieringa av " + std::to_string(ids.size()) + " dokument.");
        // This is the last point at which a stop leaves `document` untouched.
        context.checkStop();

        context.beginStep(++step, steps, "document");
        RunSQL(kDropDocumentData);
        // moved_ is set as soon as the data columns are gone, so a later failure no longer drops
        // document_blob.
        moved_ = true;
        try {
            RunSQL(kUnlockTables);
        } catch (const SqlError&) {
            // The move is complete; the locks end with the connection.
        }
    }

    // Drops the document_blob of this run, unless `document` lost its data columns after all (an
    // ALTER that the client saw fail, for a lost connection, may still have taken effect: then
    // document_blob holds the only copy of the contents). When that cannot be told, nothing is
    // dropped.
    void removeCreatedTable(std::unique_ptr<SqlConnection>& connection, OperationContext& context) {
        // Any SqlError during cleanup is caught and kept for the summary instead of hiding the
        // original error.
        try {
            try {
                connection->execute(kUnlockTables);
            } catch (const SqlError&) {
                // If UNLOCK fails, the connection is taken to be unusable and replaced. The
                // caller's pointer now holds the new connection.
                connection = OpenOperationConnection(options_, false);
            }
            // Without document_data, the contents live only in document_blob, so it is kept and
            // the run counts as moved.
            if (!HasDocumentData(*connection)) {
                moved_ = true;
                return;
            }
            OperationRunSQL(*connection, context)("DROP TABLE IF EXISTS document_blob");
        } catch (const SqlError& e) {
            cleanupError_ = e.what();
            context.LogLine("SQLERROR: " + cleanupError_);
        }
    }

    ConnectOptions options_;
    bool drop_;
    std::size_t batchRows_;
    bool created_ = false;
    bool moved_ = false;
    std::size_t copied_ = 0;
    std::string cleanupError_;
};

class DocumentSplitOperation : public Operation {
  public:
    explicit DocumentSplitOperation(ConnectOptions options) : options_(std::move(options)) {}

    std::vector<std::string> plannedSteps() const override {
        std::vector<std::string> steps;
        for (int n = 1; n <= kTables; ++n)
            steps.push_back(NumberedDocumentTableStatement(n));
        return steps;
    }

    void run(OperationContext& context) override {
        std::unique_ptr<SqlConnection> connection = OpenOperationConnection(options_, false);
        const RunSqlFn RunSQL = OperationRunSQL(*connection, context);
        // done_ is set only after a table's statement succeeds, so after a stop or an error it is
        // the number of tables created, in order.
        for (int n = 1; n <= kTables; ++n) {
            context.beginStep(n, kTables, "document_blob_" + std::to_string(n));
            context.checkStop();
            RunSQL(NumberedDocumentTableStatement(n));
            done_ = n;
        }
    }

    std::string summary() const override {
        if (done_ == kTables)
            return {};
        // For example, done_ = 7 reports tables 1 to 7 as existing and 8 to 20 as not created.
        return "Tabellane document_blob_1 til document_blob_" + std::to_string(done_) +
               " finst; document_blob_" + std::to_string(done_ + 1) +
               " til document_blob_20 vart ikkje oppretta.";
    }

  private:
    static constexpr int kTables = 20;
    ConnectOptions options_;
    int done_ = 0;
};

}  // namespace

Plan<Operation> PlanDocumentMove(SqlConnection& db, UserInteraction& ui,
                                 const std::vector<std::string>& serverTables, ConnectOptions options,
                                 std::size_t batchRows) {
    // Without a document_data column there is nothing to move, so the caller gets nullptr after a
    // message.
    if (!HasDocumentData(db)) {
        ui.showMessage(kNoDocumentDataMessage);
        return nullptr;
    }
    bool drop = false;
    if (ListContains(serverTables, "document_blob")) {
        const std::uint64_t rows =
            std::stoull(db.queryValue("SELECT COUNT(*) FROM document_blob").value_or("0"));
        if (rows > 0) {
            ui.showMessage(DocumentBlobNotEmptyMessage(rows));
            return nullptr;
        }
        drop = true;
    }
    if (!ui.askYesNo(kMoveDocumentsQuestion, false))
        return Plan<Operation>::Declined();
    // The operation connects to the database that is current on the administrator's connection
    // when the plan is made.
    options.database = db.currentDatabase();
    return std::make_unique<DocumentMoveOperation>(std::move(options), drop, batchRows);
}

Plan<Operation> PlanDocumentSplit(UserInteraction& ui, const ConnectOptions& options) {
    // The split has no precondition beyond the answer. Its CREATE TABLE IF NOT EXISTS statements
    // leave existing tables as they are.
    if (!ui.askYesNo(kSplitDocumentsQuestion, false))
        return Plan<Operation>::Declined();
    return std::make_unique<DocumentSplitOperation>(options);
}

}  // namespace dravn
