# The C and C++ libraries the web build links that Debian's emscripten cache lacks: zlib, libpng
# and Bullet from Debian's own source packages, and googletest from libgtest-dev's sources, each
# compiled with emcc into a cache outside the tree, keyed by the package's version:
#   ${ROOKMARCH_WEB_CACHE:-~/.cache/rookmarch-web}/<pkg>-<version>/{include,lib}
# A library already in the cache is not built again, so CI on a machine that built it once reuses it.
# The machine's apt sources stay as they are: apt reads a private sources list with deb-src lines
# for the machine's own mirrors, and keeps its lists inside the cache.
#
# Source it, then: web_deps_build ROOT   (sets WEB_DEPS_PREFIXES: one prefix per library)

web_deps_log() { echo "web-deps: $*" >&2; }

# Private apt: the deb-src twin of each deb entry of the machine's sources.
web_deps_apt_setup() {
  local apt="$WEB_CACHE/apt"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial"
  local list="$apt/sources.list"
  if [[ ! -s "$list" ]]; then
    : >"$list.new"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
      [[ -f "$f" ]] || continue
      case "$f" in
        *.sources)
          # deb822: Types/URIs/Suites/Components stanzas.
          awk '
            function flush() {
              if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
                n = split(uris, u, " "); m = split(suites, s, " ")
                for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print "deb-src " u[i] " " s[j] " " comps
              }
              types = uris = suites = comps = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
            END { flush() }' "$f" >>"$list.new" ;;
        *) sed -n 's/^[ \t]*deb[ \t]\+\(\[[^]]*\][ \t]\+\)\?/deb-src /p' "$f" >>"$list.new" ;;
      esac
    done
    if [[ ! -s "$list.new" ]]; then
      web_deps_log "no Debian mirror found in /etc/apt to take source packages from"
      return 1
    fi
    mv "$list.new" "$list"
  fi
  APT_OPTS=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=-" -o "Dir::State::Lists=$apt/lists"
            -o "Dir::Cache::Archives=$apt/archives" -o "APT::Get::Only-Source=true")
  if ! compgen -G "$apt/lists/*Sources*" >/dev/null; then
    web_deps_log "reading the source package lists (private list $list)"
    apt-get "${APT_OPTS[@]}" update >&2
  fi
}

# The newest source version the private lists know of.
web_deps_version() {
  apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | awk -v p="$1" '
    /^Package:/ { pkg = $2 } /^Version:/ { if (pkg == p) print $2 }' | sort -V | tail -n1
}

