#!/usr/bin/env bash
# Installs the Debian packages Kelvaro builds, runs and tests with, and the
# npm packages of the exported pages' player and of the browser checks. Quiet
# when everything is present.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  lld # links the large sanitized test programs in a third of the time
  qt6-base-dev qt6-webengine-dev libsdl2-dev libx11-dev libxext-dev libxfixes-dev libxdamage-dev libxi-dev libxtst-dev
  libssl-dev # the export's block cache: SHA-256 of the blocks (libcrypto)
  liblzo2-dev libmp3lame-dev libart-2.0-dev libgif-dev libjpeg-dev libpng-dev zlib1g-dev
  libdeflate-dev # the export's pictures: the strongest deflate (zlib streams)
  libfreetype-dev libfontconfig-dev libavformat-dev libavcodec-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick ffmpeg sox lame gifsicle jpeginfo libjpeg-turbo-progs
  libcairo2-dev fonts-liberation fonts-dejavu-core
  openbox desktop-file-utils # GUI tests: a window manager on their display; the desktop entry's validator
  python3 # writes and checks the project-file fixtures (tests/tools/kvr_fixtures.py)
  xclip # GUI tests: another program's clipboard
  xdg-utils # the guide, the report folder and the mail program are opened with xdg-open and xdg-email
  libglib2.0-bin gsettings-desktop-schemas # GNOME's animations switch (gsettings), tested in a private store
  dbus-daemon # tests: the private bus of the compositor switches' stand-in services
  firefox-esr # browser checks: exported pages play in a second browser (driven over WebDriver BiDi)
  libpipewire-0.3-dev # Wayland recording: the screen-cast stream
  libwayland-dev # Wayland recording: which of sway's monitors its portal shares (their pictures)
  sway pipewire pipewire-bin wireplumber xdg-desktop-portal xdg-desktop-portal-wlr dbus fuse3 qt6-wayland # Wayland tests: a headless desktop with its portal
  x11-xserver-utils # Wayland tests: xhost lets the tests into the X server of sway's XWayland
  wtype grim # Wayland tests: keys typed into native windows on sway (its virtual keyboard), sway's picture of its screen
  mutter xdg-desktop-portal-gnome xwayland # Wayland tests: GNOME's compositor, headless, with its portal
  kwin-wayland xdg-desktop-portal-kde qtwayland5 # Wayland tests: KDE's compositor, headless, with its portal (a Qt 5 program that needs Qt 5's Wayland plugin)
  plasma-wayland-protocols # Wayland tests: the test desktop's input through KWin's fake-input protocol (its client code is generated)
  qml-module-qtquick-layouts qml-module-qtquick-controls2 qml-module-org-kde-kirigami2 qml-module-org-kde-pipewire libtaskmanager6abi1 # Wayland tests: the QML modules of KDE's portal's chooser (the rest: below)
  gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 # the presentation add-in: its cross build, its tests under Wine
)
# Installed with their recommends, as they were tried.
packages_with_recommends=(chromium)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Node.js and npm come with the machine; Debian's own are installed only when absent.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

need=$(missing "${packages[@]}")
need_rec=$(missing "${packages_with_recommends[@]}")
if [ -n "$need$need_rec" ]; then
  echo "Installing Debian packages: $need $need_rec"
  as_root apt-get update -qq
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  [ -z "$need" ] || as_root apt-get install -y -qq --no-install-recommends $need >/dev/null
  # shellcheck disable=SC2086
  [ -z "$need_rec" ] || as_root apt-get install -y -qq $need_rec >/dev/null
fi

# npm packages, each folder from its committed lockfile: the SWF player that
# exported pages carry (tools/ruffle, copied into the program folder by the
# build), and the browser checks' player, driver and test-only parser.
for web in "$here/tools/ruffle" "$here/tests/web"; do
  if [ -f "$web/package-lock.json" ]; then
    if [ ! -d "$web/node_modules" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
      echo "Installing the npm packages of ${web#"$here"/}"
      (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    fi
  fi
done

# KDE's portal draws its chooser with QML modules that Debian ships only in
# plasma-workspace, which pulls in a whole desktop. The tests that answer
# the chooser take just those pieces out of its packages (downloaded, not
# installed), into .deps/kde-chooser; the test desktop's portal is started
# with them.
kde_chooser="$here/.deps/kde-chooser"
if [ ! -f "$kde_chooser/done" ]; then
  echo "Taking the pieces of KDE's portal chooser out of plasma-workspace"
  rm -rf "$kde_chooser"
  work=$(mktemp -d)
  (
    cd "$work"
    apt-get download plasma-workspace plasma-workspace-data >/dev/null 2>&1
    dpkg-deb -x plasma-workspace_*.deb workspace
    dpkg-deb -x plasma-workspace-data_*.deb data
  )
  qt5=usr/lib/x86_64-linux-gnu/qt5
  mkdir -p "$kde_chooser/qml/org/kde/plasma/workspace" "$kde_chooser/plugins/kpackage/packagestructure" \
    "$kde_chooser/share/plasma/look-and-feel"
  cp -r "$work/workspace/$qt5/qml/org/kde/plasma/workspace/dialogs" "$kde_chooser/qml/org/kde/plasma/workspace/"
  cp -r "$work/workspace/$qt5/qml/org/kde/plasma/lookandfeel" "$kde_chooser/qml/org/kde/plasma/"
  cp -r "$work/workspace/$qt5/qml/org/kde/taskmanager" "$kde_chooser/qml/org/kde/"
  cp "$work/workspace/$qt5/plugins/kpackage/packagestructure/plasma_lookandfeel.so" \
    "$kde_chooser/plugins/kpackage/packagestructure/"
  cp -r "$work/data/usr/share/plasma/look-and-feel/org.kde.breeze.desktop" "$kde_chooser/share/plasma/look-and-feel/"
  rm -rf "$work"
  touch "$kde_chooser/done"
fi
