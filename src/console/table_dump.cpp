#include "console/table_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "console/row_copy.h"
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

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A dump file under a temporary name in its folder until commit() renames it into place; removed
// again when it is destroyed uncommitted.
class DumpFile {
  public:
    DumpFile(const std::string& folder, const std::string& name) : path_(folder + name) {
        // A hidden name of its own that never ends in ".sql"; created as any new file is (the
        // umask decides its permissions), never over an existing file.
        std::random_device random;
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temp_ = folder + "." + name + "." + std::to_string(random()) + ".tmp";
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt == 100))
                RaiseFileError("Kan ikkje lage fila", temp_);
        }
    }
    ~DumpFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(temp_.c_str());
    }
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                RaiseFileError("Kan ikkje skrive til fila", temp_);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Brings the file to disk and gives it its name.
    void commit() {
        if (::fsync(fd_) != 0)
            RaiseFileError("Kan ikkje skrive til fila", temp_);
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            RaiseFileError("Kan ikkje skrive til fila", temp_);
        if (::rename(temp_.c_str(), path_.c_str()) != 0)
            RaiseFileError("Kan ikkje gi fila namnet", path_);
        committed_ = true;
    }

  private:
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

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

DumpOperation::DumpOperation(ConnectOptions options, std::vector<std::string> tables, std::string folder)
    : options_(std::move(options)), tables_(std::move(tables)), folder_(WithSlash(std::move(folder))) {}

std::vector<std::string> DumpOperation::plannedSteps() const {
    std::vector<std::string> lines;
    for (const std::string& table : tables_)
        lines.push_back(folder_ + DumpFileName(table));
    return lines;
}

void DumpOperation::run(OperationContext& context) {
    finished_.clear();
    if (folder_.empty())
        throw std::runtime_error("Inga mappe er vald for dumpen");
    auto db = OpenOperationConnection(options_, true);
    db->execute("SET SESSION sql_mode='" + std::string(kDumpSqlMode) + "'");
    const int count = static_cast<int>(tables_.size());
    for (int i = 0; i < count; ++i) {
        context.checkStop();
        context.beginStep(i + 1, count, tables_[i]);
        ForTable(tables_[i], [&] { dumpTable(*db, tables_[i], context); });
        finished_.push_back(tables_[i]);
    }
}

void DumpOperation::dumpTable(SqlConnection& db, const std::string& table, OperationContext& context) {
    const std::string name = QuoteIdentifier(table);
    SqlResult create = db.queryAll("SHOW CREATE TABLE " + name);
    if (create.rows.empty() || create.rows[0].size() < 2 || !create.rows[0][1])
        throw std::runtime_error("tenaren viste ingen CREATE-setning");
    const bool isView = create.columnIndex("Create View") >= 0;

    DumpFile file(folder_, DumpFileName(table));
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
}

std::string DumpOperation::summary() const {
    if (finished_.empty())
        return "Ingen tabellar vart skrivne til " + folder_ + ".";
    return "Ferdige tabellar: " + JoinNames(finished_) + " (i mappa " + folder_ + ")";
}

Plan<DumpOperation> PlanDumpToFolder(const ConnectOptions& options, std::vector<std::string> tables,
                                     std::string folder) {
    return std::make_unique<DumpOperation>(options, std::move(tables), std::move(folder));
}

Plan<DumpOperation> PlanDump(UserInteraction& ui, const ConnectOptions& options,
                             std::vector<std::string> tables, const std::string& startFolder) {
    std::string folder = ui.chooseFolder(startFolder);
    if (folder.empty())
        return Plan<DumpOperation>::Declined();
    return PlanDumpToFolder(options, std::move(tables), std::move(folder));
}

}  // namespace dravn
