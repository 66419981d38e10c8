#!/bin/sh
# The compilers' launcher: ccache, with the sloppiness sources compiled with a precompiled header need (ccache
# may overlook the header's defines and time macros, and the header just made may be newer than the compile's
# start). A precompiled header made again must not find its old self in place: ccache would take the old one
# for a header in use, key the result on it alone and hand back what it once made beside that same old header,
# whatever the headers hold now (a reused build tree then compiles against headers of long ago).
ccache=$1
shift
prev=
for arg; do
  if [ "$prev" = -o ]; then
    case $arg in *.gch) rm -f "$arg" ;; esac
  fi
  prev=$arg
done
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime exec "$ccache" "$@"
