#!/usr/bin/env bash
# Creates a demo directory on a MariaDB server, for trying the e-mail and ID-card logons:
#
#   DRAVN_PASSWORD=<root password> scripts/demo-directory.sh --socket PATH
#
# On the server behind the socket it creates (or brings up to date; running it again is harmless)
#   - the directory database "brenmoto" with the tables contact, company and userparameters;
#   - the directory account the program signs on with (from src/session/directory_defaults.cmake),
#     allowed to read those tables and to count logons, nothing more;
#   - one demo company "Demofirma AS" with one user and a few central settings;
#   - the company's database "demofirma" with the staff table `users`, the demo user in it as
#     system administrator, and the company's server account "demofirma_adm" (a new random
#     password on every run, stored scrambled in the directory as the program expects).
# The root password is read from the environment, never from the command line, and reaches the
# client through a private option file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: DRAVN_PASSWORD=... $0 --socket PATH" >&2; exit 2; }
socket=""
while [ $# -gt 0 ]; do
    case "$1" in
    --socket) socket=${2:-}; [ -n "$socket" ] || usage; shift 2 ;;
    *) usage ;;
    esac
done
[ -n "$socket" ] || usage
[ -S "$socket" ] || { echo "demo-directory: no server socket at $socket" >&2; exit 1; }

