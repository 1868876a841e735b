#include "console/select_output.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace dravn {

std::string ServerFloatText(std::string_view text) {
    // Split "[-]digits[.digits][e[+-]digits]" into its significant digits and the place of the
    // decimal point: the value is 0.<digits> x 10^point.
    std::size_t i = 0;
    bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    std::string digits;
    long point = 0;
    bool seenPoint = false;
    bool any = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        char ch = text[i];
        if (ch == '.' && !seenPoint) {
            seenPoint = true;
        } else if (ch >= '0' && ch <= '9') {
            any = true;
            if (digits.empty() && ch == '0') {
                if (seenPoint)
                    --point;  // a zero between the point and the first digit
                continue;
            }
            digits += ch;
            if (!seenPoint)
                ++point;
        } else {
            return std::string(text);
        }
    }
    if (!any)
        return std::string(text);
    if (i < text.size()) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        if (i == text.size())
            return std::string(text);
        long exponent = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9' || exponent > 100000)
                return std::string(text);
            exponent = exponent * 10 + (text[i] - '0');
        }
        point += expNegative ? -exponent : exponent;
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return negative ? "-0" : "0";

    const long length = static_cast<long>(digits.size());
    std::string out = negative ? "-" : "";
    if (point > -15 && (point <= 15 || point < length)) {
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (point >= length) {
            out += digits;
            out.append(static_cast<std::size_t>(point - length), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(point));
            out += '.';
            out.append(digits, static_cast<std::size_t>(point));
        }
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(point - 1);
    }
    return out;
}

void AppendListField(std::string& out, std::string_view v) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char ch = v[i];
        char escape = 0;
        switch (ch) {
            case '\t':
                escape = 't';
                break;
            case '\n':
                escape = 'n';
                break;
            case '\r':
                escape = 'r';
                break;
            case '\\':
                escape = '\\';
                break;
            case '\0':
                escape = '0';
                break;
            default:
                continue;
        }
        out.append(v, plain, i - plain);
        out += '\\';
        out += escape;
        plain = i + 1;
    }
    out.append(v, plain, std::string::npos);
}

void AppendOutfileValue(std::string& out, const SqlValue& value) {
    if (!value) {
        out += "\\N";
        return;
    }
    AppendListField(out, *value);
}

namespace {

constexpr unsigned kNotFixedDecimals = 31;  // a FLOAT or DOUBLE column without (M,D)

template <typename T>
bool Parse(std::string_view text, T& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// True when the text, read by the server into a column of the kind, gives the value again.
bool ReadsBackAs(const std::string& text, SqlKind kind, double value) {
    double back = 0;
    if (!Parse(text, back))
        return false;
    return kind == SqlKind::Float ? static_cast<float>(back) == static_cast<float>(value) : back == value;
}

}  // namespace

std::string FloatingValueText(const SqlColumn& column, const std::string& text) {
    double value = 0;
    if (column.kind == SqlKind::Float) {
        float f = 0;
        if (!Parse(text, f))
            return ServerFloatText(text);
        value = f;
    } else if (!Parse(text, value)) {
        return ServerFloatText(text);
    }
    char buf[400];
    std::string server;
    if (column.decimals < kNotFixedDecimals) {
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(column.decimals), value);
        server = buf;
    } else if (column.kind == SqlKind::Float) {
        std::snprintf(buf, sizeof buf, "%.5e", value);
        server = ServerFloatText(buf);
    } else {
        // The text as read may spell a large whole number with all its digits; the server writes
        // the shortest.
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        server = ServerFloatText(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    if (ReadsBackAs(server, column.kind, value))
        return server;
    return ServerFloatText(text);
}

void AppendOutfileRow(std::string& out, const std::vector<SqlColumn>& columns, const SqlRow& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += '\t';
        SqlKind kind = i < columns.size() ? columns[i].kind : SqlKind::String;
        if ((kind == SqlKind::Float || kind == SqlKind::Double) && row[i])
            out += FloatingValueText(columns[i], *row[i]);
        else
            AppendOutfileValue(out, row[i]);
    }
    out += '\n';
}

void AppendOutfileHeader(std::string& out, const std::vector<SqlColumn>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out += '\t';
        AppendOutfileValue(out, columns[i].name);
    }
    out += '\n';
}

std::uint64_t WriteSelectOutput(SqlConnection& connection, const std::string& sql,
                                const std::function<void(std::string_view)>& write) {
    SqlCursor cursor = connection.query(sql, Fetch::Streamed);
    // Lines are gathered into a buffer of about a megabyte and written in one call each.
    constexpr std::size_t kFlushAt = 1 << 20;
    std::string buffer;
    buffer.reserve(kFlushAt + 4096);
    AppendOutfileHeader(buffer, cursor.columns());
    std::uint64_t rows = 0;
    while (cursor.next()) {
        AppendOutfileRow(buffer, cursor.columns(), cursor.row());
        ++rows;
        if (buffer.size() >= kFlushAt) {
            write(buffer);
            buffer.clear();
            // A single huge value leaves a huge buffer behind; give it back.
            if (buffer.capacity() > 4 * kFlushAt)
                std::string().swap(buffer);
        }
    }
    if (!buffer.empty())
        write(buffer);
    return rows;
}

namespace {

[[noreturn]] void RaiseWriteError() {
    throw std::runtime_error(std::string("Kan ikkje skrive utdata: ") + std::strerror(errno));
}

}  // namespace

std::uint64_t WriteSelectOutput(SqlConnection& connection, const std::string& sql, std::FILE* out) {
    std::uint64_t rows = WriteSelectOutput(connection, sql, [out](std::string_view bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            RaiseWriteError();
    });
    if (std::fflush(out) != 0)
        RaiseWriteError();
    return rows;
}

std::uint64_t WriteSelectOutput(SqlConnection& connection, const std::string& sql, std::ostream& out) {
    std::uint64_t rows = WriteSelectOutput(connection, sql, [&out](std::string_view bytes) {
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            RaiseWriteError();
    });
    if (!out.flush())
        RaiseWriteError();
    return rows;
}

}  // namespace dravn
