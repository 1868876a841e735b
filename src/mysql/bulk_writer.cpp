/*
 * Inserts column-oriented batches of rows into one table through a single prepared INSERT using
 * MariaDB array binding, so each execution sends many rows at once. write checks the batch width,
 * prepares the statement on first use, computes where each variable-length value starts, then cuts
 * the rows into chunks whose estimated size stays under batchLimit and hands each chunk to
 * execute. execute points the bind structures at the chunk's slice of each column array and calls
 * run. run executes directly, or, when flagged ENUM columns hold the zero error value, executes
 * with strict modes removed and checks the warnings. statement_, batchLimit_ and rowsWritten_
 * persist across calls.
 */
#include "mysql/bulk_writer.h"

#include <algorithm>

#include "mysql/sql_handle.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

// Bytes a row adds to an execution: its values and about the protocol's overhead per value.
std::size_t RowBytes(const ColumnBatch& batch, std::size_t row) {
    // Each value counts 2 bytes plus 8 and its length for bytes or text and 12 otherwise: an
    // integer, a 10-byte text and a double give 14 + 20 + 14 = 48.
    std::size_t n = 0;
    for (const ColumnValues& v : batch.values) {
        n += 2;
        switch (v.form) {
            case ValueForm::Bytes:
            case ValueForm::Text:
                n += 8 + v.lengths[row];
                break;
            default:
                n += 12;
                break;
        }
    }
    return n;
}

}  // namespace

// The prepared statement and the per-column arrays its parameters are bound to.
struct BulkWriter::Statement {
    std::shared_ptr<SqlConnection::Handle> handle;  // keeps the connection while the statement lives
    MYSQL_STMT* stmt = nullptr;
    // The binds point into times, pointers and the batch itself, so these must stay alive and
    // unchanged until the execution ends.
    std::vector<MYSQL_BIND> binds;
    std::vector<std::vector<MYSQL_TIME>> times;
    // Values of variable length and times are bound as arrays of pointers to each value.
    std::vector<std::vector<void*>> pointers;
    std::vector<std::vector<std::size_t>> starts;  // where each value begins in the column's bytes

    ~Statement() {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

BulkWriter::BulkWriter(SqlConnection& target, std::string table, std::vector<SqlColumn> columns,
                       std::vector<std::string> placeholders)
    : target_(target),
      table_(std::move(table)),
      columns_(std::move(columns)),
      placeholders_(std::move(placeholders)) {}

BulkWriter::~BulkWriter() = default;

bool BulkWriter::supported(SqlConnection& target) {
    target.requireOpen();
    MYSQL* m = target.handle_->mysql;
    unsigned long capabilities = 0;
    unsigned long extended = 0;
    if (mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities) ||
        mariadb_get_infov(m, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended))
        return false;
    // Requires a server that does not advertise CLIENT_MYSQL and does advertise bulk operations;
    // the bulk flag sits in the upper 32 bits, so it is shifted down to test the extended
    // capability word. A failing capability query counts as unsupported.
    return !(capabilities & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
}

std::size_t BulkWriter::batchLimit() {
    // Zero means not yet computed; the limit is then cached for later writes.
    if (batchLimit_ == 0) {
        std::uint64_t packet = target_.maxAllowedPacket();
        // Above 128 KiB the packet size less 64 KiB is used, else half of it, capped at 16 MiB: a
        // 64 MiB packet gives 16 MiB and a 100 KiB packet gives 50 KiB.
        std::uint64_t limit = packet > (128u << 10) ? packet - (64u << 10) : packet / 2;
        batchLimit_ = static_cast<std::size_t>(std::min<std::uint64_t>(limit, 16u << 20));
    }
    return batchLimit_;
}

void BulkWriter::write(const ColumnBatch& batch) {
    if (batch.values.size() != columns_.size())
        throw SqlError(0, "HY000",
                       "Radene har " + std::to_string(batch.values.size()) + " kolonnar, tabellen " + table_ +
                           " " + std::to_string(columns_.size()));
    // An empty batch returns before prepare, so it neither opens a statement nor needs an open
    // connection.
    if (batch.rows == 0)
        return;
    prepare();
    Statement& s = *statement_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const ColumnValues& v = batch.values[c];
        if (v.form != ValueForm::Bytes && v.form != ValueForm::Text)
            continue;
        // starts is a running sum over the whole batch, so lengths 3, 5, 2 give starts 0, 3, 8
        // into the column's concatenated bytes.
        std::vector<std::size_t>& starts = s.starts[c];
        starts.resize(batch.rows);
        std::size_t at = 0;
        for (std::size_t r = 0; r < batch.rows; ++r) {
            starts[r] = at;
            at += v.lengths[r];
        }
    }
    const std::size_t limit = batchLimit();
    std::size_t begin = 0;
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < batch.rows; ++r) {
        std::size_t n = RowBytes(batch, r);
        // A row joins the current chunk unless the chunk already has rows and would exceed the
        // limit, so a single row larger than the limit still goes out alone.
        if (r > begin && bytes + n > limit) {
            execute(batch, begin, r);
            begin = r;
            bytes = 0;
        }
        bytes += n;
    }
    // Since rows is nonzero, the last chunk always holds at least one row.
    execute(batch, begin, batch.rows);
}

