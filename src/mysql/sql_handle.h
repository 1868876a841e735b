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

// The library's last error on the connection or the statement as SqlError.
[[noreturn]] inline void RaiseFrom(MYSQL* m) {
    const char* state = mysql_sqlstate(m);
    throw SqlError(mysql_errno(m), state && *state ? state : "HY000", mysql_error(m));
}

// A statement whose connection broke while its rows were read may carry no error of its own: the
// library records that one on the connection, so it is taken from there.
[[noreturn]] inline void RaiseFrom(MYSQL_STMT* s) {
    if (mysql_stmt_errno(s) == 0 && s->mysql && mysql_errno(s->mysql) != 0)
        RaiseFrom(s->mysql);
    const char* state = mysql_stmt_sqlstate(s);
    throw SqlError(mysql_stmt_errno(s), state && *state ? state : "HY000", mysql_stmt_error(s));
}

}  // namespace dravn
