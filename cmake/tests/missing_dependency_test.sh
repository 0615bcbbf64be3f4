#!/usr/bin/env bash
# A component whose dependency is missing fails the configure step and names what is missing:
# a Debian package that pkg-config does not find, or a folder of the tree. Each case configures
# the whole tree afresh: a pkg-config that knows every module but one, or a copy of the tree
# made of links that leaves one folder out.
#   missing_dependency_test.sh SOURCE-DIR WORK-DIR
set -euo pipefail
source_dir=$1
work=$2
real=$(command -v pkg-config)
rm -rf "$work"
mkdir -p "$work"

# Links to everything in $1 but the path $3 (relative to the tree), built under $2.
link_tree_without() {
  local from=$1 to=$2 left_out=$3 entry name
  mkdir -p "$to"
  for entry in "$from"/* "$from"/.[!.]*; do
    [[ -e "$entry" ]] || continue
    name=${entry#"$source_dir"/}
    [[ "$name" == build || "$name" == "$left_out" ]] && continue
    if [[ "$left_out" == "$name"/* ]]; then
      link_tree_without "$entry" "$to/${entry##*/}" "$left_out"
    else
      ln -s "$entry" "$to/${entry##*/}"
    fi
  done
}

status=0
check() {   # what, expected text, cmake arguments...
  local what=$1 expected=$2 log=$work/case.log
  shift 2
  rm -rf "$work/build"
  if cmake "$@" -B "$work/build" -G Ninja >"$log" 2>&1; then
    echo "FAIL: configured without $what"
    status=1
  elif ! grep -q -- "$expected" "$log" || ! grep -q "Configuring incomplete" "$log"; then
    echo "FAIL: the configure error does not name $what:"
    cat "$log"
    status=1
  else
    echo "ok: without $what the configure step fails and names it"
  fi
}

for hidden in hunspell libtirpc mythes xpm; do
  wrapper=$work/pkg-config-without-$hidden
  cat > "$wrapper" <<WRAPPER
#!/bin/sh
for arg in "\$@"; do
  case "\$arg" in $hidden|$hidden[\<\>=]*) exit 1 ;; esac
done
exec "$real" "\$@"
WRAPPER
  chmod +x "$wrapper"
  check "the package $hidden" "$hidden" -S "$source_dir" -DPKG_CONFIG_EXECUTABLE="$wrapper"
done

for folder in platform/pom platform/qel/x11 lingu/tests; do
  tree=$work/tree-${folder//\//-}
  link_tree_without "$source_dir" "$tree" "$folder"
  check "the folder $folder" "${folder##*/}" -S "$tree"
  rm -rf "$tree"
done
rm -rf "$work/build"
exit $status