void BulkWriter::prepare() {
    target_.requireOpen();
    // requireOpen runs even when the statement already exists.
    if (statement_)
        return;
    const std::size_t width = columns_.size();
    auto s = std::make_unique<Statement>();
    s->handle = target_.handle_;
    s->stmt = mysql_stmt_init(s->handle->mysql);
    if (!s->stmt)
        RaiseFrom(s->handle->mysql);
    std::string sql = "INSERT INTO " + QuoteIdentifier(table_) + " (";
    std::string marks;
    for (std::size_t c = 0; c < width; ++c) {
        sql += (c ? "," : "") + QuoteIdentifier(columns_[c].name);
        marks += c ? "," : "";
        // A column may have its own placeholder text; columns beyond the placeholders list get
        // "?".
        marks += c < placeholders_.size() ? placeholders_[c] : "?";
    }
    sql += ") VALUES (" + marks + ")";
    if (mysql_stmt_prepare(s->stmt, sql.data(), sql.size()))
        RaiseFrom(s->stmt);
    s->binds.resize(width);
    s->times.resize(width);
    s->pointers.resize(width);
    s->starts.resize(width);
    statement_ = std::move(s);
}

void BulkWriter::execute(const ColumnBatch& batch, std::size_t begin, std::size_t end) {
    Statement& s = *statement_;
    const std::size_t count = end - begin;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const SqlColumn& column = columns_[c];
        const ColumnValues& v = batch.values[c];
        MYSQL_BIND& b = s.binds[c];
        b = MYSQL_BIND{};
        // A NULL is marked 1 in the batch, which is the library's indicator for NULL; 0 is none.
        b.u.indicator = const_cast<char*>(v.nulls.data() + begin);
        switch (v.form) {
            case ValueForm::Integer:
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = const_cast<long long*>(v.integers.data() + begin);
                b.is_unsigned = column.isUnsigned;
                break;
            case ValueForm::Float:
                b.buffer_type = MYSQL_TYPE_FLOAT;
                b.buffer = const_cast<float*>(v.floats.data() + begin);
                break;
            case ValueForm::Double:
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = const_cast<double*>(v.doubles.data() + begin);
                break;
            case ValueForm::Time: {
                std::vector<MYSQL_TIME>& times = s.times[c];
                times.assign(count, MYSQL_TIME{});
                const bool isTime = column.kind == SqlKind::Time;
                const bool isDate = column.kind == SqlKind::Date;
                for (std::size_t r = 0; r < count; ++r) {
                    const SqlTime& t = v.times[begin + r];
                    MYSQL_TIME& m = times[r];
                    m.year = t.year;
                    m.month = t.month;
                    // The protocol carries a TIME's whole days apart from its hours.
                    m.day = isTime ? t.hour / 24 : t.day;
                    m.hour = isTime ? t.hour % 24 : t.hour;
                    m.minute = t.minute;
                    m.second = t.second;
                    m.second_part = t.secondPart;
                    m.neg = t.negative;
                    m.time_type = isTime   ? MYSQL_TIMESTAMP_TIME
                                  : isDate ? MYSQL_TIMESTAMP_DATE
                                           : MYSQL_TIMESTAMP_DATETIME;
                }
                std::vector<void*>& pointers = s.pointers[c];
                pointers.resize(count);
                for (std::size_t r = 0; r < count; ++r)
                    pointers[r] = &times[r];
                b.buffer_type = isTime ? MYSQL_TYPE_TIME : isDate ? MYSQL_TYPE_DATE : MYSQL_TYPE_DATETIME;
                b.buffer = pointers.data();
                break;
            }
            case ValueForm::Bytes:
            case ValueForm::Text: {
                std::vector<void*>& pointers = s.pointers[c];
                pointers.resize(count);
                char* base = const_cast<char*>(v.bytes.data());
                for (std::size_t r = 0; r < count; ++r)
                    pointers[r] = base + s.starts[c][begin + r];
                // A parameter of a blob type is taken as bytes without character set conversion, a
                // string parameter as text in the connection's character set.
                b.buffer_type = v.form == ValueForm::Bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                b.buffer = pointers.data();
                // The lengths array is offset by begin like the other per-row arrays.
                b.length = const_cast<unsigned long*>(v.lengths.data() + begin);
                break;
            }
        }
    }
    unsigned int size = static_cast<unsigned int>(count);
    if (mysql_stmt_attr_set(s.stmt, STMT_ATTR_ARRAY_SIZE, &size))
        RaiseFrom(s.stmt);
    // A table with no columns skips binding.
    if (!columns_.empty() && mysql_stmt_bind_param(s.stmt, s.binds.data()))
        RaiseFrom(s.stmt);
    std::size_t errorValues = 0;
    for (std::size_t c = 0; c < errorValues_.size() && c < columns_.size(); ++c) {
        const ColumnValues& v = batch.values[c];
        if (!errorValues_[c] || v.form != ValueForm::Integer)
            continue;
        for (std::size_t r = begin; r < end; ++r)
            errorValues += !v.nulls[r] && v.integers[r] == 0 ? 1 : 0;
    }
    run(errorValues);
    // Counted only after run returns, so a failed execution adds nothing.
    rowsWritten_ += count;
}

