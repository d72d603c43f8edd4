#!/bin/bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run repeatedly: apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qtkeychain-qt6-dev libqt6svg6 libgl-dev fonts-liberation2 fonts-dejavu-core
  libpcre2-dev zlib1g-dev libpng-dev libjpeg-dev libgif-dev
  libsqlite3-dev libzip-dev libsodium-dev libgraphviz-dev
  sqlite3 postgresql libpq-dev
  mariadb-server libmariadb-dev firebird3.0-server firebird-dev libfbclient2
  unixodbc-dev tdsodbc odbc-postgresql odbc-mariadb
  emf2svg poppler-utils libreoffice-writer-nogui
  mdbtools-dev mdbtools
  python3-dbf libdbd-xbase-perl python3-html5lib
  pxlib-dev libqpdf-dev
  clang libclang-rt-dev lld
  unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi

# Server packages must never start their system services while installing.
created_policy=
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
  chmod 755 /usr/sbin/policy-rc.d
  created_policy=1
fi
trap '[ -n "$created_policy" ] && rm -f /usr/sbin/policy-rc.d' EXIT

echo "install-deps: installing ${missing[*]}" >&2
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
