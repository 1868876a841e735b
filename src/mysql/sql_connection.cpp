/*
 * Wraps MariaDB Connector/C for one connection: opening it with TLS and a restricted set of login
 * plugins, running statements and scripts, and reading results through SqlCursor. A query goes
 * through the binary prepared-statement protocol when the server can prepare it, and through the
 * text protocol otherwise. The cursor's Impl holds whichever state applies, binds result columns
 * to typed buffers and turns values into text or into a ColumnBatch. Each cursor shares the
 * connection's Handle, which therefore lives until both the connection and its cursors let it go.
 */
#include "mysql/sql_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "mysql/column_batch.h"
#include "mysql/sql_handle.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

using Handle = SqlConnection::Handle;

// Compares byte by byte without regard to case; strings of different length never match.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Returns the first column whose name matches without regard to case, or -1 when none does.
int IndexOf(const std::vector<SqlColumn>& columns, std::string_view name) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (EqualNoCase(columns[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// Every type not listed, such as the character, blob, ENUM and SET types, becomes String; isBinary
// then separates binary strings from text.
SqlKind KindOf(const MYSQL_FIELD& f) {
    switch (f.type) {
        case MYSQL_TYPE_NULL:
            return SqlKind::Null;
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
            return SqlKind::Integer;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return SqlKind::Decimal;
        case MYSQL_TYPE_FLOAT:
            return SqlKind::Float;
        case MYSQL_TYPE_DOUBLE:
            return SqlKind::Double;
        case MYSQL_TYPE_BIT:
            return SqlKind::Bit;
        case MYSQL_TYPE_YEAR:
            return SqlKind::Year;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return SqlKind::Date;
        case MYSQL_TYPE_TIME:
        case MYSQL_TYPE_TIME2:
            return SqlKind::Time;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_DATETIME2:
            return SqlKind::DateTime;
        case MYSQL_TYPE_TIMESTAMP:
        case MYSQL_TYPE_TIMESTAMP2:
            return SqlKind::Timestamp;
        case MYSQL_TYPE_GEOMETRY:
            return SqlKind::Geometry;
        default:
            return SqlKind::String;
    }
}

SqlColumn ColumnOf(const MYSQL_FIELD& f) {
    SqlColumn c;
    c.name.assign(f.name, f.name_length);
    // The origin name, table and database are copied only when the library supplies a pointer for
    // them.
    if (f.org_name)
        c.orgName.assign(f.org_name, f.org_name_length);
    if (f.org_table)
        c.table.assign(f.org_table, f.org_table_length);
    if (f.db)
        c.database.assign(f.db, f.db_length);
    c.kind = KindOf(f);
    // The library's own type is kept so that temporal columns can later be bound with it.
    c.nativeType = static_cast<int>(f.type);
    // BIT and spatial columns are always binary; a String column is binary only by its character
    // set number.
    c.isBinary = (c.kind == SqlKind::String && f.charsetnr == 63) || c.kind == SqlKind::Bit ||
                 c.kind == SqlKind::Geometry;
    c.isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    c.isPrimaryKey = (f.flags & PRI_KEY_FLAG) != 0;
    c.isNullable = (f.flags & NOT_NULL_FLAG) == 0;
    c.isAutoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
    c.length = f.length;
    c.decimals = f.decimals;
    return c;
}

// A null metadata result gives an empty column list.
std::vector<SqlColumn> ColumnsOf(MYSQL_RES* meta) {
    std::vector<SqlColumn> columns;
    if (!meta)
        return columns;
    unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    columns.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        columns.push_back(ColumnOf(fields[i]));
    return columns;
}

// Writes the number with at least `width` digits (zeros in front) at p; returns the end.
char* PutDigits(char* p, unsigned long value, int width) {
    // Digits are produced last first, padded with zeros, then copied back in order: 7 with width 2
    // gives "07", and 2024 with width 2 still gives all of "2024".
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n < width)
        digits[n++] = '0';
    while (n)
        *p++ = digits[--n];
    return p;
}

// A DATE, TIME, DATETIME or TIMESTAMP as the server writes it, at buf (64 bytes); returns the end.
// Fractional seconds: as many digits as the column declares; for expressions of unknown
// precision all six, and only when there is a fraction.
char* FormatTemporal(char* buf, const MYSQL_TIME& t, SqlKind kind, unsigned decimals) {
    char* p = buf;
    if (kind == SqlKind::Time) {
        if (t.neg)
            *p++ = '-';
        // A TIME's hours include its days, so day 1 hour 2 prints as "26", after a "-" when
        // negative.
        p = PutDigits(p, t.hour + 24UL * t.day, 2);
    } else {
        p = PutDigits(p, t.year, 4);
        *p++ = '-';
        p = PutDigits(p, t.month, 2);
        *p++ = '-';
        p = PutDigits(p, t.day, 2);
        // A DATE stops after the day, with no time part.
        if (kind == SqlKind::Date)
            return p;
        *p++ = ' ';
        p = PutDigits(p, t.hour, 2);
    }
    *p++ = ':';
    p = PutDigits(p, t.minute, 2);
    *p++ = ':';
    p = PutDigits(p, t.second, 2);
    unsigned digits = decimals;
    // A declared precision above 6 is taken as unknown: six digits when second_part is non-zero,
    // none otherwise.
    if (decimals > 6)
        digits = t.second_part ? 6 : 0;
    if (digits) {
        char fraction[8];
        // All six fraction digits are produced and only the first `digits` are kept: second_part
        // 120000 with 3 decimals gives ".120".
        PutDigits(fraction, t.second_part % 1000000, 6);
        *p++ = '.';
        p = std::copy(fraction, fraction + digits, p);
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cursor

struct SqlCursor::Impl {
    std::shared_ptr<Handle> handle;  // keeps the connection alive while the result is read
    std::vector<SqlColumn> columns;
    SqlRow row;
    std::uint64_t count = 0;
    // True when the whole result is stored on the client, so its row count is known up front;
    // false when rows are streamed.
    bool buffered = true;
    // Set once the result is released; every fetch after that reports the end without touching the
    // freed handles.
    bool done = false;

    // Text protocol.
    MYSQL_RES* res = nullptr;

    // Binary protocol.
    MYSQL_STMT* stmt = nullptr;
    // One entry per column in each of these vectors; binds point into them, so they are sized in
    // bindResults and only a buffer's string may grow while fetching, which sets rebind.
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    std::vector<long long> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<MYSQL_TIME> times;
    std::vector<std::string> buffers;
    // Set when a buffer was reallocated: its address in binds is stale until bindResults runs
    // again.
    bool rebind = false;
    char formatted[64];  // the text of a number or time (textOf)

    // The current row of the text protocol.
    MYSQL_ROW textRow = nullptr;
    // Point into the library's current row and stay valid only until the next fetch.
    unsigned long* textLengths = nullptr;

    ~Impl() { release(); }

    void release() {
        // Frees whichever of the two results the cursor holds; freeing an unfinished streamed
        // result makes the library read the rows that remain.
        if (res) {
            mysql_free_result(res);
            res = nullptr;
        }
        if (stmt) {
            mysql_stmt_close(stmt);
            stmt = nullptr;
        }
        done = true;
    }

    void bindResults() {
        size_t n = columns.size();
        // The binds start zeroed, so every field not set below is zero.
        binds.assign(n, MYSQL_BIND{});
        lengths.resize(n);
        nulls.resize(n);
        errors.resize(n);
        ints.resize(n);
        floats.resize(n);
        doubles.resize(n);
        times.resize(n);
        buffers.resize(n);
        for (size_t i = 0; i < n; ++i) {
            MYSQL_BIND& b = binds[i];
            b.length = &lengths[i];
            b.is_null = &nulls[i];
            b.error = &errors[i];
            switch (columns[i].kind) {
                case SqlKind::Integer:
                case SqlKind::Year:
                    // Integers and YEAR are fetched as 64-bit, unsigned where the column is, so
                    // every integer width fits.
                    b.buffer_type = MYSQL_TYPE_LONGLONG;
                    b.buffer = &ints[i];
                    b.is_unsigned = columns[i].isUnsigned;
                    break;
                case SqlKind::Float:
                    b.buffer_type = MYSQL_TYPE_FLOAT;
                    b.buffer = &floats[i];
                    break;
                case SqlKind::Double:
                    b.buffer_type = MYSQL_TYPE_DOUBLE;
                    b.buffer = &doubles[i];
                    break;
                case SqlKind::Date:
                case SqlKind::Time:
                case SqlKind::DateTime:
                case SqlKind::Timestamp:
                    // Temporal columns are bound with their own type, which has the library fill a
                    // MYSQL_TIME.
                    b.buffer_type = static_cast<enum_field_types>(columns[i].nativeType);
                    b.buffer = &times[i];
                    break;
                default:
                    // Every other column gets a blob buffer of at least 256 bytes; a buffer
                    // enlarged for an earlier long value keeps its size, and longer values are
                    // completed in bytesOf.
                    if (buffers[i].size() < 256)
                        buffers[i].resize(256);
                    b.buffer_type = MYSQL_TYPE_BLOB;
                    b.buffer = buffers[i].data();
                    b.buffer_length = buffers[i].size();
                    break;
            }
        }
        // With no columns there is nothing to bind.
        if (n && mysql_stmt_bind_result(stmt, binds.data()))
            RaiseFrom(stmt);
        rebind = false;
    }

    // The text of column i of the current row, without allocating: a view into the result's
    // buffers or into `formatted`, valid until the next call; false for NULL.
    bool textOf(size_t i, std::string_view& out) {
        if (res) {
            // On the text protocol a null pointer is NULL and the value is a view straight into
            // the library's row.
            if (!textRow[i])
                return false;
            out = std::string_view(textRow[i], textLengths[i]);
            return true;
        }
        if (nulls[i])
            return false;
        const SqlColumn& c = columns[i];
        char* const begin = formatted;
        char* end = begin;
        switch (c.kind) {
            case SqlKind::Null:
                return false;
            case SqlKind::Integer:
                // An unsigned column's value is reinterpreted: a stored -1 prints as
                // 18446744073709551615.
                end = c.isUnsigned ? std::to_chars(begin, begin + sizeof formatted,
                                                   static_cast<unsigned long long>(ints[i]))
                                         .ptr
                                   : std::to_chars(begin, begin + sizeof formatted, ints[i]).ptr;
                break;
            case SqlKind::Year:
                // YEAR keeps four digits, so 0 prints as "0000".
                end = PutDigits(begin, static_cast<unsigned long>(ints[i]), 4);
                break;
            case SqlKind::Float:
                end = FormatFloat(begin, floats[i]);
                break;
            case SqlKind::Double:
                end = FormatDouble(begin, doubles[i]);
                break;
            case SqlKind::Date:
            case SqlKind::Time:
            case SqlKind::DateTime:
            case SqlKind::Timestamp:
                end = FormatTemporal(begin, times[i], c.kind, c.decimals);
                break;
            default:
                // Strings, decimals, BIT and spatial values come out as their bytes.
                out = bytesOf(i);
                return true;
        }
        out = std::string_view(begin, static_cast<size_t>(end - begin));
        return true;
    }

    SqlValue valueOf(size_t i) {
        std::string_view text;
        if (!textOf(i, text))
            return std::nullopt;
        // The view is copied into an owned string because the next call may overwrite it.
        return std::string(text);
    }

    // Fetches the next row into the bound buffers; false at the end.
    bool fetchBinary() {
        // Rebinding comes before the fetch so that the library writes into the buffers' current
        // addresses.
        if (rebind)
            bindResults();
        int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA)
            return false;
        // Only 1 is an error; any other non-end result, including the report that a value was
        // longer than its buffer, is a row, and bytesOf fetches such a value whole afterwards.
        if (rc == 1)
            RaiseFrom(stmt);
        return true;
    }

    // The current value of column i as bytes, fetched whole when it is longer than its buffer.
    std::string_view bytesOf(size_t i) {
        unsigned long len = lengths[i];
        // lengths[i] holds the full length even when only part of the value fit; the value is
        // fetched again from offset 0 into the enlarged buffer. Resizing may move the buffer,
        // hence rebind.
        if (len > buffers[i].size()) {
            buffers[i].resize(len);
            MYSQL_BIND b{};
            unsigned long got = 0;
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = buffers[i].data();
            b.buffer_length = len;
            b.length = &got;
            if (mysql_stmt_fetch_column(stmt, &b, static_cast<unsigned>(i), 0))
                RaiseFrom(stmt);
            rebind = true;
        }
        return std::string_view(buffers[i].data(), len);
    }

    bool fetchInto(ColumnBatch& batch) {
        // Only a cursor on the binary protocol can fill a batch; a text-protocol cursor raises
        // SqlError.
        if (!stmt)
            throw SqlError(0, "HY000", "Rader kan berre flyttast i binær form frå ein førebudd spørjing");
        if (!fetchBinary())
            return false;
        for (size_t i = 0; i < columns.size(); ++i) {
            ColumnValues& v = batch.values[i];
            // A column of kind Null counts as NULL in every row.
            const bool null = nulls[i] || columns[i].kind == SqlKind::Null;
            v.nulls.push_back(null ? 1 : 0);
            switch (v.form) {
                case ValueForm::Integer:
                    // A NULL still adds an entry (0, or an empty string below), so each vector of
                    // a column keeps one entry per row, in step with nulls.
                    v.integers.push_back(null ? 0 : ints[i]);
                    // The bytes counted are fixed per form: 8 for an integer or double, 4 for a
                    // float, 12 for a time, and the length of each string.
                    batch.bytes += 8;
                    break;
                case ValueForm::Float:
                    v.floats.push_back(null ? 0 : floats[i]);
                    batch.bytes += 4;
                    break;
                case ValueForm::Double:
                    v.doubles.push_back(null ? 0 : doubles[i]);
                    batch.bytes += 8;
                    break;
                case ValueForm::Time: {
                    SqlTime t;
                    if (!null) {
                        const MYSQL_TIME& m = times[i];
                        t = {m.year, m.month, m.day, m.hour, m.minute, m.second, m.second_part, m.neg != 0};
                        if (columns[i].kind == SqlKind::Time) {
                            // Hours of a TIME run past 24; the days field is not used for them.
                            t.hour += 24 * t.day;
                            // Example: day 2 hour 5 becomes hour 53 with day 0.
                            t.day = 0;
                        }
                    }
                    v.times.push_back(t);
                    batch.bytes += 12;
                    break;
                }
                case ValueForm::Bytes:
                case ValueForm::Text: {
                    std::string_view value = null ? std::string_view() : bytesOf(i);
                    v.bytes.append(value);
                    v.lengths.push_back(static_cast<unsigned long>(value.size()));
                    batch.bytes += value.size();
                    break;
                }
            }
        }
        ++batch.rows;
        return true;
    }

    bool fetchText() {
        MYSQL_ROW r = mysql_fetch_row(res);
        if (!r) {
            // On a streamed result a null row can mean a failed read rather than the end, so the
            // error number is checked; a stored result is already complete.
            if (!buffered && mysql_errno(handle->mysql))
                RaiseFrom(handle->mysql);
            return false;
        }
        textRow = r;
        textLengths = mysql_fetch_lengths(res);
        return true;
    }
};

SqlCursor::SqlCursor() : impl_(std::make_unique<Impl>()) {}
SqlCursor::SqlCursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqlCursor::SqlCursor(SqlCursor&&) noexcept = default;
SqlCursor& SqlCursor::operator=(SqlCursor&&) noexcept = default;
SqlCursor::~SqlCursor() = default;

const std::vector<SqlColumn>& SqlCursor::columns() const {
    return impl_->columns;
}
int SqlCursor::columnIndex(std::string_view name) const {
    return IndexOf(impl_->columns, name);
}
const SqlRow& SqlCursor::row() const {
    return impl_->row;
}

// next() resizes and refills the row, so taking it between fetches leaves the cursor usable.
SqlRow SqlCursor::takeRow() {
    return std::move(impl_->row);
}

bool SqlCursor::fetchInto(ColumnBatch& batch) {
    Impl& d = *impl_;
    if (d.done)
        return false;
    // After the last row the statement is closed at once and done is set, so the connection is
    // free for its next command and later calls return false.
    if (d.fetchInto(batch)) {
        ++d.count;
        return true;
    }
    d.row.clear();
    d.release();
    return false;
}

std::uint64_t SqlCursor::rowCount() const {
    // A stored result reports the library's count of its rows; a streamed one reports the rows
    // fetched so far.
    if (impl_->buffered) {
        if (impl_->stmt)
            return mysql_stmt_num_rows(impl_->stmt);
        if (impl_->res)
            return mysql_num_rows(impl_->res);
    }
    return impl_->count;
}

bool SqlCursor::next() {
    if (!advance())
        return false;
    Impl& d = *impl_;
    // next() gives an owned row of values; advance() only moves to the row, whose values text()
    // then reads without copying.
    d.row.resize(d.columns.size());
    for (size_t i = 0; i < d.columns.size(); ++i)
        d.row[i] = d.valueOf(i);
    return true;
}

bool SqlCursor::advance() {
    Impl& d = *impl_;
    if (d.done)
        return false;
    // A cursor with neither a statement nor a result, as for a statement that returns no rows,
    // ends at once.
    bool more = d.stmt ? d.fetchBinary() : d.res ? d.fetchText() : false;
    if (more) {
        ++d.count;
    } else {
        d.row.clear();
        d.release();
    }
    return more;
}

bool SqlCursor::text(std::size_t column, std::string_view& value) {
    return impl_->textOf(column, value);
}

void SqlCursor::close() {
    impl_->row.clear();
    impl_->release();
}

int SqlResult::columnIndex(std::string_view name) const {
    return IndexOf(columns, name);
}

// ---------------------------------------------------------------------------------------------
// Connection

ServerAddress ParseServerAddress(std::string_view server) {
    ServerAddress a;
    std::string_view host = server;
    // A bracketed IPv6 address: "[::1]:3307" gives host ::1 and port 3307, "[::1]" gives host ::1
    // and no port.
    if (!server.empty() && server.front() == '[') {
        // [IPv6 address] or [IPv6 address]:port
        size_t close = server.find(']');
        if (close != std::string_view::npos) {
            host = server.substr(1, close - 1);
            std::string_view rest = server.substr(close + 1);
            if (!rest.empty()) {
                unsigned port = 0;
                // Only ":" followed by digits counts as a port; "[::1]x" keeps the whole text as
                // the host.
                auto r = rest.front() == ':'
                             ? std::from_chars(rest.data() + 1, rest.data() + rest.size(), port)
                             : std::from_chars_result{rest.data(), std::errc::invalid_argument};
                if (rest.size() > 1 && r.ec == std::errc() && r.ptr == rest.data() + rest.size() &&
                    port > 0 && port < 65536) {
                    a.port = port;
                    a.portGiven = true;
                } else {
                    // Not a port: the whole text stays the host name, which then fails to resolve
                    // instead of connecting to another port.
                    host = server;
                }
            }
        }
        a.host = std::string(host);
        return a;
    }
    size_t colon = server.rfind(':');
    // A port is taken only when the text has exactly one colon, so a bare IPv6 address such as
    // "::1" stays whole; "db:3306" gives host db and port 3306, while "db:0" or "db:x" stays the
    // host as written.
    if (colon != std::string_view::npos && server.find(':') == colon) {
        std::string_view digits = server.substr(colon + 1);
        unsigned port = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (!digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size() && port > 0 &&
            port < 65536) {
            a.port = port;
            a.portGiven = true;
            host = server.substr(0, colon);
        }
    }
    a.host = std::string(host);
    return a;
}

void RaiseNotConnected() {
    // ServerGone is the number a lost connection also gives, so IsConnectionLost treats a closed
    // connection as lost.
    throw SqlError(sqlerr::ServerGone, "HY000", "Ikkje tilkopla databasetenaren");
}

SqlConnection::SqlConnection() = default;
SqlConnection::~SqlConnection() = default;

void SqlConnection::raise() const {
    RaiseFrom(handle_->mysql);
}

void SqlConnection::requireOpen() const {
    if (!handle_)
        RaiseNotConnected();
}

namespace {

void CheckReadable(const std::string& path, const char* what) {
    // Opening the file is the readability test; nothing is read from it.
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw SqlError(2026, "HY000", std::string("SSL connection error: cannot read ") + what + " " + path);
}

}  // namespace

std::string AllowedAuthPlugins(bool trustedTls) {
    // The two SHA-256 plugins are added only when TLS is asked for; without it the server can
    // choose only between the two listed first.
    std::string plugins = "mysql_native_password,client_ed25519";
    if (trustedTls)
        plugins += ",caching_sha2_password,sha256_password";
    return plugins;
}

bool WantsTls(const ConnectOptions& o) {
    // Any client file or pinned fingerprint turns TLS on even when requireTls is false.
    return o.requireTls || !o.tlsCert.empty() || !o.tlsKey.empty() || !o.tlsCa.empty() ||
           !o.tlsPeerSha1.empty();
}

bool UsesLocalSocket(const ConnectOptions& o) {
    ServerAddress a = ParseServerAddress(o.server);
    // Only an address with no port and an empty host or "localhost" uses the local socket:
    // "localhost" does, "localhost:3306" does not.
    return !a.portGiven && (a.host.empty() || a.host == "localhost");
}

namespace {

// The client library's own text for a refused plugin can name the wrong one (it points into a
// packet read since), so the refusal is said in full here, with the plugins that are allowed.
[[noreturn]] void RaiseConnectError(MYSQL* m, const std::string& allowed) {
    if (mysql_errno(m) == CR_PLUGIN_NOT_ALLOWED) {
        throw SqlError(
            CR_PLUGIN_NOT_ALLOWED, "HY000",
            "Tenaren bad om ein innloggingsmåte som ikkje er tillaten (tillatne er " + allowed +
                "; aldri mysql_clear_password eller dialog, som sender sjølve passordet). Passordet "
                "vart ikkje sendt.");
    }
    // Every failure other than a refused plugin is raised from the library's own error.
    RaiseConnectFailure(m);
}

}  // namespace

void SqlConnection::open(const ConnectOptions& o) {
    // Any earlier connection is closed first, and handle_ is set only at the end, so a failure
    // anywhere below leaves the object closed.
    close();
    bool tls = WantsTls(o);
    if (tls) {
        // Checked here so a missing file is an error of its own instead of a connection that
        // silently goes on without the client certificate.
        if (!o.tlsCert.empty())
            CheckReadable(o.tlsCert, "certificate file");
        if (!o.tlsKey.empty())
            CheckReadable(o.tlsKey, "key file");
        if (!o.tlsCa.empty())
            CheckReadable(o.tlsCa, "CA file");
    }

    auto h = std::make_shared<Handle>();
    h->mysql = mysql_init(nullptr);
    if (!h->mysql)
        throw SqlError(2008, "HY000", "MySQL client ran out of memory");
    MYSQL* m = h->mysql;

    // A time-out of 0 leaves the library's default.
    if (o.connectTimeout)
        mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &o.connectTimeout);
    if (o.readTimeout)
        mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &o.readTimeout);
    if (o.writeTimeout)
        mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &o.writeTimeout);
    my_bool no = 0;
    my_bool yes = 1;
    // Automatic reconnection is off: a new session would silently lose settings made on this one,
    // such as the SQL mode and time zone of setSessionForRowCopy.
    mysql_optionsv(m, MYSQL_OPT_RECONNECT, &no);
    if (o.compress)
        mysql_optionsv(m, MYSQL_OPT_COMPRESS, nullptr);
    if (!o.characterSet.empty())
        mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, o.characterSet.c_str());
    // No option files: the connection is made from these options alone.
    if (tls) {
        if (!o.tlsCert.empty())
            mysql_optionsv(m, MYSQL_OPT_SSL_CERT, o.tlsCert.c_str());
        if (!o.tlsKey.empty())
            mysql_optionsv(m, MYSQL_OPT_SSL_KEY, o.tlsKey.c_str());
        if (!o.tlsCa.empty())
            mysql_optionsv(m, MYSQL_OPT_SSL_CA, o.tlsCa.c_str());
        // TLS is required once asked for, so the library refuses to go on without it.
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &yes);
        // A pinned certificate is checked by its fingerprint; every other one by its chain and
        // name, against the CA file or the system's CAs. Never unchecked.
        if (!o.tlsPeerSha1.empty()) {
            // Chain and name checking is switched off only here, where the fingerprint check takes
            // its place.
            mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &no);
            mysql_optionsv(m, MARIADB_OPT_TLS_PEER_FP, o.tlsPeerSha1.c_str());
        } else {
            mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
        }
    }
    // A server (or something posing as one) cannot talk the client into sending the password.
    const std::string plugins = AllowedAuthPlugins(tls);
    mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, plugins.c_str());

    ServerAddress a = ParseServerAddress(o.server);
    // A port is never ignored: with a port, an empty host or "localhost" (which the client library
    // would take through the local socket) means the loopback address over TCP.
    if (a.portGiven && (a.host.empty() || a.host == "localhost"))
        a.host = "127.0.0.1";
    const char* socket = o.unixSocket.empty() ? nullptr : o.unixSocket.c_str();
    // The database is passed only when one is given; with foundRows, affected-row counts report
    // the rows matched rather than the rows changed.
    if (!mysql_real_connect(m, a.host.c_str(), o.user.c_str(), o.password.c_str(),
                            o.database.empty() ? nullptr : o.database.c_str(), a.port, socket,
                            o.foundRows ? CLIENT_FOUND_ROWS : 0)) {
        RaiseConnectError(m, plugins);
    }
    // A missing cipher means the session is not encrypted.
    if (tls && !mysql_get_ssl_cipher(m)) {
        // Never go on unencrypted when encryption was asked for.
        throw SqlError(2026, "HY000", "SSL connection error: the server did not encrypt the connection");
    }
    handle_ = std::move(h);
}

