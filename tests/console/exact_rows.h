// Tables whose values are easy to lose between servers and files, and the checks that a copy
// holds exactly the same: CHECKSUM TABLE, and every value as bytes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "support/test_servers.h"

namespace dravn::test {

// Columns of every class that a copy must keep: extreme integers, DECIMAL, FLOAT and DOUBLE that
// the server prints rounded, BIT, YEAR 0, zero dates, a negative TIME, fractional DATETIME,
// TIMESTAMPs, latin1 and utf8 texts, all 256 byte values in a blob, NULL next to ''.
inline std::string ExactRowsTable(const std::string& name) {
    return "CREATE TABLE " + QuoteIdentifier(name) +
           " (id INT AUTO_INCREMENT PRIMARY KEY,"
           " i_neg INT, big BIGINT, ubig BIGINT UNSIGNED, tiny TINYINT UNSIGNED,"
           " dec_v DECIMAL(30,10), f FLOAT, f2 FLOAT(15,2), d DOUBLE, bits BIT(12), y YEAR,"
           " dt DATE, tm TIME(3), dtm DATETIME, dtm6 DATETIME(6), ts TIMESTAMP NULL DEFAULT NULL,"
           " lat VARCHAR(300) CHARACTER SET latin1, utf TEXT CHARACTER SET utf8mb4,"
           " utf3 VARCHAR(50) CHARACTER SET utf8mb3,"
           " blb LONGBLOB, bin VARBINARY(16), en ENUM('a','æ') CHARACTER SET utf8mb4,"
           " nul_text TEXT, empty_text TEXT"
           ") ENGINE=MyISAM DEFAULT CHARSET=latin1";
}

inline std::string AllBytesHex() {
    std::string hex;
    const char* digits = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Creates the table and fills it with a row of extreme values, a row of NULLs with id 0, a row of
// empty and small values and a row of TIMESTAMPs near the ends of their range. The connection's
// session is set for moving rows (time zone '+00:00').
inline void FillExactRows(SqlConnection& c, const std::string& name) {
    c.setSessionForRowCopy();
    c.execute(ExactRowsTable(name));
    const std::string t = QuoteIdentifier(name);
    c.execute(
        "INSERT INTO " + t +
        " VALUES (1, -2147483648, -9223372036854775808, 18446744073709551615, 255,"
        " '-12345678901234567890.0123456789', 1234567.875, 1234567.88, 0.1e0 + 0.2e0, b'101010101010', 0,"
        " '0000-00-00', '-838:59:59.125', '0000-00-00 00:00:00', '2024-02-29 23:59:59.000001',"
        " '2038-01-19 03:14:07', X'" +
        AllBytesHex() + "', 'æøå ÆØÅ € 😀 \\\\ \\' \\0 \\n', 'Ærøskøbing €', X'" + AllBytesHex() +
        "', X'00FF00', 'æ', NULL, '')");
    c.execute("INSERT INTO " + t + " (id) VALUES (0)");
    c.execute("INSERT INTO " + t +
              " VALUES (3, 0, 0, 0, 0, 0, 0.1, 0.07, -4.9e-324, b'0', 2024, '2024-06-30', '00:00:00',"
              " '2024-06-30 12:00:00', '2024-06-30 12:00:00', '1970-01-01 00:00:01', '', '', '', '', '',"
              " 'a', '', '')");
    c.execute("INSERT INTO " + t +
              " (id, f, d, ts) VALUES (4, 3.4028234e38, 1.7976931348623157e308, '2024-03-31 01:30:00'),"
              " (5, -1.17549435e-38, 2.2250738585072014e-308, '2000-01-01 00:00:00')");
}

inline std::string Checksum(SqlConnection& c, const std::string& table) {
    return c.queryAll("CHECKSUM TABLE " + QuoteIdentifier(table)).rows.at(0).at(1).value_or("NULL");
}

// Every value of the exact-rows table as bytes (floating values as the shortest text of their
// exact double, which differs for every different value), row by row in id order.
inline std::string Fingerprint(SqlConnection& c, const std::string& table) {
    c.execute("SET SESSION group_concat_max_len = 1000000");
    return c
        .queryValue(
            "SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(i_neg,'N'), IFNULL(big,'N'), IFNULL(ubig,'N'),"
            " IFNULL(tiny,'N'), IFNULL(dec_v,'N'), IFNULL(CAST(f AS DOUBLE),'N'),"
            " IFNULL(CAST(f2 AS DOUBLE),'N'), IFNULL(d,'N'), IFNULL(HEX(bits),'N'),"
            " IFNULL(y,'N'), IFNULL(dt,'N'), IFNULL(tm,'N'), IFNULL(dtm,'N'), IFNULL(dtm6,'N'),"
            " IFNULL(UNIX_TIMESTAMP(ts),'N'), IFNULL(HEX(lat),'N'), IFNULL(HEX(utf),'N'),"
            " IFNULL(HEX(utf3),'N'), IFNULL(HEX(blb),'N'), IFNULL(HEX(bin),'N'), IFNULL(HEX(en),'N'),"
            " IFNULL(HEX(nul_text),'N'), IFNULL(HEX(empty_text),'N'))"
            " ORDER BY id SEPARATOR '\\n') FROM " +
            QuoteIdentifier(table))
        .value_or("");
}

// A table of `rows` rows of about `bytes` random bytes each, made by the server itself, for runs
// that take several batches.
inline void FillBlobRows(SqlConnection& c, const std::string& name, int rows, int bytes) {
    const std::string t = QuoteIdentifier(name);
    c.execute("CREATE TABLE " + t + " (id INT PRIMARY KEY, document_data LONGBLOB) ENGINE=MyISAM");
    std::string data = "RANDOM_BYTES(1024)";
    for (int k = 1024; k < bytes; k += 1024)
        data = "CONCAT(" + data + ", RANDOM_BYTES(1024))";
    c.execute("INSERT INTO " + t + " SELECT seq, " + data + " FROM seq_1_to_" + std::to_string(rows));
}

// Kills every connection that has the database selected except the given ones.
inline void KillConnectionsOf(SqlConnection& killer, const std::string& database,
                              const std::vector<std::uint64_t>& spare) {
    SqlResult ids =
        killer.queryAll("SELECT ID FROM information_schema.PROCESSLIST WHERE DB=" + killer.quote(database) +
                        " AND ID<>CONNECTION_ID()");
    for (const SqlRow& row : ids.rows) {
        std::uint64_t id = std::stoull(row.at(0).value_or("0"));
        bool spared = false;
        for (std::uint64_t s : spare)
            spared = spared || s == id;
        if (!spared)
            killer.execute("KILL CONNECTION " + std::to_string(id));
    }
}

// Loads an SQL file into the database with the stock command-line client, its login in an
// options file so that the password is not on a command line. Returns the client's output when
// it fails, empty when it succeeded. clientOptions go to the client after the options file.
inline std::string LoadWithClient(const ConnectOptions& server, const std::string& database,
                                  const std::string& file, const std::string& clientOptions = {}) {
    char options[] = "/tmp/dvt-client-XXXXXX";
    int fd = ::mkstemp(options);
    if (fd < 0)
        return "cannot create an options file";
    ::close(fd);
    {
        std::ofstream o(options);
        o << "[client]\nuser=" << server.user << "\npassword=" << server.password << "\n";
        ServerAddress a = ParseServerAddress(server.server);
        if (a.host == "localhost")
            o << "socket=" << (server.unixSocket.empty() ? EnvOrEmpty("MYSQL_UNIX_PORT") : server.unixSocket)
              << "\n";
        else
            o << "host=" << a.host << "\nport=" << a.port << "\nprotocol=TCP\n";
    }
    std::string command = std::string("mariadb --defaults-file=") + options + " " + clientOptions + " " +
                          database + " < '" + file + "' 2>&1";
    std::string output;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return "cannot run the client";
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
        output += buffer;
    int status = ::pclose(p);
    ::unlink(options);
    return status == 0 ? std::string() : "exit " + std::to_string(status) + ": " + output;
}

}  // namespace dravn::test
