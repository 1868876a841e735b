#!/usr/bin/env bash
# Starts and stops the throwaway MariaDB servers the test suite runs against.
#
#   scripts/test-servers.sh start DIR   creates DIR, starts both servers, writes DIR/env
#   scripts/test-servers.sh stop DIR    stops both servers and removes DIR
#
# "company" server: loopback TCP port, TLS with a generated CA, server and client certificates.
# "workstation" server: reached as localhost through its own socket (MYSQL_UNIX_PORT); it also
# listens on a loopback TCP port without TLS, so tests can show that SSL is never silently dropped.
# Each server may write SELECT ... INTO OUTFILE files into its own folder DIR/NAME/files only
# (secure_file_priv); the company server's folder is DRAVN_TEST_COMPANY_FILES.
# The two run in different time zones (company -07:00, workstation +05:30) and with different
# default character sets (latin1, utf8mb4).
# Both carry the demo directory of scripts/demo-directory.sh: the lookup finds it on "localhost"
# (the first argument "test") and, with TLS, on the company server (the "SQLUNIT_" settings).
set -euo pipefail

cmd=${1:?usage: test-servers.sh start|stop DIR}
dir=${2:?usage: test-servers.sh start|stop DIR}
root_password='Rot-Passord_7'

free_port() {
    python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

make_certs() {
    local d=$1
    mkdir -p "$d"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Dravn Test CA" \
        -keyout "$d/ca-key.pem" -out "$d/ca.pem" 2>/dev/null
    # The server's certificate names the loopback address and localhost and serves only a server;
    # the client's names the test client and serves only a client.
    printf '%s\n' 'subjectAltName=IP:127.0.0.1,DNS:localhost' 'basicConstraints=CA:FALSE' \
        'keyUsage=critical,digitalSignature,keyEncipherment' 'extendedKeyUsage=serverAuth' > "$d/server.ext"
    printf '%s\n' 'basicConstraints=CA:FALSE' 'keyUsage=critical,digitalSignature,keyEncipherment' \
        'extendedKeyUsage=clientAuth' > "$d/client.ext"
    local who subject
    for who in server client; do
        subject="/CN=127.0.0.1"
        [ "$who" = client ] && subject="/CN=Dravn Test Client"
        openssl req -newkey rsa:2048 -nodes -subj "$subject" \
            -keyout "$d/$who-key.pem" -out "$d/$who.csr" 2>/dev/null
        openssl x509 -req -in "$d/$who.csr" -CA "$d/ca.pem" -CAkey "$d/ca-key.pem" -CAcreateserial \
            -days 3650 -extfile "$d/$who.ext" -out "$d/$who-cert.pem" 2>/dev/null
    done
}

start_one() {
    local name=$1 port=$2 tls=$3 zone=$4 charset=$5
    local base="$dir/$name"
    mkdir -p "$base/data" "$base/run" "$base/files"
    if ! mariadb-install-db --no-defaults --user=root --datadir="$base/data" --skip-name-resolve --force \
        --auth-root-authentication-method=normal >"$base/install.log" 2>&1; then
        echo "test-servers: creating the $name server's data folder failed:" >&2
        cat "$base/install.log" >&2
        exit 1
    fi
    local extra=()
    if [ "$tls" = yes ]; then
        extra+=(--ssl-ca="$dir/tls/ca.pem" --ssl-cert="$dir/tls/server-cert.pem" --ssl-key="$dir/tls/server-key.pem")
    fi
    mariadbd --no-defaults --user=root --datadir="$base/data" --socket="$base/run/mysqld.sock" \
        --pid-file="$base/run/mysqld.pid" --port="$port" --bind-address=127.0.0.1 \
        --log-error="$base/error.log" --skip-name-resolve --innodb-buffer-pool-size=32M \
        --max-allowed-packet=256M --default-time-zone="$zone" --character-set-server="$charset" \
        --secure-file-priv="$base/files" "${extra[@]}" &
    local up=no
    for _ in $(seq 1 150); do
        if [ -S "$base/run/mysqld.sock" ] && mariadb --no-defaults --socket="$base/run/mysqld.sock" -uroot \
            -e 'select 1' >/dev/null 2>&1; then
            up=yes
            break
        fi
        sleep 0.2
    done
    if [ "$up" != yes ]; then
        echo "test-servers: the $name server did not start:" >&2
        cat "$base/error.log" >&2
        exit 1
    fi
    mariadb --no-defaults --socket="$base/run/mysqld.sock" -uroot <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$root_password';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$root_password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
}

case "$cmd" in
start)
    mkdir -p "$dir"
    make_certs "$dir/tls"
    company_port=$(free_port)
    workstation_port=$(free_port)
    # Rows must arrive unchanged between servers whose sessions start in different time zones and
    # character sets, as real ones do.
    start_one company "$company_port" yes -07:00 latin1
    start_one workstation "$workstation_port" no +05:30 utf8mb4
    for name in company workstation; do
        DRAVN_PASSWORD=$root_password "$(dirname "$0")/demo-directory.sh" --socket "$dir/$name/run/mysqld.sock" >/dev/null
    done
    cat > "$dir/env" <<ENV
export DRAVN_TEST_ROOT_PASSWORD='$root_password'
export DRAVN_TEST_COMPANY_HOST=127.0.0.1
export DRAVN_TEST_COMPANY_PORT=$company_port
export DRAVN_TEST_WORKSTATION_SOCKET=$dir/workstation/run/mysqld.sock
export DRAVN_TEST_WORKSTATION_PORT=$workstation_port
export DRAVN_TEST_TLS_DIR=$dir/tls
export DRAVN_TEST_COMPANY_FILES=$dir/company/files
export MYSQL_UNIX_PORT=$dir/workstation/run/mysqld.sock
ENV
    ;;
stop)
    for name in company workstation; do
        pidf="$dir/$name/run/mysqld.pid"
        if [ -f "$pidf" ]; then
            pid=$(cat "$pidf")
            # Only a plain positive pid: "-1" or "0" would signal every process or the group.
            [[ $pid =~ ^[1-9][0-9]*$ ]] || continue
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$dir"
    ;;
*) echo "usage: test-servers.sh start|stop DIR" >&2; exit 2 ;;
esac
