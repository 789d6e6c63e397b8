#!/usr/bin/env bash
# Installs the missing Debian packages of the given groups of packages.txt.
set -euo pipefail

list=$(dirname "$0")/packages.txt
missing=$(comm -23 \
    <(for group in "$@"; do sed -n "s/^$group  *//p" "$list"; done | tr -s ' ' '\n' | sort -u) \
    <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u))
[ -n "$missing" ] || exit 0

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

exec >&2
echo "==> Installing" $missing
as_root apt-get -o DPkg::Lock::Timeout=600 update || echo "==> Some package sources are unreachable; trying with the others"
as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
