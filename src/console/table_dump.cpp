#include "console/table_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "console/row_copy.h"
#include "console/table_rows.h"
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

// A statement of rows takes no further row that would make it longer than this.
constexpr std::size_t kStatementBytes = 1u << 20;
// The longest statement that the stock client and a server with default settings take
// (max_allowed_packet); a row whose statement is longer needs both set higher when loading.
constexpr std::size_t kDefaultPacketBytes = 16u << 20;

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

// The warning for a row whose INSERT statement is longer than the stock client and a default
// server take: the row named by its primary key (else by its number in the file).
std::string OversizedRowNote(const std::string& table, std::uint64_t number,
                             const std::vector<std::size_t>& key, const TableRowReader& reader,
                             const SqlRow& row, std::size_t bytes) {
    std::string which;
    for (std::size_t c : key) {
        which += which.empty() ? "" : ", ";
        which += reader.columns()[c].name + "=";
        reader.appendLiteral(which, c, row[c]);
    }
    if (which.empty())
        which = "nr. " + std::to_string(number);
    const std::size_t mib = (bytes + (1u << 20) - 1) >> 20;
    return "Tabellen " + table + ": rada " + which + " gir ei INSERT-setning på " + std::to_string(mib) +
           " MiB, over 16 MiB. Fila må lastast med større max_allowed_packet på klienten og tenaren.";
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
        if (fileWritten_)
            fileWritten_(folder_ + DumpFileName(tables_[i]));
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
        TableRowReader reader(db, table);
        const std::vector<RowColumn>& columns = reader.columns();
        context.setItems(EstimatedRows(db, table));
        out += "ALTER TABLE " + name + " DISABLE KEYS;\n";
        file.write(out);
        out.clear();

        std::string insert = "INSERT INTO " + name + " (";
        for (std::size_t c = 0; c < columns.size(); ++c)
            insert += (c ? "," : "") + QuoteIdentifier(columns[c].name);
        insert += ") VALUES\n";
        // The primary key's columns name a row in a warning.
        std::vector<std::size_t> key;
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].primaryKey)
                key.push_back(c);

        RowPipe pipe(db, reader.selectSql(), kRowBatchBytes);
        std::string statement;
        statement.reserve(kStatementBytes + (64u << 10));
        std::string values;
        auto flush = [&] {
            if (statement.empty())
                return;
            statement += ";\n";
            file.write(statement);
            statement.clear();
        };
        RowBatch batch;
        while (pipe.next(batch)) {
            for (const SqlRow& row : batch.rows) {
                ++rows;
                values = "(";
                for (std::size_t c = 0; c < row.size(); ++c) {
                    if (c)
                        values += ',';
                    reader.appendLiteral(values, c, row[c]);
                }
                values += ')';
                // A row that would take the statement past the limit starts a new one, so a large
                // row never drags the rows before it past what the loading side takes.
                if (!statement.empty() && statement.size() + 2 + values.size() + 2 > kStatementBytes)
                    flush();
                if (insert.size() + values.size() + 2 > kDefaultPacketBytes)
                    context.note(
                        OversizedRowNote(table, rows, key, reader, row, insert.size() + values.size() + 2));
                statement += statement.empty() ? insert : ",\n";
                statement += values;
            }
            context.setItem(static_cast<std::int64_t>(rows));
            context.checkStop();
        }
        flush();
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

std::unique_ptr<DumpOperation> PlanDumpToFolder(const ConnectOptions& options,
                                                std::vector<std::string> tables, std::string folder) {
    return std::make_unique<DumpOperation>(options, std::move(tables), std::move(folder));
}

std::unique_ptr<DumpOperation> PlanDump(UserInteraction& ui, const ConnectOptions& options,
                                        std::vector<std::string> tables, const std::string& startFolder) {
    std::string folder = ui.chooseFolder(startFolder);
    if (folder.empty())
        return nullptr;
    return PlanDumpToFolder(options, std::move(tables), std::move(folder));
}

}  // namespace dravn
