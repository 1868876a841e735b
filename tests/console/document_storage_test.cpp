// Moving the document contents to document_blob and creating the numbered tables: the checks and
// questions, byte-exact contents, and a move that fails or is stopped part-way.
#include "console/document_storage.h"

#include <gtest/gtest.h>

#include <random>

#include "console/table_state.h"
#include "schema/catalogue.h"
#include "session/support/session_fixture.h"

namespace dravn {
namespace {

// Writes each byte as two uppercase hex digits, high half first: byte 0xA7 becomes "A7". The
// result goes into X'...' literals, so every byte value, quotes and NUL included, reaches the
// server unchanged.
std::string Hex(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        out += "0123456789ABCDEF"[b >> 4];
        out += "0123456789ABCDEF"[b & 15];
    }
    return out;
}

// A company database whose `document` still holds the contents (document_data and
// document_tumb_data), as before the move, and the schema's empty document_blob.
class DocumentStorage : public test::SessionTest {
  protected:
    // The scratch database gets document_blob from the schema script, and document is made LIKE
    // it, so document carries both data columns.
    void SetUp() override {
        SessionTest::SetUp();
        DRAVN_REQUIRE_SERVERS();
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_docs");
        db().execute(SchemaScript().tableStatement("document_blob"));
        db().execute("CREATE TABLE document LIKE document_blob");
    }
    SqlConnection& db() { return scratch->admin(); }