# Unpacks a source package into $2 (fresh).
web_deps_fetch() {
  local pkg=$1 version=$2 dir=$3
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get "${APT_OPTS[@]}" source --download-only "$pkg=$version" >&2 &&
   dpkg-source --no-check -x ./*.dsc src >&2)
}

web_deps_cc_all() {
  # Compiles C or C++ files in parallel into objects under $1: web_deps_cc_all OUT FLAGS... -- FILES...
  # (no flag holds a space).
  local out=$1; shift
  local -a flags=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out"
  printf '%s\n' "$@" | WEB_CC_FLAGS="${flags[*]}" xargs -P "$WEB_JOBS" -I{} sh -c \
    'exec emcc $WEB_CC_FLAGS -c "$1" -o "$0/$(echo "$1" | tr / _).o"' "$out" {}
}

web_deps_zlib() {
  local dir=$1 prefix=$2
  local src="$dir/src"
  mkdir -p "$prefix/include" "$prefix/lib"
  # zlib's own CMake fails on Debian's stripped tarball; its C files compile on their own.
  local files=()
  local f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    files+=("$src/$f.c")
  done
  web_deps_cc_all "$dir/obj" -O2 -DHAVE_UNISTD_H -- "${files[@]}"
  emar rcs "$prefix/lib/libz.a" "$dir"/obj/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

web_deps_libpng() {
  local dir=$1 prefix=$2 zlib=$3
  local src="$dir/src"
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  local files=()
  local f
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
    files+=("$src/$f.c")
  done
  web_deps_cc_all "$dir/obj" -O2 -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0 -I"$src" -I"$zlib/include" -- "${files[@]}"
  emar rcs "$prefix/lib/libpng.a" "$dir"/obj/*.o
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$prefix/include/"
}

web_deps_bullet() {
  local dir=$1 prefix=$2
  local src="$dir/src/src"
  mkdir -p "$prefix/include/bullet" "$prefix/lib"
  # The three libraries the engine uses, compiled like Debian's (single precision, no SIMD).
  local lib
  for lib in LinearMath BulletCollision BulletDynamics; do
    mapfile -t files < <(find "$src/$lib" -name '*.cpp' | sort)
    web_deps_cc_all "$dir/obj-$lib" -O2 -fno-exceptions -I"$src" -- "${files[@]}"
    emar rcs "$prefix/lib/lib$lib.a" "$dir/obj-$lib"/*.o
  done
  (cd "$src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

web_deps_gtest() {
  local dir=$1 prefix=$2
  local src=/usr/src/googletest
  mkdir -p "$prefix/include" "$prefix/lib"
  web_deps_cc_all "$dir/obj" -O2 -std=c++17 -fexceptions -I"$src/googletest/include" -I"$src/googletest" \
    -I"$src/googlemock/include" -I"$src/googlemock" -- \
    "$src/googletest/src/gtest-all.cc" "$src/googlemock/src/gmock-all.cc"
  emar rcs "$prefix/lib/libgtest.a" "$dir"/obj/*.o
  web_deps_cc_all "$dir/obj-main" -O2 -std=c++17 -fexceptions -I"$src/googletest/include" -- "$src/googletest/src/gtest_main.cc"
  emar rcs "$prefix/lib/libgtest_main.a" "$dir"/obj-main/*.o
  cp -r "$src/googletest/include/gtest" "$src/googlemock/include/gmock" "$prefix/include/"
}

# One library: its version, then the cache folder, built when missing.
web_deps_one() {
  local name=$1 pkg=$2 builder=$3; shift 3
  local version
  if [[ "$pkg" == libgtest-dev ]]; then
    version=$(dpkg-query -W -f='${Version}' libgtest-dev)
  else
    version=$(web_deps_version "$pkg")
  fi
  if [[ -z "$version" ]]; then
    web_deps_log "apt knows no source package $pkg"
    return 1
  fi
  local prefix="$WEB_CACHE/$name-${version//[:~+]/_}"
  if [[ ! -f "$prefix/.built" ]]; then
    local t0=$SECONDS
    web_deps_log "building $name $version into $prefix"
    local work="$WEB_CACHE/work/$name"
    rm -rf "$prefix"
    if [[ "$pkg" != libgtest-dev ]]; then web_deps_fetch "$pkg" "$version" "$work"; else mkdir -p "$work"; fi
    "$builder" "$work" "$prefix" "$@"
    rm -rf "$work"
    touch "$prefix/.built"
    web_deps_log "$name built in $((SECONDS - t0)) s"
  fi
  WEB_DEPS_PREFIXES+=("$prefix")
  LAST_PREFIX=$prefix
}

web_deps_build() {
  WEB_CACHE="${ROOKMARCH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rookmarch-web}"
  WEB_JOBS="${WEB_JOBS:-$(nproc)}"
  WEB_DEPS_PREFIXES=()
  mkdir -p "$WEB_CACHE"
  # One build of the cache at a time (two checkouts building at once would share a half-built folder).
  exec 9>"$WEB_CACHE/.lock"
  flock 9
  web_deps_apt_setup || return 1
  web_deps_one zlib zlib web_deps_zlib || return 1
  local zlib=$LAST_PREFIX
  web_deps_one libpng libpng1.6 web_deps_libpng "$zlib" || return 1
  web_deps_one bullet bullet web_deps_bullet || return 1
  web_deps_one gtest libgtest-dev web_deps_gtest || return 1
  flock -u 9
}
