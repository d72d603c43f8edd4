# Sourced by the scripts that configure a build tree for one compiler.
# CMake asked for another compiler in an existing tree deletes its cache and
# configures again without the options given on its command line (a
# sanitized tree would be configured unsanitized, silently): a tree that
# another compiler configured is emptied of its cache first.
#   forget_other_compiler BUILD_DIR COMPILER
forget_other_compiler() {
  local cache="$1/CMakeCache.txt" found
  [ -f "$cache" ] || return 0
  found=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  if [ "$found" != "$2" ] && [ "$found" != "$(command -v "$2")" ]; then
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}