    // Documents 1..count: all 256 byte values, a multi-megabyte blob, NULL and empty contents,
    // then small ones.
    void addDocuments(int count) {
        // all holds each byte value 0 to 255 once. large is 5 MiB plus 17 bytes from a generator
        // with a fixed seed, so every run uses the same contents.
        std::string all;
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
        std::string large(5 * 1024 * 1024 + 17, '\0');
        std::mt19937 random(7);
        for (char& c : large)
            c = static_cast<char>(random());
        // Documents 3 and 4 are NULL and the empty string, which the move must keep apart.
        // Documents from index 4 on get short texts.
        contents = {all, large, std::nullopt, std::string()};
        for (int i = static_cast<int>(contents.size()); i < count; ++i)
            contents.push_back("dokument " + std::to_string(i));
        for (int i = 0; i < count; ++i) {
            const SqlValue& data = contents[i];
            // Every row also gets a subject with a non-ASCII letter, a zero date and, as thumbnail
            // data, the 256 bytes reversed.
            db().execute(
                "INSERT INTO document (id, subject, document_created, document_data, document_tumb_data) "
                "VALUES (" +
                std::to_string(i + 1) + ", 'Ærleg sak " + std::to_string(i) + "', '0000-00-00 00:00:00', " +
                (data ? "X'" + Hex(*data) + "'" : "NULL") + ", X'" +
                Hex(std::string(all.rbegin(), all.rend())) + "')");
        }
    }
    std::vector<std::string> tables() { return db().tableNames(); }
    std::string checksum(const std::string& table) {
        // Takes the second column of CHECKSUM TABLE's single row, which is the checksum.
        return db().queryAll("CHECKSUM TABLE " + table).rows.at(0).at(1).value();
    }
    // The context carries the shared stop token, an optional progress sink and the session's log,
    // so RunSQL lines can be checked with Logged.
    OperationResult run(Operation& op, const std::function<void(const OperationProgress&)>& sink = {}) {
        OperationContext context(stop, sink, &foundation().log());
        return RunOperation(op, context);
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    std::vector<SqlValue> contents;
    StopToken stop;
};

TEST_F(DocumentStorage, MoveCopiesEveryByteThenDropsTheDataColumns) {
    addDocuments(7);
    const std::string before = checksum("document");
    const std::vector<std::string> columns = db().fieldNames("document");
    ui.yesNoAnswers = {true};

    // The last argument sets the batch size to 3 documents.
    Plan<Operation> plan = PlanDocumentMove(db(), ui, tables(), scratch->options(), 3);
    EXPECT_EQ(ui.questions, (std::vector<std::string>{kMoveDocumentsQuestion}));
    ASSERT_TRUE(plan);
    EXPECT_EQ(
        plan->plannedSteps(),
        (std::vector<std::string>{
            "DROP TABLE document_blob", "CREATE TABLE document_blob LIKE document",
            "LOCK TABLES document WRITE, document_blob WRITE", "INSERT document_blob SELECT * FROM document",
            "ALTER TABLE document DROP COLUMN document_tumb_data, DROP COLUMN document_data",
            "UNLOCK TABLES"}));
    std::vector<OperationProgress> seen;
    const OperationResult result = run(*plan, [&](const OperationProgress& p) { seen.push_back(p); });
    ASSERT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(result.summary, "Dokumenta er flytta til document_blob (7 dokument).");
    EXPECT_EQ(result.reached.steps, 4);
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const OperationProgress& p) { return p.items == 7; }), 4)
        << "the copy counts the documents, three at a time";

    // document_blob is document as it was, byte for byte; document keeps every row and column but
    // the two data columns.
    EXPECT_EQ(db().fieldNames("document_blob"), columns);
    // Equal checksums mean document_blob holds exactly the rows document held before the move.
    EXPECT_EQ(checksum("document_blob"), before);
    const SqlResult moved = db().queryAll("SELECT id, document_data FROM document_blob ORDER BY id");
    ASSERT_EQ(moved.rows.size(), contents.size());
    // Compares each row with the contents put in, so NULL stays NULL and empty stays empty.
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_TRUE(moved.rows[i][1] == contents[i]) << "document " << i + 1;
    std::vector<std::string> left = columns;
    std::erase(left, "document_data");
    std::erase(left, "document_tumb_data");
    EXPECT_EQ(db().fieldNames("document"), left);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM document"), "7");
    EXPECT_TRUE(ComputeTableState(db().fieldNames("document"), tables(), {}).DocumentsInBlobTable);

    // Every statement was logged; and a second click finds nothing to move.
    EXPECT_TRUE(Logged("RunSQL: INSERT document_blob SELECT * FROM document WHERE id>=7 AND id<=7"));
    ui.questions.clear();
    // With the data columns gone, the plan is refused with a message and no question is asked.
    plan = PlanDocumentMove(db(), ui, tables(), scratch->options());
    EXPECT_FALSE(plan);
    EXPECT_TRUE(plan.refused());
    EXPECT_EQ(ui.messages, (std::vector<std::string>{kNoDocumentDataMessage}));
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(DocumentStorage, ChecksAndAnswersThatStopTheMoveChangeNothing) {
    addDocuments(5);
    const std::string before = checksum("document");
    struct Case {
        const char* name;
        bool blobRow;
        bool answer;
        std::vector<std::string> messages;
        std::vector<std::string> questions;
    };
    // Answering no makes the plan declined. A row in document_blob refuses the plan before the
    // question is asked, even with yes queued, and it is not counted as declined.
    const Case cases[] = {
        {"answered no", false, false, {}, {kMoveDocumentsQuestion}},
        {"document_blob has rows",
         true,
         true,
         {"Tabellen er ikkje tom (inneheld 1dokument). Operasjonen blir avbrote."},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ui.questions.clear();
        ui.yesNoAnswers = {c.answer};
        if (c.blobRow)
            db().execute("INSERT INTO document_blob (id) VALUES (99)");
        Plan<Operation> plan = PlanDocumentMove(db(), ui, tables(), scratch->options());
        EXPECT_FALSE(plan);
        EXPECT_EQ(plan.declined(), !c.answer);
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(ui.questions, c.questions);
        EXPECT_EQ(checksum("document"), before);
        EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM document_blob"), c.blobRow ? "1" : "0");
    }
}

TEST_F(DocumentStorage, AMoveKilledOrStoppedDuringTheCopyLeavesDocumentAsItWas) {
    addDocuments(6);
    // Without document_blob the plan starts by creating it, so a failed or stopped run must remove
    // it again.
    db().execute("DROP TABLE document_blob");  // this run creates it
    const std::string before = checksum("document");
    const std::vector<std::string> columns = db().fieldNames("document");
    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "stopped");
        ui.yesNoAnswers = {true};
        stop.reset();
        // Batches of 2, so the sink sees item 2 partway through the copy.
        Plan<Operation> plan = PlanDocumentMove(db(), ui, tables(), scratch->options(), 2);
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->plannedSteps().front(), kCreateDocumentBlob);
        const OperationResult result = run(*plan, [&](const OperationProgress& p) {
            if (p.item != 2)
                return;
            // Two documents are copied; both tables are locked by the move until it ends.
            if (!kill) {
                stop.requestStop();
                return;
            }
            // Finds the move's own connection, the other session in the scratch database; killing
            // it makes the run fail rather than stop.
            const SqlValue id = db().queryValue("SELECT id FROM information_schema.processlist WHERE db=" +
                                                db().quote(scratch->name()) + " AND id<>CONNECTION_ID()");
            ASSERT_TRUE(id.has_value());
            db().execute("KILL CONNECTION " + *id);
        });
        EXPECT_EQ(result.outcome, kill ? OperationOutcome::Failed : OperationOutcome::Cancelled);
        EXPECT_EQ(
            result.summary,
            "Flyttinga av dokumenta vart ikkje fullført. Tabellen document_blob som vart oppretta, er fjerna "
            "igjen, og tabellen document er uendra.");
        // Either way the created document_blob is gone and document keeps its columns and
        // checksum.
        EXPECT_FALSE(ListContains(tables(), "document_blob"));
        EXPECT_EQ(db().fieldNames("document"), columns);
        EXPECT_EQ(checksum("document"), before);
    }
    // Nothing stands in the way of the next attempt.
    stop.reset();
    ui.yesNoAnswers = {true};
    Plan<Operation> plan = PlanDocumentMove(db(), ui, tables(), scratch->options());
    ASSERT_TRUE(plan);
    const OperationResult result = run(*plan);
    EXPECT_TRUE(result.done()) << OutcomeText(result);
    EXPECT_EQ(checksum("document_blob"), before);
}

