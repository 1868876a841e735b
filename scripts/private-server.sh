#!/usr/bin/env bash
# The private MariaDB server the console starts for a user when no server answers on localhost.
# Its data lie in ~/.local/share/Dravn6SQLAdm/mariadb/ (or $XDG_DATA_HOME/Dravn6SQLAdm/mariadb/),
# reached as localhost through its own socket there. It keeps running after the console closes,
# so that the next start (and the command line dravn6sqladm) finds it.
#
#   scripts/private-server.sh start    starts it unless a server answers on localhost; prints the
#                                      socket to use on the last line
#   scripts/private-server.sh stop     stops it
#   scripts/private-server.sh status   says whether it runs
#   scripts/private-server.sh find     prints the socket of a server that answers on localhost
#                                      (exit 0); exit 1 when none answers, 3 when none answers
#                                      and no MariaDB server is installed to start
set -euo pipefail
# The server programs lie in /usr/sbin, which a desktop session's PATH may lack.
PATH=$PATH:/usr/sbin:/sbin
data_home=${XDG_DATA_HOME:-$HOME/.local/share}/Dravn6SQLAdm/mariadb
socket="$data_home/mysqld.sock"
pidfile="$data_home/mysqld.pid"

answers() { mariadb-admin --no-defaults --socket="$1" --connect-timeout=2 ping >/dev/null 2>&1 ||
            mariadb-admin --no-defaults --socket="$1" --connect-timeout=2 -uroot -pnone ping 2>&1 | grep -q 'Access denied'; }

running_pid() {
    [ -f "$pidfile" ] || return 1
    local pid
    pid=$(cat "$pidfile" 2>/dev/null) || return 1
    # Only a plain positive pid: "-1" or "0" would name every process or the group.
    [[ $pid =~ ^[1-9][0-9]*$ ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

# Prints the socket of a server that answers on localhost; fails when none does.
find_answering() {
    local candidates=("${MYSQL_UNIX_PORT:-}" /run/mysqld/mysqld.sock /var/run/mysqld/mysqld.sock "$socket")
    for s in "${candidates[@]}"; do
        if [ -n "$s" ] && [ -S "$s" ] && answers "$s"; then echo "$s"; return 0; fi
    done
    return 1
}

find_server() {
    find_answering && return 0
    command -v mariadbd >/dev/null && command -v mariadb-install-db >/dev/null && command -v mariadb >/dev/null ||
        exit 3
    exit 1
}

start() {
    find_answering && return 0
    mkdir -p "$data_home"
    chmod 700 "$data_home"
    local as_root=() fresh=no
    [ "$(id -u)" -eq 0 ] && as_root=(--user=root)
    if [ ! -d "$data_home/data/mysql" ]; then
        echo "Creating a private MariaDB server in $data_home" >&2
        mariadb-install-db --no-defaults "${as_root[@]}" --datadir="$data_home/data" --skip-name-resolve --force \
            --auth-root-authentication-method=normal >"$data_home/install.log" 2>&1
        fresh=yes
    fi
    mariadbd --no-defaults "${as_root[@]}" --datadir="$data_home/data" --socket="$socket" \
        --pid-file="$pidfile" --skip-networking --log-error="$data_home/error.log" >/dev/null 2>&1 &
    for _ in $(seq 1 150); do [ -S "$socket" ] && answers "$socket" && break; sleep 0.2; done
    if ! answers "$socket"; then
        echo "The private MariaDB server did not start; see $data_home/error.log" >&2
        exit 1
    fi
    if [ "$fresh" = yes ]; then
        local password
        password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | cut -c1-14)
        # The statement goes through standard input, so the password never shows in the process list.
        printf "ALTER USER 'root'@'localhost' IDENTIFIED BY '%s'; FLUSH PRIVILEGES;\n" "$password" |
            mariadb --no-defaults --socket="$socket" -uroot
        echo "The private MariaDB server's user root has the password: $password" >&2
        echo "(shown only this once; sign on with server localhost, user root and this password)" >&2
    fi
    echo "$socket"
}

stop() {
    local pid
    if ! pid=$(running_pid); then
        echo "The private MariaDB server is not running."
        return 0
    fi
    kill "$pid"
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    echo "The private MariaDB server has stopped."
}

case "${1:-}" in
    start) start ;;
    find) find_server ;;
    stop) stop ;;
    status)
        if pid=$(running_pid); then echo "The private MariaDB server runs (process $pid, socket $socket)."
        else echo "The private MariaDB server is not running."; fi ;;
    *) echo "usage: $0 start|stop|status|find" >&2; exit 2 ;;
esac
