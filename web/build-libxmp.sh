#!/usr/bin/env bash
# libxmp compiled to WebAssembly from Debian's source package, once per web build folder:
#   web/build-libxmp.sh DIR     leaves DIR/include/xmp.h and DIR/lib/libxmp.a
# Needs a deb-src entry for the machine's archive (make web-deps adds one) and emscripten.
set -euo pipefail
dir=$1
[ -f "$dir/lib/libxmp.a" ] && [ -f "$dir/include/xmp.h" ] && exit 0
mkdir -p "$dir"
work=$(mktemp -d "$dir/source.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source -qq libxmp >/dev/null
cd libxmp-*/
# Optimised emcc calls need node-acorn; its probes run under node, whose fetch must stay off.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
emconfigure ./configure --disable-shared --enable-static >configure.log 2>&1 || { tail -20 configure.log; exit 1; }
emmake make -j"$(nproc)" >make.log 2>&1 || { tail -20 make.log; exit 1; }
mkdir -p "$dir/include" "$dir/lib"
cp include/xmp.h "$dir/include/"
cp lib/libxmp.a "$dir/lib/libxmp.a.tmp"
mv "$dir/lib/libxmp.a.tmp" "$dir/lib/libxmp.a"
