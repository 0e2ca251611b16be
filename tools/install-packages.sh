#!/usr/bin/env bash
# Installs the Debian packages of packages.txt that are missing; touches apt only when something is.
#   tools/install-packages.sh [game]    only the [game] section (default: every section)
set -euo pipefail
list="$(dirname "$0")/../packages.txt"
only=${1:-}
missing=()
section=""
while read -r pkg; do
  case "$pkg" in
    ''|'#'*) continue ;;
    '['*']') section=${pkg:1:-1}; continue ;;
  esac
  [ -n "$only" ] && [ "$section" != "$only" ] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < "$list"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  echo "Installing packages needs root: sudo asks for your password once."
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
