#!/bin/bash
# Fetches the engines' own regression suites that tests/corpus/peer-suites.txt
# pins (package, version, archive and its sha256): PostgreSQL's
# src/test/regress/sql/*.sql (with data/) from the source package's upstream
# tarball, and MariaDB's mysql-test/main/*.test and *.inc from the
# mariadb-test-data package. They are the engines' work and never enter the
# sources: each is downloaded with apt's own client into a cache folder, by
# default build/peer-suites, or the folder VARLO_PEER_SUITES names, and only
# the files the tests read are kept, in <cache>/<suite>/.
#
#   scripts/fetch-peer-suites.sh [cache folder]
#
# The source package comes through a private apt configuration inside the
# cache (its own sources list with the deb-src lines and its own package
# lists): the system's apt state is never touched. An archive whose sha256
# differs from the one pinned is removed, and the script says which; so is a
# version the archive no longer serves. A suite whose unpacked files are
# there for the pinned archive is not fetched again.
set -uo pipefail
cd "$(dirname "$0")/.."

manifest=tests/corpus/peer-suites.txt
cache=${1:-${VARLO_PEER_SUITES:-build/peer-suites}}
mkdir -p "$cache/.downloads"
cache=$(cd "$cache" && pwd)
downloads=$cache/.downloads

trim() { local v=$1; v=${v#"${v%%[![:space:]]*}"}; printf '%s' "${v%"${v##*[![:space:]]}"}"; }
sha_of() { [ -f "$1" ] && sha256sum "$1" | cut -d' ' -f1; }

# apt with the cache's own sources list and package lists.
private_apt() {
  local apt=$cache/.apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial"
  cat >"$apt/sources.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
  apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt" -o Dir::Cache::archives="$apt/archives" "$@"
}

failed=0
private_updated=0
# Downloads the suite's archive into the downloads folder; answers 1 when
# the archive does not serve it or its sha256 is not the pinned one.
download() {
  local how=$1 package=$2 version=$3 archive=$4 sha=$5 name=$6
  rm -f "$downloads/$archive"
  if [ "$how" = deb-src ]; then
    if [ $private_updated -eq 0 ]; then
      private_apt update >"$downloads/apt-update.log" 2>&1 || {
        echo "peer suites: $name: the private apt lists could not be fetched ($(tail -n1 "$downloads/apt-update.log"))" >&2
        return 1
      }
      private_updated=1
    fi
    (cd "$downloads" && private_apt source --download-only "$package=$version" >"$downloads/$package.log" 2>&1) || {
      echo "peer suites: $name: Debian no longer serves the source of $package $version ($(grep -m1 '^E:' "$downloads/$package.log"))" >&2
      return 1
    }
  elif [ "$how" = deb ]; then
    (cd "$downloads" && apt-get download -q "$package=$version" >"$downloads/$package.log" 2>&1) || {
      echo "peer suites: $name: Debian no longer serves $package $version ($(tail -n1 "$downloads/$package.log"))" >&2
      return 1
    }
  else
    echo "peer suites: $name: unknown way '$how'" >&2
    return 1
  fi
  local got
  got=$(sha_of "$downloads/$archive")
  if [ -z "$got" ]; then
    echo "peer suites: $name: $package $version came without $archive" >&2
    return 1
  elif [ "$got" != "$sha" ]; then
    echo "peer suites: $name: $archive has sha256 $got, not $sha: removed" >&2
    rm -f "$downloads/$archive"
    return 1
  fi
}

# Unpacks the files the tests read into the suite's folder.
unpack() {
  local name=$1 archive=$2 folder=$3
  local staging=$cache/.unpacked/$name
  rm -rf "$staging" "$folder" && mkdir -p "$staging" "$folder"
  case "$name" in
    postgresql)
      tar -xjf "$downloads/$archive" -C "$staging" --wildcards '*/src/test/regress/sql/*' '*/src/test/regress/data/*' || return 1
      cp -r "$staging"/*/src/test/regress/sql "$staging"/*/src/test/regress/data "$folder/" || return 1
      ;;
    mariadb)
      dpkg-deb -x "$downloads/$archive" "$staging" || return 1
      mkdir -p "$folder/main"
      cp "$staging"/usr/share/mysql/mysql-test/main/*.test "$staging"/usr/share/mysql/mysql-test/main/*.inc "$folder/main/" || return 1
      ;;
    *) echo "peer suites: no unpacking rule for $name" >&2; return 1 ;;
  esac
}

count=0
while IFS= read -r line; do
  case "$line" in '#'* | '') continue ;; esac
  IFS='|' read -r name how package version archive licence sha <<<"$line"
  name=$(trim "$name"); how=$(trim "$how"); package=$(trim "$package"); version=$(trim "$version")
  archive=$(trim "$archive"); sha=$(trim "$sha")
  stamp=$cache/$name/.archive
  count=$((count + 1))
  [ "$(cat "$stamp" 2>/dev/null)" = "$archive $sha" ] && continue
  if ! download "$how" "$package" "$version" "$archive" "$sha" "$name"; then failed=1; continue; fi
  if ! unpack "$name" "$archive" "$cache/$name"; then
    echo "peer suites: $name: $archive could not be unpacked" >&2
    rm -rf "$cache/$name"
    failed=1
    continue
  fi
  echo "$archive $sha" >"$stamp"
  echo "peer suites: $name: $package $version, $(find "$cache/$name" -type f ! -name .archive | wc -l) files"
done <"$manifest"
rm -rf "$downloads" "$cache/.unpacked"
echo "peer suites: $count suites in $cache$([ $failed -ne 0 ] && echo ', some missing (see above)')"
exit $failed
