#!/usr/bin/env bash
# Pictures of the program for the README, taken from the demo company on a virtual display:
# the main window, a purchase document with its lines, and the print preview of its purchase
# form. Writes docs/img/*.png.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
PACKAGES="$PACKAGES xvfb xdotool netpbm"
install_packages
# shellcheck disable=SC2086
build_in "$RUN_BUILD" $RUN_OPTIONS
OUT=$ROOT/docs/img
mkdir -p "$OUT"
TMP=$(mktemp -d /tmp/otkup-shots.XXXXXX)
chmod 755 "$TMP"
if [ "$(id -u)" = 0 ]; then chown postgres "$TMP"; fi
mkdir -p "$TMP/fb"
XPID=
APID=
cleanup() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  pg_stop "$TMP/data"
  rm -rf "$TMP"
}
trap cleanup EXIT
PG_FSYNC=off pg_start "$TMP/data" "$TMP"
create_db "$TMP" otkup
# the display writes its screen into a file, so no grabbing tool is needed
DISPLAY_NO=${OTKUP_SHOT_DISPLAY:-77}
Xvfb ":$DISPLAY_NO" -screen 0 1366x860x24 -fbdir "$TMP/fb" -nolisten tcp &
XPID=$!
export DISPLAY=":$DISPLAY_NO"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
export QT_QPA_PLATFORM=xcb
"$RUN_BUILD/app/otkup" "host=$TMP user=$CLERK dbname=otkup" &
APID=$!

frame() {
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name '^Otkup$' 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
  echo "the program's frame did not appear" >&2
  exit 1
}
# The window named, once it shows (the print dialog is a window of its own).
window_named() {
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
  echo "no window $1" >&2
  exit 1
}
# shot NAME WINDOW: the window's part of the screen as docs/img/NAME.png
shot() {
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$2")"
  xwdtopnm "$TMP/fb/Xvfb_screen0" 2>/dev/null | pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" |
    pnmtopng > "$OUT/$1.png"
  echo "$OUT/$1.png"
}
keys() {
  xdotool windowfocus --sync "$FRAME" 2>/dev/null || true
  xdotool key --delay 120 "$@"
  sleep 1
}

FRAME=$(frame)
xdotool windowsize "$FRAME" 1366 860
xdotool windowmove "$FRAME" 0 0
shot main_window "$FRAME"
keys alt+o            # "&Otkup": the document list
keys alt+z            # "I&zmeni": the first document
shot purchase_document "$FRAME"
keys alt+s            # "&Stampa": the purchase form in the print dialog
DIALOG=$(window_named '^Štampa$')
shot purchase_form_print "$DIALOG"
