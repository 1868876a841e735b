#include "mysql/bulk_writer.h"

#include <algorithm>
#include <charconv>

#include "mysql/sql_handle.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

template <typename T>
T Parse(const SqlColumn& column, const std::string& value) {
    T number{};
    auto r = std::from_chars(value.data(), value.data() + value.size(), number);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size())
        throw SqlError(0, "HY000", "Verdien '" + value + "' i kolonnen " + column.name + " er ikkje eit tal");
    return number;
}

// "yyyy-mm-dd", "[-]h:mm:ss[.f]" or "yyyy-mm-dd hh:mm:ss[.f]" as SqlRow holds them.
SqlTime ParseTime(const SqlColumn& column, const std::string& value) {
    SqlTime t;
    unsigned long fraction = 0;
    int digits = 0;
    const char* p = value.c_str();
    auto number = [&p]() {
        unsigned long n = 0;
        while (*p >= '0' && *p <= '9')
            n = n * 10 + static_cast<unsigned long>(*p++ - '0');
        return n;
    };
    if (column.kind == SqlKind::Time) {
        if (*p == '-') {
            t.negative = true;
            ++p;
        }
    } else {
        t.year = number();
        ++p;
        t.month = number();
        ++p;
        t.day = number();
        if (column.kind == SqlKind::Date)
            return t;
        ++p;
    }
    t.hour = number();
    ++p;
    t.minute = number();
    ++p;
    t.second = number();
    if (*p == '.') {
        ++p;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits)
            fraction = fraction * 10 + static_cast<unsigned long>(*p - '0');
        for (; digits < 6; ++digits)
            fraction *= 10;
    }
    t.secondPart = fraction;
    return t;
}

// Bytes a row adds to an execution: its values and about the protocol's overhead per value.
std::size_t RowBytes(const ColumnBatch& batch, std::size_t row) {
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

BulkWriter::BulkWriter(SqlConnection& target, std::string table, std::vector<SqlColumn> columns)
    : target_(target), table_(std::move(table)), columns_(std::move(columns)) {}

BulkWriter::~BulkWriter() = default;

bool BulkWriter::supported(SqlConnection& target) {
    target.requireOpen();
    MYSQL* m = target.handle_->mysql;
    unsigned long capabilities = 0;
    unsigned long extended = 0;
    if (mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities) ||
        mariadb_get_infov(m, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended))
        return false;
    return !(capabilities & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
}

std::size_t BulkWriter::batchLimit() {
    if (batchLimit_ == 0) {
        std::uint64_t packet = target_.maxAllowedPacket();
        std::uint64_t limit = packet > (128u << 10) ? packet - (64u << 10) : packet / 2;
        batchLimit_ = static_cast<std::size_t>(std::min<std::uint64_t>(limit, 16u << 20));
    }
    return batchLimit_;
}

void BulkWriter::write(const std::vector<SqlRow>& rows) {
    ColumnBatch batch;
    batch.reset(columns_);
    for (const SqlRow& row : rows) {
        if (row.size() != columns_.size())
            throw SqlError(0, "HY000",
                           "Rada har " + std::to_string(row.size()) + " verdiar, tabellen " + table_ + " " +
                               std::to_string(columns_.size()) + " kolonnar");
        for (std::size_t c = 0; c < row.size(); ++c) {
            ColumnValues& v = batch.values[c];
            const SqlColumn& column = columns_[c];
            const SqlValue& value = row[c];
            v.nulls.push_back(value ? 0 : 1);
            switch (v.form) {
                case ValueForm::Integer:
                    v.integers.push_back(!value              ? 0
                                         : column.isUnsigned ? static_cast<long long>(
                                                                   Parse<unsigned long long>(column, *value))
                                                             : Parse<long long>(column, *value));
                    break;
                case ValueForm::Float:
                    v.floats.push_back(value ? Parse<float>(column, *value) : 0);
                    break;
                case ValueForm::Double:
                    v.doubles.push_back(value ? Parse<double>(column, *value) : 0);
                    break;
                case ValueForm::Time:
                    v.times.push_back(value ? ParseTime(column, *value) : SqlTime{});
                    break;
                case ValueForm::Bytes:
                case ValueForm::Text:
                    v.bytes += value.value_or(std::string());
                    v.lengths.push_back(value ? static_cast<unsigned long>(value->size()) : 0);
                    break;
            }
        }
        ++batch.rows;
    }
    write(batch);
}

void BulkWriter::write(const ColumnBatch& batch) {
    if (batch.values.size() != columns_.size())
        throw SqlError(0, "HY000",
                       "Radene har " + std::to_string(batch.values.size()) + " kolonnar, tabellen " + table_ +
                           " " + std::to_string(columns_.size()));
    if (batch.rows == 0)
        return;
    prepare();
    Statement& s = *statement_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const ColumnValues& v = batch.values[c];
        if (v.form != ValueForm::Bytes && v.form != ValueForm::Text)
            continue;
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
        if (r > begin && bytes + n > limit) {
            execute(batch, begin, r);
            begin = r;
            bytes = 0;
        }
        bytes += n;
    }
    execute(batch, begin, batch.rows);
}

void BulkWriter::prepare() {
    target_.requireOpen();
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
        marks += c ? ",?" : "?";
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
                b.length = const_cast<unsigned long*>(v.lengths.data() + begin);
                break;
            }
        }
    }
    unsigned int size = static_cast<unsigned int>(count);
    if (mysql_stmt_attr_set(s.stmt, STMT_ATTR_ARRAY_SIZE, &size))
        RaiseFrom(s.stmt);
    if (!columns_.empty() && mysql_stmt_bind_param(s.stmt, s.binds.data()))
        RaiseFrom(s.stmt);
    if (mysql_stmt_execute(s.stmt))
        RaiseFrom(s.stmt);
    rowsWritten_ += count;
}

}  // namespace dravn