void BulkWriter::run(std::size_t errorValues) {
    MYSQL_STMT* stmt = statement_->stmt;
    if (errorValues == 0) {
        if (mysql_stmt_execute(stmt))
            RaiseFrom(stmt);
        return;
    }
    // The error value of an ENUM is stored, with a warning, only outside the strict modes.
    const std::string mode = target_.queryValue("SELECT @@SESSION.sql_mode").value_or(std::string());
    target_.execute(
        "SET SESSION "
        "sql_mode=REPLACE(REPLACE(@@SESSION.sql_mode,'STRICT_ALL_TABLES',''),'STRICT_TRANS_TABLES','')");
    std::string unexpected;
    try {
        if (mysql_stmt_execute(stmt))
            RaiseFrom(stmt);
        // The warnings as the execution left them, read on the text protocol (a prepared statement
        // would clear them first).
        MYSQL* m = statement_->handle->mysql;
        const unsigned warnings = mysql_warning_count(m);
        if (mysql_query(m, "SHOW WARNINGS"))
            RaiseFrom(m);
        MYSQL_RES* res = mysql_store_result(m);
        while (MYSQL_ROW w = res ? mysql_fetch_row(res) : nullptr) {
            // SHOW WARNINGS rows hold level, code and message, so w[1] is the code and w[2] the
            // text.
            const std::string code = w[1] ? w[1] : "";
            const std::string text = w[2] ? w[2] : "";
            bool errorValue = false;
            for (std::size_t c = 0; c < errorValues_.size() && c < columns_.size(); ++c)
                errorValue =
                    errorValue || (errorValues_[c] && code == "1265" &&
                                   text.starts_with("Data truncated for column '" + columns_[c].name + "'"));
            // Only the first warning that is not a truncation of a flagged column is kept.
            if (!errorValue && unexpected.empty())
                unexpected = text;
        }
        if (res)
            mysql_free_result(res);
        // Expects exactly one warning per error value; any other count is reported even when each
        // warning looked expected.
        if (unexpected.empty() && warnings != errorValues)
            unexpected = std::to_string(warnings) + " åtvaringar for " + std::to_string(errorValues) +
                         " feilverdiar i ENUM-kolonnar";
    } catch (...) {
        // The mode is restored before rethrowing so the session never keeps the relaxed setting.
        target_.execute("SET SESSION sql_mode=" + target_.quote(mode));
        throw;
    }
    target_.execute("SET SESSION sql_mode=" + target_.quote(mode));
    // The error is thrown only after the mode has been restored.
    if (!unexpected.empty())
        throw SqlError(0, "HY000", "Tabellen " + table_ + ": " + unexpected);
}

}  // namespace dravn