void SqlConnection::close() {
    // Cursors that still share the handle keep it alive after the connection drops it.
    handle_.reset();
}

bool SqlConnection::isOpen() const {
    return handle_ != nullptr;
}

bool SqlConnection::alive() const {
    // False both when closed and when the ping fails.
    return handle_ && mysql_ping(handle_->mysql) == 0;
}

std::string ClientLibraryVersion() {
    return std::string("MariaDB Connector/C ") + mysql_get_client_info();
}

bool IsConnectionLost(const SqlError& error) {
    switch (error.number()) {
        case sqlerr::ServerGone:
        case sqlerr::ServerLost:
        case sqlerr::ServerLostExtended:
            return true;
        default:
            return false;
    }
}

std::string SqlConnection::currentDatabase() {
    // DATABASE() is NULL when none is selected, which gives an empty string.
    return queryValue("SELECT DATABASE()").value_or(std::string());
}

void SqlConnection::selectDatabase(const std::string& name) {
    requireOpen();
    if (mysql_select_db(handle_->mysql, name.c_str()))
        raise();
}

std::vector<std::string> SqlConnection::databases() {
    std::vector<std::string> names;
    SqlCursor c = query("SHOW DATABASES");
    while (c.next())
        names.push_back(c.row()[0].value_or(std::string()));
    return names;
}

