#include "mysql/bulk_writer.h"

#include <algorithm>
#include <charconv>

#include "mysql/sql_handle.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

enum class Travel { Integer, Float, Double, Bytes, Text };

Travel TravelOf(const SqlColumn& column) {
    switch (column.kind) {
        case SqlKind::Integer:
        case SqlKind::Year:
            return Travel::Integer;
        case SqlKind::Float:
            return Travel::Float;
        case SqlKind::Double:
            return Travel::Double;
        case SqlKind::Bit:
        case SqlKind::Geometry:
            return Travel::Bytes;
        case SqlKind::String:
            return column.isBinary ? Travel::Bytes : Travel::Text;
        default:
            return Travel::Text;
    }
}

[[noreturn]] void RaiseValue(const std::string& table, const SqlColumn& column, const std::string& value) {
    throw SqlError(0, "HY000",
                   "Verdien '" + value + "' i kolonnen " + column.name + " (" + table + ") er ikkje eit tal");
}

template <typename T>
T Parse(const std::string& table, const SqlColumn& column, const std::string& value) {
    T number{};
    auto r = std::from_chars(value.data(), value.data() + value.size(), number);
    if (r.ec != std::errc() || r.ptr != value.data() + value.size())
        RaiseValue(table, column, value);
    return number;
}

// Bytes a row adds to a bulk execution: its values and about the protocol's overhead per value.
std::size_t RowBytes(const SqlRow& row) {
    std::size_t n = 0;
    for (const SqlValue& v : row)
        n += 10 + (v ? v->size() : 0);
    return n;
}

}  // namespace

// The prepared statement and, per column, the arrays its parameters are bound to.
struct BulkWriter::Statement {
    std::shared_ptr<SqlConnection::Handle> handle;  // keeps the connection while the statement lives
    MYSQL_STMT* stmt = nullptr;
    std::vector<Travel> travel;
    std::vector<MYSQL_BIND> binds;
    std::vector<std::vector<long long>> integers;
    std::vector<std::vector<float>> floats;
    std::vector<std::vector<double>> doubles;
    std::vector<std::vector<char*>> bytes;
    std::vector<std::vector<unsigned long>> lengths;
    std::vector<std::vector<char>> indicators;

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
    std::size_t limit = batchLimit();
    std::size_t begin = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != columns_.size())
            throw SqlError(0, "HY000",
                           "Rada har " + std::to_string(rows[i].size()) + " verdiar, tabellen " + table_ +
                               " " + std::to_string(columns_.size()) + " kolonnar");
        std::size_t n = RowBytes(rows[i]);
        if (i > begin && bytes + n > limit) {
            execute(rows, begin, i);
            begin = i;
            bytes = 0;
        }
        bytes += n;
    }
    if (begin < rows.size())
        execute(rows, begin, rows.size());
}

void BulkWriter::execute(const std::vector<SqlRow>& rows, std::size_t begin, std::size_t end) {
    target_.requireOpen();
    const std::size_t width = columns_.size();
    if (!statement_) {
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
        s->travel.resize(width);
        for (std::size_t c = 0; c < width; ++c)
            s->travel[c] = TravelOf(columns_[c]);
        s->binds.resize(width);
        s->integers.resize(width);
        s->floats.resize(width);
        s->doubles.resize(width);
        s->bytes.resize(width);
        s->lengths.resize(width);
        s->indicators.resize(width);
        statement_ = std::move(s);
    }
    Statement& s = *statement_;
    const std::size_t count = end - begin;
    for (std::size_t c = 0; c < width; ++c) {
        const SqlColumn& column = columns_[c];
        MYSQL_BIND& b = s.binds[c];
        b = MYSQL_BIND{};
        std::vector<char>& indicator = s.indicators[c];
        indicator.assign(count, STMT_INDICATOR_NONE);
        b.u.indicator = indicator.data();
        switch (s.travel[c]) {
            case Travel::Integer: {
                std::vector<long long>& values = s.integers[c];
                values.assign(count, 0);
                for (std::size_t r = 0; r < count; ++r) {
                    const SqlValue& v = rows[begin + r][c];
                    if (!v)
                        indicator[r] = STMT_INDICATOR_NULL;
                    else if (column.isUnsigned)
                        values[r] = static_cast<long long>(Parse<unsigned long long>(table_, column, *v));
                    else
                        values[r] = Parse<long long>(table_, column, *v);
                }
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = values.data();
                b.is_unsigned = column.isUnsigned;
                break;
            }
            case Travel::Float: {
                std::vector<float>& values = s.floats[c];
                values.assign(count, 0);
                for (std::size_t r = 0; r < count; ++r) {
                    const SqlValue& v = rows[begin + r][c];
                    if (!v)
                        indicator[r] = STMT_INDICATOR_NULL;
                    else
                        values[r] = Parse<float>(table_, column, *v);
                }
                b.buffer_type = MYSQL_TYPE_FLOAT;
                b.buffer = values.data();
                break;
            }
            case Travel::Double: {
                std::vector<double>& values = s.doubles[c];
                values.assign(count, 0);
                for (std::size_t r = 0; r < count; ++r) {
                    const SqlValue& v = rows[begin + r][c];
                    if (!v)
                        indicator[r] = STMT_INDICATOR_NULL;
                    else
                        values[r] = Parse<double>(table_, column, *v);
                }
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = values.data();
                break;
            }
            case Travel::Bytes:
            case Travel::Text: {
                std::vector<char*>& pointers = s.bytes[c];
                std::vector<unsigned long>& lengths = s.lengths[c];
                pointers.assign(count, nullptr);
                lengths.assign(count, 0);
                static char empty = 0;
                for (std::size_t r = 0; r < count; ++r) {
                    const SqlValue& v = rows[begin + r][c];
                    if (!v) {
                        indicator[r] = STMT_INDICATOR_NULL;
                        pointers[r] = &empty;
                    } else {
                        // The library only reads the values.
                        pointers[r] = v->empty() ? &empty : const_cast<char*>(v->data());
                        lengths[r] = static_cast<unsigned long>(v->size());
                    }
                }
                // A parameter of a blob type is taken as bytes, without character set conversion;
                // a string parameter as text in the connection's character set.
                b.buffer_type = s.travel[c] == Travel::Bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                b.buffer = pointers.data();
                b.length = lengths.data();
                break;
            }
        }
    }
    unsigned int size = static_cast<unsigned int>(count);
    if (mysql_stmt_attr_set(s.stmt, STMT_ATTR_ARRAY_SIZE, &size))
        RaiseFrom(s.stmt);
    if (width && mysql_stmt_bind_param(s.stmt, s.binds.data()))
        RaiseFrom(s.stmt);
    if (mysql_stmt_execute(s.stmt))
        RaiseFrom(s.stmt);
    rowsWritten_ += count;
}

}  // namespace dravn
