#!/bin/bash
# Runs the live round trip on one schema file and prints its difference list:
# the file loaded into a fresh database by the engine's own client, imported,
# written as the target's create script and run into a second database; the
# two databases are compared through the engine's own catalogue (objects
# named "catalogue ..."), and their imports as well.
#   scripts/round-trip.sh postgresql|sqlite FILE.sql
# The test servers start and stop around the run (tests/with-db-servers.sh);
# the create script is kept under build/roundtrip/.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 postgresql|sqlite FILE.sql" >&2; exit 2; }
case "$1" in
  postgresql) filter='CorpusRoundTripOneFile.OnPostgreSQL' ;;
  sqlite) filter='CorpusRoundTripOneFileOnSQLite.Run' ;;
  *) echo "$0: no engine $1 (postgresql or sqlite)" >&2; exit 2 ;;
esac
file=$(realpath "$2")
cd "$(dirname "$0")/../build"
export VARLO_ROUNDTRIP_ENGINE="$1" VARLO_ROUNDTRIP_FILE="$file"
exec bash ../tests/with-db-servers.sh bin/test_drivers --gtest_filter="$filter"
