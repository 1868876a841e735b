// Two one-time conversions of how the company database stores the contents of its documents:
// moving the contents out of the table `document` into a table `document_blob` of their own, and
// creating the twenty numbered tables `document_blob_1` to `document_blob_20` over which contents
// can be spread (5000 documents per table by convention; the console moves no rows into them).
//
// Both are planned on the caller's thread (checks and questions) and run as Operations on a
// connection of their own. The move never removes the data columns of `document` unless every
// row reached `document_blob`; a move that fails or is stopped part-way drops the
// `document_blob` it created, so that `document` is as it was and the move can simply be retried.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/operation.h"
#include "mysql/sql_connection.h"

namespace dravn {

class UserInteraction;

// ---- Texts ----------------------------------------------------------------------------------

inline constexpr const char* kNoDocumentDataMessage =
    "Finn ikkje feltet \"document_data\". Dokumenta er allereie flytta, eller tabellen er skada.";
// "Tabellen er ikkje tom (inneheld " + rows + "dokument). Operasjonen blir avbrote."
std::string DocumentBlobNotEmptyMessage(std::uint64_t rows);
inline constexpr const char* kMoveDocumentsQuestion =
    "Dokumenttabellen kan flyttast. Skal flytting av data starte?";
inline constexpr const char* kSplitDocumentsQuestion =
    "Vi du opprette nye filer for dokument (document_blob_[n])?";

// The lines of the example memos of the tab: the manual spreading of documents 5000 to 9999
// ("Eksempel på manuell klargjering") and the removal of unused indexes ("Eksempel på sletting
// av ubrukte indekser").
const std::vector<std::string>& ManualSplitExampleLines();
const std::vector<std::string>& UnusedIndexesExampleLines();

// ---- Statements -----------------------------------------------------------------------------

inline constexpr const char* kDropDocumentBlob = "DROP TABLE document_blob";
inline constexpr const char* kCreateDocumentBlob = "CREATE TABLE document_blob LIKE document";
inline constexpr const char* kCopyDocuments = "INSERT document_blob SELECT * FROM document";
inline constexpr const char* kDropDocumentData =
    "ALTER TABLE document DROP COLUMN document_tumb_data, DROP COLUMN document_data";
// Both tables are locked for the copy and the ALTER, so that no document written meanwhile by
// the suite's other programs is left behind when the data columns go.
inline constexpr const char* kLockDocumentTables = "LOCK TABLES document WRITE, document_blob WRITE";
inline constexpr const char* kUnlockTables = "UNLOCK TABLES";
// kCopyDocuments for the documents with first <= id <= last.
std::string CopyDocumentsStatement(std::int64_t first, std::int64_t last);
// "CREATE TABLE IF NOT EXISTS document_blob_" + n + " LIKE document_blob"
std::string NumberedDocumentTableStatement(int n);

// Documents copied per statement: a stop request is honoured between batches.
inline constexpr std::size_t kDocumentMoveBatchRows = 100;

// ---- Plans ----------------------------------------------------------------------------------

// "Klargjer dokumentdatabase for store datamengder", checked and asked on the connection db
// (its current database), in this order:
//  1. `document` has no column document_data: kNoDocumentDataMessage; refused.
//  2. serverTables holds "document_blob" (letter case ignored) and that table has rows:
//     DocumentBlobNotEmptyMessage; no question, refused. With no rows, the empty table is dropped
//     first by the run.
//  3. kMoveDocumentsQuestion (preset no); no: declined.
// The run, on its own connection (options, with the database of db):
//  [kDropDocumentBlob,] kCreateDocumentBlob, kLockDocumentTables, the copy in batches of
//  batchRows documents by id (CopyDocumentsStatement), a check that document_blob holds as many
//  rows as document, kDropDocumentData, kUnlockTables. Every statement is logged as RunSQL.
// When the run fails or is stopped before the ALTER took effect, the document_blob it created is
// dropped again (on a new connection when its own is gone), `document` keeps its columns and
// rows, and the summary says so.
Plan<Operation> PlanDocumentMove(SqlConnection& db, UserInteraction& ui,
                                 const std::vector<std::string>& serverTables, ConnectOptions options,
                                 std::size_t batchRows = kDocumentMoveBatchRows);

// "Klargjer dokumentdatabase for fleire filer": asks kSplitDocumentsQuestion (preset no); on yes
// the run sends NumberedDocumentTableStatement(1 .. 20) in order (logged), one step each, a stop
// request honoured between them; a failing statement ends the run there; no: declined. options
// name the database.
Plan<Operation> PlanDocumentSplit(UserInteraction& ui, const ConnectOptions& options);

}  // namespace dravn