TEST_F(DocumentStorage, SplitCreatesTheTwentyTablesAndTwiceChangesNothing) {
    // Answering no declines the split after one question.
    ui.yesNoAnswers = {false};
    Plan<Operation> plan = PlanDocumentSplit(ui, scratch->options());
    EXPECT_FALSE(plan);
    EXPECT_TRUE(plan.declined());
    EXPECT_EQ(ui.questions, (std::vector<std::string>{kSplitDocumentsQuestion}));

    // A row in document_blob shows that the numbered tables are created empty through LIKE and
    // that no rows are copied into them.
    db().execute("INSERT INTO document_blob (id, document_data) VALUES (1, 'x')");
    std::vector<std::string> statements;
    for (int n = 1; n <= 20; ++n)
        statements.push_back("CREATE TABLE IF NOT EXISTS document_blob_" + std::to_string(n) +
                             " LIKE document_blob");
    // The second round succeeds too, because of IF NOT EXISTS, and still has 22 tables: document,
    // document_blob and the 20 numbered ones. Each round logs the statements again, so the count
    // equals the round.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ui.yesNoAnswers = {true};
        plan = PlanDocumentSplit(ui, scratch->options());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->plannedSteps(), statements);
        const OperationResult result = run(*plan);
        EXPECT_TRUE(result.done());
        EXPECT_EQ(result.reached.step, 20);
        EXPECT_EQ(tables().size(), 22u);
        EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM document_blob_20"), "0");
        EXPECT_EQ(LoggedCount("RunSQL: " + statements.back()), round);
    }
    EXPECT_EQ(db().fieldNames("document_blob_7"), db().fieldNames("document_blob"));
    EXPECT_TRUE(ComputeTableState({}, tables(), {}).DocumentBlobsSplit);
}

TEST_F(DocumentStorage, SplitWithoutDocumentBlobEndsAtTheFirstTable) {
    db().execute("DROP TABLE document_blob");
    ui.yesNoAnswers = {true};
    Plan<Operation> plan = PlanDocumentSplit(ui, scratch->options());
    // The first CREATE TABLE ... LIKE document_blob fails with NoSuchTable at step 1, and no
    // numbered table is created.
    const OperationResult result = run(*plan);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.error->number(), sqlerr::NoSuchTable);
    EXPECT_EQ(result.reached.step, 1);
    EXPECT_EQ(tables(), (std::vector<std::string>{"document"}));
}

}  // namespace
}  // namespace dravn
