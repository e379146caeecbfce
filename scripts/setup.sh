#!/usr/bin/env bash
# Installs everything kelpa needs to build, run and test on Debian 12.
# Safe to run again: apt and npm skip what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # native build
  build-essential cmake ninja-build pkg-config git file dpkg-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libicu-dev libsimdjson-dev
  libfontconfig-dev libx11-dev libglib2.0-dev libgtest-dev libgmock-dev
  # the panel as a layer surface on wlroots-style Wayland compositors
  libgtk-layer-shell-dev libwayland-dev
  # web content sandbox
  bubblewrap xdg-dbus-proxy
  # desktop integration checks and packaging
  desktop-file-utils xdg-utils
  # the page's type: serif, sans and mono families Debian ships
  fonts-dejavu-core fonts-noto-core fonts-noto-mono fonts-cantarell
  # headless desktop for end-to-end tests and screenshots
  xvfb xauth openbox tint2 xdotool xclip x11-utils webkit2gtk-driver dbus-x11
  imagemagick util-linux procps
  # a real Wayland desktop for the layer-shell panel's test: sway headless,
  # waybar's tray, grim's screenshots, wtype's keys
  sway waybar grim wtype
  # the Wayland clipboard, for the paste on the Wayland backend
  wl-clipboard
  # the XFCE panel's status tray, configured through its own xfconf channel
  xfce4-panel xfconf
  # GNOME Shell 43 headless, with XWayland and the tray extension
  gnome-shell gnome-shell-extension-appindicator xwayland
  # KDE Plasma 5.27 headless: KWin, plasmashell's tray and the KDE portal
  kwin-wayland plasma-workspace plasma-desktop xdg-desktop-portal-kde qtwayland5
  # the tray icon over D-Bus and the shortcut portal: stand-in services in
  # Python (e2e/lib/fake_*.py) and a real StatusNotifierItem watcher and host
  dbus libglib2.0-bin python3-gi haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  # page screenshots before the desktop shell is built (scripts/screenshots.sh),
  # the library search benchmark (bench/library_search_bench.mjs), and the
  # editor's browser tests and typing benchmark
  chromium
  # the full-text search benchmark's second baseline (bench/library_search_text_bench.cpp)
  ripgrep
  # a real sync engine for the journeys where two devices edit one notebook
  syncthing
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Page dependencies, exactly as locked.
if [ -f ui/package-lock.json ]; then
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
else
  (cd ui && npm install --no-audit --no-fund --loglevel=error)
fi
