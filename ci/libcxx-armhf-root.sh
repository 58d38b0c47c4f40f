#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# libcxx-armhf-root.sh DIRECTORY - unpacks Debian's armhf libc++ 14 packages into DIRECTORY for
# the libcxx-armhf preset. They cannot be installed beside the amd64 ones (dpkg refuses: both
# own /usr/lib/llvm-14/lib/libc++.so.1.0), so apt only downloads them. Needs dpkg's armhf
# architecture (dpkg --add-architecture armhf, then apt-get update). Does nothing if done.
set -euo pipefail
root=$1
[ -e "$root/usr/lib/llvm-14/lib/libc++.so.1" ] && exit 0
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "libcxx-armhf-root.sh: dpkg has no armhf architecture" >&2
  exit 1
fi
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT
# The version of the installed amd64 headers, which the build uses with these libraries.
version=$(dpkg-query -W -f='${Version}' libc++-14-dev)
packages=(libc++1-14 libc++-14-dev libc++abi1-14 libc++abi-14-dev libunwind-14 libunwind-14-dev)
# apt-get download runs as _apt where it can, and that user must be able to write here.
chmod 777 "$debs"
download() { (cd "$debs" && apt-get download -qq "${packages[@]/%/:armhf=$version}"); }
# A machine whose lists predate the armhf architecture needs them read again first.
if ! download; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  download
fi
mkdir -p "$root"
for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$root"; done
