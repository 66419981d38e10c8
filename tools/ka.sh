#!/usr/bin/env bash
# Set-up, build and run on a Debian 12 machine.
#   tools/ka.sh sample   install what is missing, build, convert the bundled drawings with the program
#   tools/ka.sh test     install what is missing, build, run every test
# Environment: KA_BUILD_DIR (default build), KA_JOBS (default: all cores), KA_CMAKE_ARGS (extra configure flags).
set -euo pipefail

mode=${1:-test}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KA_BUILD_DIR:-$root/build}
jobs=${KA_JOBS:-$(nproc)}

packages=(cmake ninja-build g++ pkg-config ccache googletest libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libxml2-dev zlib1g-dev)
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

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KA_BUILD_TYPE:-RelWithDebInfo} ${KA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs"

case "$mode" in
  test)
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
    ;;
  sample)
    # Unattended: every drawing of samples/ converted to 2018 ASCII DXF with audit, into build/sample-out.
    out="$build/sample-out"
    rm -rf "$out"
    mkdir -p "$out"
    QT_QPA_PLATFORM=offscreen "$build/bin/ZevFileConverter" "$root/samples" "$out" ACAD2018 DXF 0 1
    ls -l "$out"
    ;;
  *)
    echo "usage: $0 sample|test" >&2
    exit 2
    ;;
esac
