# Sourced by the benchmark scripts (with $top, $build and $cli set): builds when asked, starts the
# throwaway servers of scripts/test-servers.sh (stopped again when the script ends), gives the
# command line an empty home and both passwords through the environment, and writes option files
# for the stock tools so that no password is on a command line. Afterwards:
#   $servers, $work      the servers' folder and the benchmark's scratch folder in it
#   company, workstation the stock client logged in to either server (arguments passed on)
#   $work/company.cnf, $work/workstation.cnf  the option files
# usage: bench_servers NAME BUILD(yes|no)
bench_servers() {
    local name=$1 do_build=$2
    if [ "$do_build" = yes ]; then
        "$top/scripts/install-deps.sh"
        local log
        log=$(mktemp "/tmp/dravn-$name-build.XXXXXX.log")
        echo "Building into $build (log: $log)"
        "$top/scripts/build.sh" >"$log" 2>&1 || { tail -n 40 "$log"; exit 1; }
        rm -f "$log"
    fi
    [ -x "$cli" ] || { echo "$name: $cli is missing; build first" >&2; exit 1; }

    servers=$(mktemp -d "/tmp/dravn-$name.XXXXXX")
    trap '"$top/scripts/test-servers.sh" stop "$servers"' EXIT
    echo "Starting throwaway servers in $servers"
    "$top/scripts/test-servers.sh" start "$servers" 2>"$servers/start.log" || { cat "$servers/start.log"; exit 1; }
    # shellcheck disable=SC1091
    . "$servers/env"
    work="$servers/bench"
    mkdir -p "$work/home"
    # The command line with its own empty home (settings are read, never written); the
    # workstation's server through its socket (MYSQL_UNIX_PORT). Plain TCP, as the stock tools use.
    export HOME="$work/home" APPDATA="$work/home"
    export DRAVN_PASSWORD="$DRAVN_TEST_ROOT_PASSWORD" DRAVN_LOCAL_PASSWORD="$DRAVN_TEST_ROOT_PASSWORD"

    umask 077
    cat >"$work/company.cnf" <<CNF
[client]
user=root
password=$DRAVN_TEST_ROOT_PASSWORD
host=$DRAVN_TEST_COMPANY_HOST
port=$DRAVN_TEST_COMPANY_PORT
protocol=TCP
CNF
    cat >"$work/workstation.cnf" <<CNF
[client]
user=root
password=$DRAVN_TEST_ROOT_PASSWORD
socket=$DRAVN_TEST_WORKSTATION_SOCKET
CNF
    umask 022
}
company() { mariadb --defaults-file="$work/company.cnf" "$@"; }
workstation() { mariadb --defaults-file="$work/workstation.cnf" "$@"; }
