#!/bin/bash
# Fetches the package corpus: the SQL schemas that software ships in Debian
# and npm packages, as tests/corpus/packages.txt lists them (package, pinned
# version, path of the file inside, its sha256). The packages are other
# projects' work and never enter the sources: each is downloaded with the
# registry's own client (apt-get download, npm pack) and unpacked into a
# cache folder, by default build/package-corpus, or the folder
# VARLO_PACKAGE_CORPUS names. A file whose sha256 differs from the one listed
# is removed, and the script says which; so is a pinned version the registry
# no longer serves. What is already there and checks out is not fetched
# again. Only the listed files are kept.
#
#   scripts/fetch-package-corpus.sh [cache folder]
#
# A path holding "!" names a member of a zip archive inside the package
# (a Java archive): it is stored at "<archive>!/<member>". A path ending in
# ".gz" is stored unpacked, without the ending; the sha256 is always that of
# the file as tests read it.
set -uo pipefail
cd "$(dirname "$0")/.."

manifest=tests/corpus/packages.txt
cache=${1:-${VARLO_PACKAGE_CORPUS:-build/package-corpus}}
mkdir -p "$cache/.downloads"
cache=$(cd "$cache" && pwd)

# Where the file of a manifest path lies in the cache, below its package's folder.
stored_path() {
  local path=$1
  path=${path/!/!/}
  printf '%s\n' "${path%.gz}"
}

# The sha256 of a file, or nothing when it is missing.
sha_of() { [ -f "$1" ] && sha256sum "$1" | cut -d' ' -f1; }

failed=0
declare -A unpacked
# Downloads and unpacks one package version into its folder; answers 1 when
# the registry does not serve it.
unpack() {
  local source=$1 package=$2 version=$3 folder=$4
  local key="$source $package $version"
  [ -n "${unpacked[$key]:-}" ] && return "${unpacked[$key]}"
  local downloads="$cache/.downloads" archive status=0
  mkdir -p "$folder"
  if [ "$source" = deb ]; then
    # apt-get writes into the current folder; the file name escapes ':' of an epoch.
    if ! (cd "$downloads" && apt-get download -q "$package=$version" >/dev/null 2>"$downloads/$package.err"); then
      echo "package corpus: Debian no longer serves $package $version ($(tail -n1 "$downloads/$package.err"))" >&2
      status=1
    else
      archive=$(ls "$downloads/${package}_"*.deb 2>/dev/null | head -n1)
      dpkg-deb -x "$archive" "$folder" && rm -f "$archive" || status=1
    fi
  elif [ "$source" = npm ] && ! command -v npm >/dev/null; then
    # Without the client, the registry's own tarball address (what npm pack
    # fetches); the listed files' sha256 still decides.
    archive="$downloads/${package##*/}-$version.tgz"
    if ! python3 - "https://registry.npmjs.org/$package/-/${package##*/}-$version.tgz" "$archive" \
        2>"$downloads/$package.err" <<'PY'
import shutil, sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=120) as answer, open(sys.argv[2], "wb") as out:
    shutil.copyfileobj(answer, out)
PY
    then
      echo "package corpus: the npm registry no longer serves $package@$version ($(tail -n1 "$downloads/$package.err"))" >&2
      rm -f "$archive"
      status=1
    else
      tar -xzf "$archive" -C "$folder" && rm -f "$archive" || status=1
    fi
  elif [ "$source" = npm ]; then
    if ! archive=$(cd "$downloads" && npm pack --silent "$package@$version" 2>"$downloads/$package.err"); then
      echo "package corpus: npm no longer serves $package@$version ($(tail -n1 "$downloads/$package.err"))" >&2
      status=1
    else
      tar -xzf "$downloads/$archive" -C "$folder" && rm -f "$downloads/$archive" || status=1
    fi
  else
    echo "package corpus: unknown source '$source' for $package" >&2
    status=1
  fi
  unpacked[$key]=$status
  return $status
}

trim() { local v=$1; v=${v#"${v%%[![:space:]]*}"}; printf '%s' "${v%"${v##*[![:space:]]}"}"; }

count=0
while IFS= read -r line; do
  case "$line" in '#'* | '' | 'prepare '*) continue ;; esac
  IFS='|' read -r name source package version path dialect licence sha <<<"$line"
  name=$(trim "$name"); source=$(trim "$source"); package=$(trim "$package"); version=$(trim "$version")
  path=$(trim "$path"); sha=$(trim "$sha")
  folder="$cache/${package}_${version//:/%3a}"
  target="$folder/$(stored_path "$path")"
  count=$((count + 1))
  [ "$(sha_of "$target")" = "$sha" ] && continue
  # The whole package is unpacked aside; only the listed files stay.
  unpacked_dir="$cache/.unpacked/${package}_${version//:/%3a}"
  if ! unpack "$source" "$package" "$version" "$unpacked_dir"; then failed=1; continue; fi
  mkdir -p "$(dirname "$target")"
  rm -f "$target"
  if [[ $path == *'!'* ]]; then
    unzip -p "$unpacked_dir/${path%%!*}" "${path#*!}" >"$target" 2>/dev/null || rm -f "$target"
  elif [[ $path == *.gz ]]; then
    gzip -dc "$unpacked_dir/$path" >"$target" 2>/dev/null || rm -f "$target"
  elif [ -f "$unpacked_dir/$path" ]; then
    cp "$unpacked_dir/$path" "$target"
  fi
  got=$(sha_of "$target")
  if [ -z "$got" ]; then
    echo "package corpus: $name: $package $version holds no $path" >&2
    failed=1
  elif [ "$got" != "$sha" ]; then
    echo "package corpus: $name: $path of $package $version has sha256 $got, not $sha: removed" >&2
    rm -f "$target"
    failed=1
  fi
done <"$manifest"
rm -rf "$cache/.downloads" "$cache/.unpacked"
echo "package corpus: $count files in $cache$([ $failed -ne 0 ] && echo ', some missing (see above)')"
exit $failed
