#include "console/table_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/dump_file.h"
#include "console/dump_manifest.h"
#include "console/dump_retention.h"
#include "console/point_in_time.h"
#include "console/row_copy.h"
#include "console/row_digest.h"
#include "foundation/user_interaction.h"
#include "mysql/row_pipe.h"
#include "mysql/sql_text.h"

namespace dravn {

std::string DumpFileName(std::string_view table) {
    std::string name;
    for (char ch : table) {
        if (ch == '/')
            name += "@002f";
        else if (ch == '@')
            name += "@0040";
        else
            name += ch;
    }
    return name + ".sql";
}

namespace {

// Statements of rows end once they reach this size.
constexpr std::size_t kStatementBytes = 1u << 20;

const char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, const std::string& bytes) {
    out += "X'";
    std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    char* p = out.data() + at;
    for (unsigned char b : bytes) {
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 15];
    }
    out += '\'';
}

// The text between single quotes with the escapes the server reads with backslash escapes on.
// Byte by byte is right for utf8mb4: no byte of a multi-byte character is below 0x80.
void AppendQuoted(std::string& out, const std::string& text) {
    out += '\'';
    const char* run = text.data();
    const char* end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        const char* escape = nullptr;
        switch (*p) {
            case '\0':
                escape = "\\0";
                break;
            case '\n':
                escape = "\\n";
                break;
            case '\r':
                escape = "\\r";
                break;
            case '\\':
                escape = "\\\\";
                break;
            case '\'':
                escape = "\\'";
                break;
            case '\x1a':
                escape = "\\Z";
                break;
            default:
                continue;
        }
        out.append(run, p);
        out += escape;
        run = p + 1;
    }
    out.append(run, end);
    out += '\'';
}

