#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, then a small program built against it twice: with find_package(ViVeza)
# and with pkg-config; both must run and print the library's version, and so must the installed program.
set -u
build=$1 consumer=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install failed"; }
out=$("$prefix/bin/ZevFileConverter" --version) || fail "the installed program did not run"
[ "$out" = "ZevFileConverter $version" ] || fail "installed program says: $out"

cmake -S "$consumer" -B "$work/with-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/with-cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "find_package(ViVeza) build failed"; }
out=$("$work/with-cmake/consumer") || fail "the find_package program did not run"
[ "$out" = "$version" ] || fail "find_package program says: $out"

# The tree moved: pkg-config finds it from the place of its file.
mv "$prefix" "$work/moved"
pc=$(dirname "$(find "$work/moved" -name viveza.pc)")
[ -d "$pc" ] || fail "no viveza.pc installed"
flags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs viveza) || fail "pkg-config does not know viveza"
libdir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir viveza)
g++ -std=c++20 "$consumer/main.cpp" $flags -Wl,-rpath,"$libdir" -o "$work/with-pkg-config" || fail "pkg-config build failed"
out=$("$work/with-pkg-config") || fail "the pkg-config program did not run"
[ "$out" = "$version" ] || fail "pkg-config program says: $out"
moduledir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=moduledir viveza)
[ -f "$moduledir/XV_DbIO.so" ] || fail "no file module in $moduledir"
