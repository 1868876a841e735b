// Figures for the ways a table's rows can travel from the company server to the workstation's
// server, each checked with CHECKSUM TABLE against the source:
//   text        RowWriter multi-row INSERTs, read and write taking turns on one thread
//   text+pipe   the same, the read running ahead on its own thread (RowPipe)
//   infile+pipe LOAD DATA LOCAL INFILE fed from memory through the client's infile callbacks
//   columns     BulkWriter: bulk execution of one prepared INSERT with arrays of the binary values
//               of the read, held column by column and never turned into text; read and write
//               taking turns on one thread
//   columns+pipe      the same with the read running ahead (ColumnPipe)
//   columns+pipe+raw  the same with texts as the bytes their columns hold (character set binary on
//                     both connections): the route the copy operation takes when both tables use
//                     the same character sets
//   floor       INSERT ... SELECT inside the source server: no client, no network, no parsing
// Each route builds a table beside the target table (CREATE TABLE ... LIKE) and drops it again.
//
// usage: copy_routes DATABASE TABLE [ROUTE...]   (servers from the DRAVN_TEST_* variables)
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mysql/bulk_writer.h"
#include "mysql/row_pipe.h"
#include "mysql/row_writer.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"

using namespace dravn;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

ConnectOptions Company(const std::string& database) {
    ConnectOptions o;
    o.server = Env("DRAVN_TEST_COMPANY_HOST") + ":" + Env("DRAVN_TEST_COMPANY_PORT");
    o.user = "root";
    o.password = Env("DRAVN_TEST_ROOT_PASSWORD");
    o.database = database;
    return o;
}

ConnectOptions Workstation(const std::string& database) {
    ConnectOptions o;
    o.server = "localhost";
    o.user = "root";
    o.password = Env("DRAVN_TEST_ROOT_PASSWORD");
    o.unixSocket = Env("DRAVN_TEST_WORKSTATION_SOCKET");
    o.database = database;
    return o;
}

// As the copy operation reads (kRowBatchBytes).
constexpr std::size_t kBatch = 1u << 20;

std::string Checksum(SqlConnection& c, const std::string& table) {
    return c.queryAll("CHECKSUM TABLE " + QuoteIdentifier(table)).rows.at(0).at(1).value_or("NULL");
}

// ---- LOAD DATA LOCAL INFILE from memory -------------------------------------------------------

// Tab-separated lines with backslash escapes and \N for NULL, formatted batch by batch as the
// server asks for more.
struct InfileFeed {
    RowPipe* pipe = nullptr;
    std::string pending;
    std::size_t at = 0;
    std::uint64_t rows = 0;
    std::uint64_t bytes = 0;
    std::string error;

    bool refill() {
        RowBatch batch;
        try {
            if (!pipe->next(batch))
                return false;
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        pending.clear();
        at = 0;
        for (const SqlRow& row : batch.rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c)
                    pending += '\t';
                if (!row[c]) {
                    pending += "\\N";
                    continue;
                }
                for (char ch : *row[c]) {
                    switch (ch) {
                        case '\\':
                            pending += "\\\\";
                            break;
                        case '\t':
                            pending += "\\t";
                            break;
                        case '\n':
                            pending += "\\n";
                            break;
                        case '\0':
                            pending += "\\0";
                            break;
                        default:
                            pending += ch;
                    }
                }
            }
            pending += '\n';
        }
        rows += batch.rows.size();
        bytes += batch.bytes;
        return true;
    }
};

int InfileInit(void** ptr, const char*, void* userdata) {
    *ptr = userdata;
    return 0;
}

int InfileRead(void* ptr, char* buf, unsigned int length) {
    auto* feed = static_cast<InfileFeed*>(ptr);
    if (feed->at == feed->pending.size() && !feed->refill())
        return feed->error.empty() ? 0 : -1;
    std::size_t n = std::min<std::size_t>(length, feed->pending.size() - feed->at);
    std::copy_n(feed->pending.data() + feed->at, n, buf);
    feed->at += n;
    return static_cast<int>(n);
}

void InfileEnd(void*) {}

int InfileError(void* ptr, char* message, unsigned int length) {
    auto* feed = static_cast<InfileFeed*>(ptr);
    std::snprintf(message, length, "%s", feed->error.c_str());
    return 2000;
}

struct Result {
    std::uint64_t rows = 0;
    std::uint64_t bytes = 0;
};

Result LoadDataRoute(SqlConnection& source, const ConnectOptions& target, const std::string& table,
                     const std::string& beside, const std::vector<std::string>& columns) {
    MYSQL* m = mysql_init(nullptr);
    unsigned int on = 1;
    mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &on);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m, "localhost", target.user.c_str(), target.password.c_str(),
                            target.database.c_str(), 0, target.unixSocket.c_str(), 0))
        throw SqlError(mysql_errno(m), "HY000", mysql_error(m));
    auto run = [m](const std::string& sql) {
        if (mysql_real_query(m, sql.data(), sql.size()))
            throw SqlError(mysql_errno(m), "HY000", mysql_error(m));
    };
    run("SET time_zone='+00:00'");
    run("SET sql_mode='NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION'");
    std::string list;
    for (const std::string& c : columns)
        list += (list.empty() ? "" : ",") + QuoteIdentifier(c);
    RowPipe pipe(source, "SELECT " + list + " FROM " + QuoteIdentifier(table), kBatch);
    InfileFeed feed;
    feed.pipe = &pipe;
    mysql_set_local_infile_handler(m, InfileInit, InfileRead, InfileEnd, InfileError, &feed);
    run("LOAD DATA LOCAL INFILE 'rows' INTO TABLE " + QuoteIdentifier(beside) +
        " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (" +
        list + ")");
    mysql_close(m);
    return {feed.rows, feed.bytes};
}