std::vector<std::string> SqlConnection::tableNames() {
    std::vector<std::string> names;
    try {
        SqlCursor c = query("SHOW TABLES");
        while (c.next())
            names.push_back(c.row()[0].value_or(std::string()));
    } catch (const SqlError& e) {
        // With no database selected the list is empty instead of an error.
        if (e.number() != sqlerr::NoDatabaseSelected)
            throw;
    }
    return names;
}

std::vector<std::string> SqlConnection::fieldNames(const std::string& table) {
    std::vector<std::string> names;
    try {
        SqlCursor c = query("SHOW COLUMNS FROM " + QuoteIdentifier(table));
        while (c.next())
            names.push_back(c.row()[0].value_or(std::string()));
    } catch (const SqlError& e) {
        // A missing table or database, or no database selected, gives an empty list; other errors
        // are raised.
        if (e.number() != sqlerr::NoSuchTable && e.number() != sqlerr::NoDatabaseSelected &&
            e.number() != sqlerr::UnknownDatabase)
            throw;
    }
    return names;
}

std::string SqlConnection::serverVersion() const {
    requireOpen();
    const char* v = mysql_get_server_info(handle_->mysql);
    return v ? v : "";
}

bool SqlConnection::usesTls() const {
    return handle_ && mysql_get_ssl_cipher(handle_->mysql) != nullptr;
}

