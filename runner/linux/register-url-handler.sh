#!/usr/bin/env bash
# Makes this build's PlumarisRunner the handler of the app's URL scheme for
# the current user, so the browser's return links reach the app.
#   runner/linux/register-url-handler.sh <build folder>
set -euo pipefail
build="${1:?usage: $0 <build folder>}"
desktop=$(ls "$build"/runner/*.desktop | head -n 1)
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cp "$desktop" "$apps/"
name=$(basename "$desktop")
scheme=$(sed -n 's/^MimeType=x-scheme-handler\/\([^;]*\);.*/\1/p' "$desktop")
xdg-mime default "$name" "x-scheme-handler/$scheme"
command -v update-desktop-database >/dev/null && update-desktop-database "$apps" || true
echo "registered $name for $scheme: links"
