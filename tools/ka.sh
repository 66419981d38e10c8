#!/usr/bin/env bash
# Set-up, build and run on a Debian 12 machine.
#   tools/ka.sh sample   install what is missing, build the program and its modules, convert the bundled drawings
#   tools/ka.sh test     install what is missing, build everything, run every test
# Environment: KA_BUILD_DIR (default build), KA_JOBS (default: all cores), KA_CMAKE_ARGS (extra configure flags),
# KA_SKIP_SANITIZE=1 (test: no sanitizer build, its tests skip), KA_OPT_FLAGS (default -O2 -g1).
set -euo pipefail

mode=${1:-test}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KA_BUILD_DIR:-$root/build}
jobs=${KA_JOBS:-$(nproc)}

packages=(cmake ninja-build g++ pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libxml2-dev zlib1g-dev libproj-dev lld)
# The outside reader that judges the program's outputs (tests/e2e), run as /usr/bin/python3, and GNU parallel
# for the test of the parallel form of docs/scaling.md; fontconfig for the tests of the font services.
if [ "$mode" = test ]; then packages+=(python3-ezdxf parallel libfontconfig-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The compiler cache lives outside the clone; paths inside it are made relative so a fresh clone still hits.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1

# Line tables only: enough for backtraces, sanitizer reports and profiles, where full debug information
# costs a sixth more compile time and four times the object size (for a debugger: KA_OPT_FLAGS="-O2 -g").
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KA_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="${KA_OPT_FLAGS:--O2 -g1} -DNDEBUG" -DKA_SANITIZED_BUILD_DIR="$build-asan" ${KA_CMAKE_ARGS:-} >/dev/null
if [ "$mode" = sample ]; then
  # The program, the modules it loads by name and the libraries they link: no tests, no benchmarks.
  cmake --build "$build" -j "$jobs" --target ZevFileConverter XV_DbIO XV_DbEntities WorkerPool
else
  cmake --build "$build" -j "$jobs"
fi

case "$mode" in
  test)
    export KA_SKIP_SANITIZE=${KA_SKIP_SANITIZE:-0}
    if [ "$KA_SKIP_SANITIZE" != 1 ]; then
      # The program and its modules once more with the address and undefined-behaviour sanitizers: the
      # damaged drawings are replayed through it too (tests/e2e); and the copy tests (tests/sanitized).
      cmake -S "$root" -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=${KA_BUILD_TYPE:-RelWithDebInfo} \
        -DKA_SANITIZE=ON -DKA_REPLACE_ALLOC_OPERATORS=OFF -DKA_BUILD_TESTS=OFF >/dev/null
      cmake --build "$build-asan" -j "$jobs" --target ZevFileConverter XV_DbIO XV_DbEntities core_copy_tests dbio_copy_tests
    fi
    rc=0
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 || rc=$?
    # Known exceptions of the end-to-end judge that no longer happen: their lines should go.
    if compgen -G "$build/tests/e2e/stale-*.txt" >/dev/null; then
      echo "Known exceptions that no longer happen (remove them from tests/e2e/judge_conversions.py):"
      cat "$build"/tests/e2e/stale-*.txt
    fi
    exit $rc
    ;;
  sample)
    # Unattended: every drawing of samples/ converted to 2018 ASCII DXF with audit, into build/sample-out.
    out="$build/sample-out"
    rm -rf "$out"
    mkdir -p "$out"
    rc=0
    QT_QPA_PLATFORM=offscreen "$build/bin/ZevFileConverter" "$root/samples" "$out" ACAD2018 DXF 0 1 || rc=$?
    ls -l "$out"
    exit $rc
    ;;
  *)
    echo "usage: $0 sample|test" >&2
    exit 2
    ;;
esac
