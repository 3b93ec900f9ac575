# What the scripts share. To be sourced.

set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What every build needs. A script that needs more names these with the rest, so that a user who must install them
# as root learns of all of them at once.
build_packages=(g++ cmake ninja-build)

# Installs those of the named Debian packages that are missing, as root or through sudo. Where neither may, or the
# install fails, names them all with the command that installs them, and stops.
need_packages() {
  command -v dpkg-query >/dev/null || return 0
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if ((EUID != 0)); then
    command -v sudo >/dev/null || cannot_install "${missing[@]}"
    as_root=(sudo)
  fi
  echo "Installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
      >/dev/null || cannot_install "${missing[@]}"
}

cannot_install() {
  echo "$(basename "$0"): first install these packages, as root: apt-get install $*" >&2
  exit 1
}

# What the sanitized build is configured with.
asan_options=(-DCMAKE_BUILD_TYPE=None -DZEB_SANITIZE=address,undefined,float-cast-overflow)

# configure NAME [CMAKE OPTION...]: configures build/NAME.
configure() {
  local folder=$root/build/$1
  shift
  need_packages "${build_packages[@]}"
  cmake -S "$root" -B "$folder" -G Ninja --log-level=ERROR -DZEB_WERROR="${ZEB_WERROR:-OFF}" "$@" >/dev/null
}

# build NAME TARGET [CMAKE OPTION...]: does that, and builds the target there.
build() {
  configure "$1" "${@:3}"
  cmake --build "$root/build/$1" --target "$2"
}

# Runs a command that starts sanitized programs, which cannot cope with the address randomisation of some kernels.
sanitized() {
  local launcher=()
  if setarch -R true 2>/dev/null; then launcher=(setarch -R); fi
  ASAN_OPTIONS=allocator_may_return_null=1 "${launcher[@]}" "$@"
}