cnf=$(mktemp)
trap 'rm -f "$cnf"' EXIT
chmod 600 "$cnf"
{
    echo "[client]"
    echo "user=root"
    echo "socket=$socket"
    if [ -n "${DRAVN_PASSWORD:-}" ]; then
        escaped=${DRAVN_PASSWORD//\\/\\\\}
        echo "password=\"${escaped//\"/\\\"}\""
    fi
} > "$cnf"

# The directory's account and the company schema: from the source tree, or where the package
# installs them (the script in /usr/libexec/dravn6sqladm, the files in /usr/share/dravn6sqladm).
if [ -f "$top/src/session/directory_defaults.cmake" ]; then
    defaults="$top/src/session/directory_defaults.cmake"
    schema="$top/src/schema/company_schema.sql"
else
    defaults="$top/../share/dravn6sqladm/directory_defaults.cmake"
    schema="$top/../share/dravn6sqladm/company_schema.sql"
fi
setting() { sed -n "s/^set($1 \"\\(.*\\)\" CACHE.*/\\1/p" "$defaults"; }
DEMO_DIRECTORY_USER=$(setting DRAVN_DIRECTORY_USER)
DEMO_DIRECTORY_PASSWORD=$(setting DRAVN_DIRECTORY_PASSWORD)
# The staff table exactly as the company schema has it.
DEMO_USERS_TABLE=$(awk '/^CREATE TABLE `users`/{p=1} p{print} p&&/;$/{exit}' "$schema" |
    sed '1s/^CREATE TABLE/CREATE TABLE IF NOT EXISTS/')
export DEMO_DIRECTORY_USER DEMO_DIRECTORY_PASSWORD DEMO_USERS_TABLE

python3 - <<'PY' | mariadb --defaults-file="$cnf" --batch
import os, secrets, string

def scramble(text):
    """The suite's scrambling of stored passwords and card codes (Windows-1252 based)."""
    body = ""
    for i, b in enumerate(text.encode("cp1252")):
        c = chr(b + i + 1)
        try:
            c.encode("cp1252")
        except UnicodeEncodeError:
            c = "?"
        body += c
    return "z" + body + "2"

def unscramble(text):
    raw = text.encode("cp1252")
    if len(raw) < 2 or raw[:1] != b"z" or raw[-1:] != b"2":
        return text
    return "".join(chr((b - i - 1) & 0xFFFF) for i, b in enumerate(raw[1:-1]))

def lit(value):
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"

account_user = unscramble(os.environ["DEMO_DIRECTORY_USER"])
account_password = unscramble(os.environ["DEMO_DIRECTORY_PASSWORD"])
# Characters whose scrambled form stays within plain ASCII at every position of 16, so the
# stored form reads back as the password.
alphabet = string.digits + string.ascii_uppercase + "abcdefghijkmn"
company_password = "".join(secrets.choice(alphabet) for _ in range(16))
for secret in (company_password, "Demo-2026", "0412345678", account_password):
    assert unscramble(scramble(secret)) == secret

print(f"""
CREATE DATABASE IF NOT EXISTS brenmoto CHARACTER SET utf8mb4;
CREATE TABLE IF NOT EXISTS brenmoto.company (
  id int NOT NULL AUTO_INCREMENT,
  companyname varchar(80) NOT NULL DEFAULT '',
  company_domain varchar(64) DEFAULT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE IF NOT EXISTS brenmoto.contact (
  id int NOT NULL AUTO_INCREMENT,
  email varchar(60) NOT NULL,
  ssid varchar(30) DEFAULT NULL,
  passwd varchar(50) DEFAULT NULL,
  realname varchar(60) DEFAULT NULL,
  activ int DEFAULT 0,
  companyid int DEFAULT NULL,
  SQL_hostname varchar(128) DEFAULT NULL,
  sql_internalip varchar(45) DEFAULT NULL,
  SQL_database varchar(64) DEFAULT NULL,
  SQL_user varchar(64) DEFAULT NULL,
  SQL_passwd varchar(64) DEFAULT NULL,
  homeip varchar(255) DEFAULT NULL,
  passwdvariant int DEFAULT 0,
  logoncount int NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY email (email),
  KEY ssid (ssid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE IF NOT EXISTS brenmoto.userparameters (
  id int NOT NULL AUTO_INCREMENT,
  company varchar(80) NOT NULL DEFAULT '',
  machine varchar(45) NOT NULL DEFAULT '',
  user varchar(80) NOT NULL DEFAULT '',
  category varchar(45) NOT NULL DEFAULT '',
  parametername varchar(80) NOT NULL DEFAULT '',
  parametervalue varchar(255) DEFAULT NULL,
  prev_value varchar(255) DEFAULT NULL,
  updated timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  usertag int NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY company (company, usertag)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The directory account: reads the three tables and counts logons, nothing else.
CREATE USER IF NOT EXISTS {lit(account_user)}@'localhost';
CREATE USER IF NOT EXISTS {lit(account_user)}@'%';
ALTER USER {lit(account_user)}@'localhost' IDENTIFIED BY {lit(account_password)};
ALTER USER {lit(account_user)}@'%' IDENTIFIED BY {lit(account_password)};
""")
for host in ("'localhost'", "'%'"):
    for table in ("contact", "company", "userparameters"):
        print(f"GRANT SELECT ON brenmoto.{table} TO {lit(account_user)}@{host};")
    print(f"GRANT UPDATE (logoncount, homeip) ON brenmoto.contact TO {lit(account_user)}@{host};")

print(f"""
-- The demo company, its user and its central settings.
INSERT INTO brenmoto.company (id, companyname, company_domain) VALUES (1, 'Demofirma AS', 'demofirma.no')
  ON DUPLICATE KEY UPDATE companyname=VALUES(companyname), company_domain=VALUES(company_domain);
INSERT INTO brenmoto.contact (email, ssid, passwd, realname, activ, companyid, SQL_hostname, sql_internalip,
                              SQL_database, SQL_user, SQL_passwd, passwdvariant)
  VALUES ('kari@demofirma.no', {lit(scramble("0412345678"))}, {lit(scramble("Demo-2026"))}, 'Kari Nordmann', 1, 1,
          'localhost', '', 'demofirma', 'demofirma_adm', {lit(scramble(company_password))}, 0)
  ON DUPLICATE KEY UPDATE ssid=VALUES(ssid), passwd=VALUES(passwd), realname=VALUES(realname), activ=1,
    companyid=1, SQL_hostname=VALUES(SQL_hostname), sql_internalip=VALUES(sql_internalip),
    SQL_database=VALUES(SQL_database), SQL_user=VALUES(SQL_user), SQL_passwd=VALUES(SQL_passwd);
DELETE FROM brenmoto.userparameters WHERE company='Demofirma AS';
INSERT INTO brenmoto.userparameters (company, category, parametername, parametervalue, usertag) VALUES
  ('Demofirma AS', 'STANDARD', 'Arbeid_ArbeidstidSlutt', '1600', 1),
  ('Demofirma AS', 'STANDARD', 'MyLocation', 'På jobb', 1),
  ('Demofirma AS', 'DEMOFIRMA', 'Velkomen', 'Innstillingar frå brukarregisteret', 1);

-- The company's own database and server account.
CREATE DATABASE IF NOT EXISTS demofirma CHARACTER SET utf8mb4;
USE demofirma;
{os.environ["DEMO_USERS_TABLE"]}
INSERT INTO users (username, realname, initials, email, activ, defaultgroup, parameter)
  SELECT 'kari', 'Kari Nordmann', 'KN', 'kari@demofirma.no', 1, 1, 'system=RWA;users=RW;'
  FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM users WHERE email='kari@demofirma.no');
CREATE USER IF NOT EXISTS 'demofirma_adm'@'localhost';
ALTER USER 'demofirma_adm'@'localhost' IDENTIFIED BY {lit(company_password)};
GRANT ALL PRIVILEGES ON demofirma.* TO 'demofirma_adm'@'localhost';
FLUSH PRIVILEGES;
""")
PY

echo "Demo directory ready on $socket:"
echo "  e-mail logon: kari@demofirma.no with the password Demo-2026; ID-card logon: card code 0412345678"
