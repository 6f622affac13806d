#!/usr/bin/env bash
# The libraries of the page, compiled to WebAssembly from Debian's source packages, each once per
# web build folder:   web/build-libraries.sh DIR
# leaves their headers in DIR/include and their static libraries in DIR/lib: libxmp (the module
# player), zlib and libpng (the program's PNG writer, which the page links but never calls).
# Needs a deb-src entry for the machine's archive (make web-deps adds one) and emscripten.
set -euo pipefail
dir=$1
mkdir -p "$dir/include" "$dir/lib"
dir=$(cd "$dir" && pwd)
# Optimised emcc calls need node-acorn; the configure probes run under node, whose fetch must stay off.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

# build SOURCE_PACKAGE LIBRARY COMMANDS: unpacks the source in a scratch folder, runs the
# commands there, and keeps DIR/lib/LIBRARY; nothing when the library is there already.
build() {
  local package=$1 library=$2 commands=$3
  [ -f "$dir/lib/$library" ] && return 0
  local work
  work=$(mktemp -d "$dir/source.XXXXXX")
  (
    trap 'rm -rf "$work"' EXIT
    cd "$work"
    # The newest source first; where its archive (an update's) serves no sources, the release's.
    apt-get source -qq "$package" >/dev/null 2>&1 ||
      { rm -rf ./*; apt-get source -qq "$package/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null; }
    cd */
    if ! bash -c "$commands" >build.log 2>&1; then
      tail -30 build.log
      echo "build-libraries: $package did not build" >&2
      exit 1
    fi
  )
}

build libxmp libxmp.a '
  emconfigure ./configure --disable-shared --enable-static
  emmake make -j"$(nproc)"
  cp include/xmp.h "'"$dir"'/include/"
  cp lib/libxmp.a "'"$dir"'/lib/libxmp.a.tmp" && mv "'"$dir"'/lib/libxmp.a.tmp" "'"$dir"'/lib/libxmp.a"'

build zlib libz.a '
  emconfigure ./configure --static
  emmake make -j"$(nproc)" libz.a
  cp zlib.h zconf.h "'"$dir"'/include/"
  cp libz.a "'"$dir"'/lib/libz.a.tmp" && mv "'"$dir"'/lib/libz.a.tmp" "'"$dir"'/lib/libz.a"'

build libpng1.6 libpng.a '
  emconfigure ./configure --disable-shared --enable-static --disable-tools \
    CPPFLAGS="-I'"$dir"'/include" LDFLAGS="-L'"$dir"'/lib"
  emmake make -j"$(nproc)" libpng16.la
  cp png.h pngconf.h pnglibconf.h "'"$dir"'/include/"
  cp .libs/libpng16.a "'"$dir"'/lib/libpng.a.tmp" && mv "'"$dir"'/lib/libpng.a.tmp" "'"$dir"'/lib/libpng.a"'