bool IsNumberText(const std::string& v) {
    if (v.empty())
        return false;
    for (char ch : v) {
        if (!((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'e' || ch == 'E'))
            return false;
    }
    return true;
}

void AppendLiteral(std::string& out, const SqlColumn& column, const SqlValue& value) {
    if (!value) {
        out += "NULL";
        return;
    }
    const std::string& v = *value;
    switch (column.kind) {
        case SqlKind::Null:
            out += "NULL";
            return;
        case SqlKind::Integer:
        case SqlKind::Decimal:
            if (IsNumberText(v)) {
                out += v;
                return;
            }
            break;
        case SqlKind::Float:
        case SqlKind::Double:
            // The shortest text that gives the same bits; an exponent makes the server read it as
            // a DOUBLE (correctly rounded) rather than as a decimal.
            if (IsNumberText(v)) {
                out += v;
                if (v.find_first_of("eE") == std::string::npos)
                    out += "e0";
                return;
            }
            break;
        case SqlKind::Bit:
        case SqlKind::Geometry:
            AppendHex(out, v);
            return;
        case SqlKind::String:
            if (column.isBinary) {
                AppendHex(out, v);
                return;
            }
            break;
        default:
            break;
    }
    AppendQuoted(out, v);
}

// Text for a comment line: a line break in a name would end the comment and make the rest of the
// name a statement, so each becomes a space.
std::string CommentText(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\r'; }, ' ');
    return text;
}

std::string Header(const std::string& table, const std::string& database, const std::string& server) {
    return "-- Dravn6SQLAdm: tabellen " + CommentText(table) + " frå databasen " + CommentText(database) +
           " (server " + CommentText(server) +
           ")\n"
           "SET @dv6_character_set_client=@@character_set_client, "
           "@dv6_character_set_results=@@character_set_results, "
           "@dv6_collation_connection=@@collation_connection, @dv6_time_zone=@@time_zone, "
           "@dv6_sql_mode=@@sql_mode, @dv6_foreign_key_checks=@@foreign_key_checks;\n"
           "SET NAMES utf8mb4;\n"
           "SET time_zone='+00:00';\n"
           "SET sql_mode='" +
           std::string(kDumpSqlMode) +
           "';\n"
           "SET foreign_key_checks=0;\n\n";
}

std::string Footer(std::uint64_t rows) {
    return "SET character_set_client=@dv6_character_set_client, "
           "character_set_results=@dv6_character_set_results, "
           "collation_connection=@dv6_collation_connection, time_zone=@dv6_time_zone, "
           "sql_mode=@dv6_sql_mode, foreign_key_checks=@dv6_foreign_key_checks;\n\n"
           "-- Dump fullført: " +
           std::to_string(rows) + (rows == 1 ? " rad\n" : " rader\n");
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

DumpOperation::DumpOperation(ConnectOptions options, std::vector<std::string> tables, std::string folder,
                             DumpSettings settings)
    : options_(std::move(options)),
      tables_(std::move(tables)),
      folder_(WithSlash(std::move(folder))),
      settings_(settings) {}

std::vector<std::string> DumpOperation::plannedSteps() const {
    std::vector<std::string> lines;
    const std::string into =
        settings_.dated ? folder_ + DatedFolderName(options_.database, "<tid>") + "/" : folder_;
    for (const std::string& table : tables_)
        lines.push_back(into + DumpFileName(table) + (settings_.compressed ? ".zst" : ""));
    return lines;
}

void DumpOperation::run(OperationContext& context) {
    finished_.clear();
    written_.clear();
    removed_.clear();
    if (folder_.empty())
        throw std::runtime_error("Inga mappe er vald for dumpen");
    const std::string started = UtcTimestamp();
    runFolder_ = folder_;
    if (settings_.dated) {
        runFolder_ = folder_ + DatedFolderName(options_.database, LocalFolderTime()) + "/";
        if (!MakeOwnerFolder(runFolder_.substr(0, runFolder_.size() - 1)))
            throw std::runtime_error("Mappa " + runFolder_ + " finst alt");
    } else if (HasManifest(folder_)) {
        throw std::runtime_error("Mappa " + folder_ + " har alt ein dump med manifest (" + kManifestName +
                                 "); vel ei anna mappe, eller bruk --dated");
    }
    auto db = OpenOperationConnection(options_, true);
    db->execute("SET SESSION sql_mode='" + std::string(kDumpSqlMode) + "'");
    DumpManifest manifest = ManifestOfRun(*db, options_, started);
    // Every table of the run is read at the same moment: one snapshot or one set of read locks.
    PointInTime moment(*db, tables_, settings_.noLock);
    manifest.pointInTime = PointInTimeName(moment.mode());
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        context.checkStop();
        context.beginStep(i + 1, count, tables_[i]);
        ForTable(tables_[i], [&] { manifest.tables.push_back(dumpTable(*db, tables_[i], context)); });
        finished_.push_back(tables_[i]);
        written_.push_back(runFolder_ + manifest.tables.back().file);
    }
    moment.end();
    WriteManifest(runFolder_, manifest);
    if (settings_.dated && settings_.keep > 0)
        removed_ = RemoveOldDatedDumps(folder_, manifest, runFolder_, settings_.keep);
}

ManifestTable DumpOperation::dumpTable(SqlConnection& db, const std::string& table,
                                       OperationContext& context) {
    const std::string name = QuoteIdentifier(table);
    SqlResult create = db.queryAll("SHOW CREATE TABLE " + name);
    if (create.rows.empty() || create.rows[0].size() < 2 || !create.rows[0][1])
        throw std::runtime_error("tenaren viste ingen CREATE-setning");
    const bool isView = create.columnIndex("Create View") >= 0;

    const std::string fileName = DumpFileName(table) + (settings_.compressed ? ".zst" : "");
    DumpFile file(runFolder_, fileName, settings_.compressed);
    RowDigest digest;
    std::string out = Header(table, options_.database, db.serverVersion());
    out += "DROP TABLE IF EXISTS " + name + ";\nDROP VIEW IF EXISTS " + name + ";\n" + *create.rows[0][1] +
           ";\n\n";
    std::uint64_t rows = 0;
    if (!isView) {
        std::vector<std::string> names;
        for (const TableColumn& column : ReadTableColumns(db, table)) {
            if (!column.generated)
                names.push_back(column.name);
        }
        context.setItems(EstimatedRows(db, table));
        out += "ALTER TABLE " + name + " DISABLE KEYS;\n";
        file.write(out);
        out.clear();

        std::string insert = "INSERT INTO " + name + " (";
        for (std::size_t c = 0; c < names.size(); ++c)
            insert += (c ? "," : "") + QuoteIdentifier(names[c]);
        insert += ") VALUES\n";

        RowPipe pipe(db, SelectColumnsSql(table, names), kRowBatchBytes);
        const std::vector<SqlColumn>& columns = pipe.columns();
        std::string statement;
        statement.reserve(kStatementBytes + (64u << 10));
        RowBatch batch;
        while (pipe.next(batch)) {
            for (const SqlRow& row : batch.rows) {
                statement += statement.empty() ? insert : ",\n";
                statement += '(';
                for (std::size_t c = 0; c < row.size(); ++c) {
                    if (c)
                        statement += ',';
                    AppendLiteral(statement, columns[c], row[c]);
                }
                statement += ')';
                if (statement.size() >= kStatementBytes) {
                    statement += ";\n";
                    file.write(statement);
                    statement.clear();
                }
            }
            digest.add(batch.rows);
            rows += batch.rows.size();
            context.setItem(static_cast<std::int64_t>(rows));
            context.checkStop();
        }
        if (!statement.empty()) {
            statement += ";\n";
            file.write(statement);
        }
        out += "ALTER TABLE " + name + " ENABLE KEYS;\n";
    }
    out += Footer(rows);
    file.write(out);
    file.commit();
    return {table, fileName, file.sha256(), rows, digest.hex(), isView};
}

std::string DumpOperation::summary() const {
    if (finished_.empty())
        return "Ingen tabellar vart skrivne til " + runFolder_ + ".";
    std::string text = "Ferdige tabellar: " + JoinNames(finished_) + " (i mappa " + runFolder_ + ")";
    if (!removed_.empty())
        text += "\nFjerna eldre dumpar: " + JoinNames(removed_);
    return text;
}

std::unique_ptr<DumpOperation> PlanDumpToFolder(const ConnectOptions& options,
                                                std::vector<std::string> tables, std::string folder,
                                                DumpSettings settings) {
    return std::make_unique<DumpOperation>(options, std::move(tables), std::move(folder), settings);
}

std::unique_ptr<DumpOperation> PlanDump(UserInteraction& ui, const ConnectOptions& options,
                                        std::vector<std::string> tables, const std::string& startFolder) {
    std::string folder = ui.chooseFolder(startFolder);
    if (folder.empty())
        return nullptr;
    return PlanDumpToFolder(options, std::move(tables), std::move(folder));
}

}  // namespace dravn
