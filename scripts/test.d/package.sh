#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, checks the installed
# kelpa-invoke and desktop entry, then removes it and checks that none of its
# files are left. Needs root (CI runs as root).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ]; then
  echo "package: skipped (installing a package needs root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' kelpa 2>/dev/null | grep -q "install ok installed"; then
  echo "package: kelpa is already installed on this machine; not touching it"
  exit 0
fi

(cd build && rm -f kelpa_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build/kelpa_*_*.deb)
echo "built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kelpa ./usr/bin/kelpa-invoke ./usr/share/applications/dev.kelpa.Kelpa.desktop \
         ./usr/share/icons/hicolor/32x32/apps/kelpa.png ./usr/share/icons/hicolor/128x128/apps/kelpa.png \
         ./usr/share/icons/hicolor/256x256/apps/kelpa.png; do
  grep -q " $f\$" <<<"$contents" || { echo "package: $f missing from the package"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libwebkit2gtk-4.1" <<<"$depends" || { echo "package: Depends lacks WebKitGTK: $depends"; exit 1; }
grep -q "fonts-dejavu-core" <<<"$depends" || { echo "package: Depends lacks the fallback fonts: $depends"; exit 1; }
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q "fonts-noto-core" <<<"$recommends" || { echo "package: Recommends lacks the Noto fonts: $recommends"; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
installed=$(dpkg -L kelpa)
cleanup() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kelpa >/dev/null 2>&1 || true; }
trap cleanup EXIT

notebook=$(mktemp -d)
/usr/bin/kelpa-invoke open_daily_note "{\"folderPath\":\"$notebook\",\"dateKey\":\"2026-12-15\"}" >/dev/null
[ -f "$notebook/daily/2026-12-15.md" ] || { echo "package: installed kelpa-invoke did not create the daily note"; exit 1; }
rm -rf "$notebook"
# Hints count too: a menu lists an entry with two main categories twice.
verdict=$(desktop-file-validate /usr/share/applications/dev.kelpa.Kelpa.desktop 2>&1) || true
[ -z "$verdict" ] || { echo "package: the desktop entry does not validate cleanly: $verdict"; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kelpa >/dev/null
trap - EXIT
left=0
while IFS= read -r f; do
  if [ -f "$f" ] || [ -L "$f" ]; then echo "package: left behind after removal: $f"; left=1; fi
done <<<"$installed"
[ "$left" -eq 0 ]
echo "package: 1 passed, 0 failed"
