/*
 * Turns a streamed query result into tab-separated text. AppendListField escapes one value,
 * AppendOutfileValue adds the NULL marker, and AppendOutfileRow and AppendOutfileHeader build
 * whole lines. WriteSelectOutput drives a cursor and hands the buffered lines to a write callback.
 * The FILE and ostream overloads wrap that callback, turn a failed write or flush into
 * std::runtime_error, and flush only after every row has been handed over.
 */
#include "console/select_output.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace dravn {

void AppendListField(std::string& out, std::string_view v) {
    // Start of the run of bytes not yet copied; runs between escaped bytes are appended in one
    // call instead of byte by byte.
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
            // Any other byte stays in the pending run; continue skips the copy below.
            default:
                continue;
        }
        // Copies the pending run, then the escape. For "a\tb" at i = 1 this appends "a" and then
        // the two characters \t, and plain becomes 2.
        out.append(v, plain, i - plain);
        out += '\\';
        out += escape;
        plain = i + 1;
    }
    // The tail after the last escaped byte, or the whole value when nothing was escaped.
    out.append(v, plain, std::string::npos);
}

void AppendOutfileValue(std::string& out, const SqlValue& value) {
    // A NULL value writes the two characters \N, while an empty string writes nothing, so the two
    // stay distinct.
    if (!value) {
        out += "\\N";
        return;
    }
    AppendListField(out, *value);
}

void AppendOutfileRow(std::string& out, const std::vector<SqlColumn>& columns, const SqlRow& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += '\t';
        // A column's own Outfile text replaces the raw value only for a non-NULL cell whose column
        // has one; cells past the end of columns are written raw.
        if (row[i] && i < columns.size() && HasValueText(columns[i], TextFor::Outfile))
            AppendOutfileValue(out, ValueText(columns[i], *row[i], TextFor::Outfile));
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
    // The header is written even for an empty result, which yields exactly one line.
    AppendOutfileHeader(buffer, cursor.columns());
    std::uint64_t rows = 0;
    while (cursor.next()) {
        AppendOutfileRow(buffer, cursor.columns(), cursor.row());
        ++rows;
        // Checked only after a whole row, so each write call ends on a line boundary, even when
        // one row alone exceeds kFlushAt.
        if (buffer.size() >= kFlushAt) {
            write(buffer);
            // clear keeps the capacity, so the next megabyte reuses the same memory.
            buffer.clear();
            // A single huge value leaves a huge buffer behind; give it back.
            if (buffer.capacity() > 4 * kFlushAt)
                std::string().swap(buffer);
        }
    }
    // The buffer can be empty when the last row triggered a flush; this avoids an empty write.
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
        // A short fwrite counts as failure; the exception leaves WriteSelectOutput, so no further
        // rows are read.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            RaiseWriteError();
    });
    // fflush reports errors that stdio buffered after fwrite returned; rows are counted as written
    // only once it succeeds.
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
