#!/bin/sh
# A precompiled header made again through the compilers' launcher holds the headers as they are now, also
# when an old one of the same content was in place and ccache has seen it before (it once handed back a
# header of long ago). Skips (77) without ccache or g++.
launcher=$1
command -v ccache >/dev/null && command -v g++ >/dev/null || exit 77
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
export CCACHE_DIR="$dir/cache" CCACHE_NOHASHDIR=1
mkdir inc
printf '#pragma GCC system_header\n#include <a.h>\n' > p.hxx
echo '/* made by the build */' > p.hxx.cxx
echo 'int main() { return f(); }' > m.cpp
# Makes the header with f() answering $1, then checks a program built with it answers $1.
made() {
  echo "inline int f() { return $1; }" > inc/a.h
  sh "$launcher" "$(command -v ccache)" g++ -Iinc -Winvalid-pch -x c++-header -include "$dir/p.hxx" \
    -o p.hxx.gch -c p.hxx.cxx || exit 1
  g++ -Iinc -include ./p.hxx m.cpp -o m || exit 1
  ./m
  got=$?
  [ "$got" -eq "$1" ] || { echo "precompiled header answers $got, the headers say $1"; exit 1; }
}
made 1
cp p.hxx.gch old.gch
made 2
cp old.gch p.hxx.gch
made 3
made 2
echo "each precompiled header holds the headers of its build"
