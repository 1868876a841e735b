// The client library's connection behind SqlConnection, for the files of this layer that call the
// library directly (the connection itself and the bulk writer).
#pragma once

#include <mysql.h>

#include "mysql/sql_connection.h"

namespace dravn {

struct SqlConnection::Handle {
    MYSQL* mysql = nullptr;
    ~Handle() {
        if (mysql)
            mysql_close(mysql);
    }
};

// The library's last error of a connect that failed, as SqlError.
[[noreturn]] inline void RaiseConnectFailure(MYSQL* m) {
    const char* state = mysql_sqlstate(m);
    throw SqlError(mysql_errno(m), state && *state ? state : "HY000", mysql_error(m));
}

// The library's last error on an open connection or the statement as SqlError. Once the
// handshake is done, a TLS error (2026) can only mean that the encrypted stream was cut, as when
// the server ends the connection ("unexpected eof while reading"): it is raised as the lost
// connection it is (2013, with the library's text), so that IsConnectionLost knows it, while a
// TLS refusal at connect keeps its number.
[[noreturn]] inline void RaiseOnOpenConnection(unsigned number, const char* state, const char* text) {
    if (number == sqlerr::SslConnection)
        throw SqlError(sqlerr::ServerLost, "HY000", text);
    throw SqlError(number, state && *state ? state : "HY000", text);
}

[[noreturn]] inline void RaiseFrom(MYSQL* m) {
    RaiseOnOpenConnection(mysql_errno(m), mysql_sqlstate(m), mysql_error(m));
}

// A statement whose connection broke while its rows were read may carry no error of its own: the
// library records that one on the connection, so it is taken from there.
[[noreturn]] inline void RaiseFrom(MYSQL_STMT* s) {
    if (mysql_stmt_errno(s) == 0 && s->mysql && mysql_errno(s->mysql) != 0)
        RaiseFrom(s->mysql);
    RaiseOnOpenConnection(mysql_stmt_errno(s), mysql_stmt_sqlstate(s), mysql_stmt_error(s));
}

}  // namespace dravn