std::uint64_t SqlConnection::execute(const std::string& sql) {
    requireOpen();
    MYSQL* m = handle_->mysql;
    if (mysql_real_query(m, sql.data(), sql.size()))
        raise();
    // A statement that returns rows has them read and freed so that the connection is ready for
    // its next command; its count is then 0.
    if (mysql_field_count(m)) {
        MYSQL_RES* r = mysql_store_result(m);
        if (r)
            mysql_free_result(r);
        else
            raise();
        return 0;
    }
    return mysql_affected_rows(m);
}

void SqlConnection::executeScript(const std::string& sql) {
    requireOpen();
    MYSQL* m = handle_->mysql;
    // Multi-statement mode is switched on for this call only.
    if (mysql_set_server_option(m, MYSQL_OPTION_MULTI_STATEMENTS_ON))
        raise();
    std::optional<SqlError> failure;
    if (mysql_real_query(m, sql.data(), sql.size())) {
        // The error is kept rather than thrown so that multi-statement mode can be switched off
        // first.
        failure.emplace(mysql_errno(m), mysql_sqlstate(m), mysql_error(m));
    } else {
        // Each statement's result is read and freed; mysql_next_result gives -1 after the last one
        // and a positive value when a later statement failed, which ends the script there.
        for (;;) {
            if (mysql_field_count(m)) {
                MYSQL_RES* r = mysql_store_result(m);
                if (r)
                    mysql_free_result(r);
            }
            int status = mysql_next_result(m);
            if (status == -1)
                break;
            if (status > 0) {
                failure.emplace(mysql_errno(m), mysql_sqlstate(m), mysql_error(m));
                break;
            }
        }
    }
    // Multi-statement mode is on only while a script runs.
    bool offFailed = mysql_set_server_option(m, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0;
    // An error of the script takes precedence over a failure to switch the mode off.
    if (failure)
        throw *failure;
    if (offFailed)
        raise();
}

SqlCursor SqlConnection::query(const std::string& sql, Fetch fetch) {
    requireOpen();
    MYSQL* m = handle_->mysql;
    auto d = std::make_unique<SqlCursor::Impl>();
    d->handle = handle_;
    d->buffered = fetch == Fetch::Buffered;

    // Every query is first prepared, so its rows come through the binary protocol.
    MYSQL_STMT* st = mysql_stmt_init(m);
    if (!st)
        raise();
    d->stmt = st;
    if (mysql_stmt_prepare(st, sql.data(), sql.size())) {
        // Only the error for a statement the server cannot prepare leads to the text protocol; any
        // other prepare error is raised.
        if (mysql_stmt_errno(st) != sqlerr::UnsupportedPrepare)
            RaiseFrom(st);
        // The server cannot prepare this statement: run it through the text protocol.
        mysql_stmt_close(st);
        d->stmt = nullptr;
        if (mysql_real_query(m, sql.data(), sql.size()))
            raise();
        // A statement without a result set gives a cursor that has already ended.
        if (!mysql_field_count(m)) {
            d->done = true;
            return SqlCursor(std::move(d));
        }
        // A stored result is read whole now; a streamed one keeps the connection busy until its
        // last row is read or the cursor is closed.
        d->res = d->buffered ? mysql_store_result(m) : mysql_use_result(m);
        if (!d->res)
            raise();
        d->columns = ColumnsOf(d->res);
        return SqlCursor(std::move(d));
    }
    if (mysql_stmt_execute(st))
        RaiseFrom(st);
    MYSQL_RES* meta = mysql_stmt_result_metadata(st);
    // No metadata means no result set: the released cursor reports the end at once.
    if (!meta) {
        d->release();
        return SqlCursor(std::move(d));
    }
    d->columns = ColumnsOf(meta);
    mysql_free_result(meta);
    // A buffered result is stored before the columns are bound, so rowCount knows the total from
    // the start.
    if (d->buffered && mysql_stmt_store_result(st))
        RaiseFrom(st);
    d->bindResults();
    return SqlCursor(std::move(d));
}

SqlResult SqlConnection::queryAll(const std::string& sql) {
    SqlCursor c = query(sql, Fetch::Buffered);
    SqlResult r;
    r.columns = c.columns();
    while (c.next())
        r.rows.push_back(c.row());
    return r;
}

SqlValue SqlConnection::queryValue(const std::string& sql) {
    SqlCursor c = query(sql, Fetch::Buffered);
    if (!c.next() || c.row().empty())
        return std::nullopt;
    return c.row()[0];
}

std::string SqlConnection::escape(std::string_view text) const {
    // 2n+1 bytes is the most escaping can produce: each byte can turn into two, plus the
    // terminating zero.
    std::string out(text.size() * 2 + 1, '\0');
    // Without a connection the character set is the one every connection of the program uses
    // (utf8mb4), for which the plain escaping is exact.
    unsigned long n = handle_ ? mysql_real_escape_string(handle_->mysql, out.data(), text.data(), text.size())
                              : mysql_escape_string(out.data(), text.data(), text.size());
    out.resize(n);
    return out;
}

std::string SqlConnection::quote(std::string_view text) const {
    return "'" + escape(text) + "'";
}

std::uint64_t SqlConnection::lastInsertId() const {
    requireOpen();
    return mysql_insert_id(handle_->mysql);
}

std::uint64_t SqlConnection::maxAllowedPacket() {
    SqlValue v = queryValue("SELECT @@max_allowed_packet");
    // When the server gives NULL, 1 MiB is assumed.
    return v ? std::stoull(*v) : 1024 * 1024;
}

std::uint64_t SqlConnection::connectionId() const {
    requireOpen();
    return mysql_thread_id(handle_->mysql);
}

void SqlConnection::cancel() {
    // Cancelling a closed connection does nothing.
    if (!handle_ || !handle_->mysql)
        return;
    // Closing the socket later resets it at once: a server thread still sending rows is stopped
    // instead of waiting for its write time-out while it holds the table.
    my_socket s = mysql_get_socket(handle_->mysql);
    if (s != MARIADB_INVALID_SOCKET) {
        // A linger time of 0 makes the later close send a reset instead of waiting for unsent
        // data.
        linger reset{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    mariadb_cancel(handle_->mysql);
}

void SqlConnection::setCharacterSet(const std::string& name) {
    // Also changes the character set that escape() uses for this connection.
    requireOpen();
    if (mysql_set_character_set(handle_->mysql, name.c_str()))
        raise();
}

void SqlConnection::setSessionForRowCopy() {
    // TIMESTAMP values are converted through the session time zone; with +00:00 that shift no
    // longer depends on the server's own zone setting.
    execute("SET time_zone='+00:00'");
    // Keep the server's SQL mode except the parts that refuse zero dates, and keep an id of 0 as 0
    // instead of taking the next auto-increment value for it. Strict for every table: a value the
    // target column cannot hold as it is fails the statement, also in a later row of a multi-row
    // write into a table without transactions, where the server would otherwise cut it or replace
    // it with a warning.
    std::string mode = queryValue("SELECT @@SESSION.sql_mode").value_or(std::string());
    // Example: a mode of "STRICT_TRANS_TABLES,NO_ZERO_DATE" becomes
    // "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES,STRICT_TRANS_TABLES"; the two parts set here are
    // skipped in the loop, so they never appear twice.
    std::string kept = "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES";
    size_t start = 0;
    // An empty mode runs the loop once with an empty part, which is skipped.
    while (start <= mode.size()) {
        size_t end = mode.find(',', start);
        if (end == std::string::npos)
            end = mode.size();
        std::string part = mode.substr(start, end - start);
        if (!part.empty() && part != "NO_ZERO_DATE" && part != "NO_ZERO_IN_DATE" &&
            part != "NO_AUTO_VALUE_ON_ZERO" && part != "STRICT_ALL_TABLES") {
            kept += ',';
            kept += part;
        }
        start = end + 1;
    }
    execute("SET SESSION sql_mode=" + quote(kept));
}

}  // namespace dravn