// ---- the routes -------------------------------------------------------------------------------

Result Route(const std::string& route, SqlConnection& source, SqlConnection& target,
             const ConnectOptions& targetOptions, const std::string& table, const std::string& beside) {
    std::vector<std::string> columns = source.fieldNames(table);
    std::string select = "SELECT * FROM " + QuoteIdentifier(table);
    Result r;
    if (route == "infile+pipe")
        return LoadDataRoute(source, targetOptions, table, beside, columns);
    if (route == "read") {
        // The streamed read alone, nothing written: what the source side costs.
        SqlCursor cursor = source.query(select, Fetch::Streamed);
        while (cursor.next()) {
            ++r.rows;
            for (const SqlValue& v : cursor.row())
                r.bytes += v ? v->size() : 0;
        }
        return r;
    }
    if (route == "columns+pipe" || route == "columns+pipe+raw") {
        // The copy operation's route: binary values read into column arrays and bound as they are;
        // with +raw the texts travel as their columns' bytes (both tables use the same sets).
        if (route == "columns+pipe+raw") {
            source.setCharacterSet("binary");
            target.setCharacterSet("binary");
        }
        ColumnPipe pipe(source, select, kBatch);
        BulkWriter bulk(target, beside, pipe.columns());
        ColumnBatch batch;
        while (pipe.next(batch)) {
            bulk.write(batch);
            r.rows += batch.rows;
            r.bytes += batch.bytes;
        }
        return r;
    }
    if (route == "text+pipe") {
        RowPipe pipe(source, select, kBatch);
        RowWriter text(target, beside, pipe.columns());
        RowBatch batch;
        while (pipe.next(batch)) {
            for (const SqlRow& row : batch.rows)
                text.append(row);
            r.rows += batch.rows.size();
            r.bytes += batch.bytes;
        }
        text.flush();
        return r;
    }
    // One thread: read a batch, write it, read the next.
    SqlCursor cursor = source.query(select, Fetch::Streamed);
    if (route == "columns") {
        BulkWriter bulk(target, beside, cursor.columns());
        ColumnBatch batch;
        batch.reset(cursor.columns());
        for (bool more = true; more;) {
            more = cursor.fetchInto(batch);
            if (batch.bytes >= kBatch || (!more && batch.rows)) {
                bulk.write(batch);
                r.rows += batch.rows;
                r.bytes += batch.bytes;
                batch.reset(cursor.columns());
            }
        }
        return r;
    }
    RowWriter text(target, beside, cursor.columns());
    while (cursor.next()) {
        ++r.rows;
        for (const SqlValue& v : cursor.row())
            r.bytes += v ? v->size() : 0;
        text.append(cursor.row());
    }
    text.flush();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_routes DATABASE TABLE [ROUTE...]\n");
        return 2;
    }
    const std::string database = argv[1];
    const std::string table = argv[2];
    std::vector<std::string> routes(argv + 3, argv + argc);
    if (routes.empty())
        routes = {"text", "text+pipe", "infile+pipe", "columns", "columns+pipe", "columns+pipe+raw", "floor"};
    try {
        SqlConnection check;
        check.open(Company(database));
        const std::string expected = Checksum(check, table);
        for (const std::string& route : routes) {
            const bool floor = route == "floor";
            SqlConnection source;
            source.open(Company(database));
            source.setSessionForRowCopy();
            SqlConnection target;
            const ConnectOptions targetOptions = floor ? Company(database) : Workstation(database);
            target.open(targetOptions);
            target.setSessionForRowCopy();
            const std::string beside = table + "_route";
            target.execute("DROP TABLE IF EXISTS " + QuoteIdentifier(beside));
            target.execute("CREATE TABLE " + QuoteIdentifier(beside) + " LIKE " + QuoteIdentifier(table));
            auto start = std::chrono::steady_clock::now();
            Result r;
            if (floor)
                target.execute("INSERT " + QuoteIdentifier(beside) + " SELECT * FROM " +
                               QuoteIdentifier(table));
            else
                r = Route(route, source, target, targetOptions, table, beside);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::string sum = Checksum(target, beside);
            target.execute("DROP TABLE " + QuoteIdentifier(beside));
            std::printf("route %-17s %-14s %7.2f s", route.c_str(), table.c_str(), seconds);
            if (!floor)
                std::printf("  %8.0f rows/s %7.1f MB/s", r.rows / seconds, r.bytes / 1e6 / seconds);
            std::printf("  %s\n", sum == expected ? "checksum equal" : "CHECKSUM DIFFERS");
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy_routes: %s\n", e.what());
        return 1;
    }
    return 0;
}
