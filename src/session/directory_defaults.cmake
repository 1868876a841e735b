# The directory server the e-mail and ID-card logons look users up in, fixed at build time: its
# host name, its fixed address (used with "Bruk lokal IP") and the account the program signs on
# with, held only in the suite's scrambled form. The settings "SQLUNIT_server", "SQLUNIT_username",
# "SQLUNIT_password" and "SQLUNIT_database" replace them at run time; the first argument "test"
# points the lookup at "localhost". scripts/demo-directory.sh reads this file to create the account.
set(DRAVN_DIRECTORY_HOST "katalog.brenmoto.no" CACHE STRING "Host name of the directory server")
set(DRAVN_DIRECTORY_ADDRESS "192.0.2.44" CACHE STRING "Fixed IP address of the directory server")
set(DRAVN_DIRECTORY_USER "zetdzsqh|jvzs2" CACHE STRING "Directory account: user name, scrambled")
set(DRAVN_DIRECTORY_PASSWORD "zlcw1Ixh~w7?D??2" CACHE STRING "Directory account: password, scrambled")
