#!/usr/bin/env bash
# Tries the program's windows on a real X display as a user would (keys typed into the real
# windows, a window manager placing them) and writes what it saw as pictures: the README's
# screenshots come from here. Needs DISPLAY (an X server with a window manager), xdotool and
# ImageMagick's import; a new user's settings are used, so the windows open as they would the
# first time.
#   scripts/desktop-trial.sh [PROGRAM] [PICTURE_FOLDER]     (default build/src/stockquery, docs/img)
set -euo pipefail
prog=$(realpath "${1:-build/src/stockquery}")
out=$(realpath "${2:-docs/img}")
[ -n "${DISPLAY:-}" ] || { echo "desktop-trial: no DISPLAY" >&2; exit 2; }
work=$(mktemp -d)
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data HOME=$work
# A sanitizer build would report what the display's own libraries (D-Bus) keep at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$work"
"$prog" demo-db --out demo.db >/dev/null

# The id of the visible window whose title begins with $1, waiting up to 120 s for it (a
# sanitizer build previews thousands of pages slowly).
window() {
  for _ in $(seq 1 1200); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "desktop-trial: no window '$1'" >&2
  return 1
}
gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "desktop-trial: window '$1' still open" >&2
  return 1
}
shot() { sleep "${3:-0.8}"; import -window "$1" "$out/$2"; echo "desktop-trial: $2"; }
# Keys typed into a window as a user would (the window activated first: Qt ignores keys sent
# to a window that does not have the focus).
keys() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; xdotool key --delay 80 "${@:2}"; }

# The host as a user starts it: logged in on the demo database, both reports through their
# filter dialogs (Tab walks the host's fields in their order: database, password, two
# buttons, user, two switches, then 库存查询 and 可用库存查询).
"$prog" host --db demo.db --user 1 & pids+=($!)
hw=$(window "库存管理")
shot "$hw" host-login.png 1.5
keys "$hw" Tab Tab Tab Tab Tab Tab Tab space
f=$(window 过滤)
shot "$f" filter-stock.png
keys "$f" alt+o
w=$(window 即时库存查询)
shot "$w" host-stock.png 1.5
keys "$w" Escape
gone 即时库存查询
keys "$hw" Tab space
f=$(window 过滤)
keys "$f" alt+o
w=$(window 可用库存查询)
shot "$w" host-avail.png 1.5
keys "$w" Escape
gone 可用库存查询
# The picking window of the first material (display mode 2), from the host's picking part:
# its button is the twelfth Tab after 可用库存查询.
keys "$hw" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
pw=$(window 库存查询)
shot "$pw" picking-window.png 1.5
keys "$pw" Escape
gone 库存查询
# The host's own close box ends it; a host that is still there after a few seconds is ended.
wmctrl -ic "$hw" 2>/dev/null || true
for _ in $(seq 1 50); do kill -0 "${pids[-1]}" 2>/dev/null || break; sleep 0.1; done
kill "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" || true

# Long work and its 取消 on a larger account set: the preview of many pages runs, shows its
# pages so far and the time, and Esc stops it; the window stays as it was.
"$prog" demo-db --out big.db --materials 20000 --bill-entries 200000 >/dev/null
"$prog" browse --db big.db --query stock --set ExpandByBatchNo=1 & pids+=($!)
w=$(window 即时库存查询)
sleep 2
keys "$w" ctrl+shift+p
sleep 2.5
import -window "$w" "$out/long-work-progress.png"; echo "desktop-trial: long-work-progress.png"
keys "$w" Escape
shot "$w" long-work-cancelled.png 1
keys "$w" Escape
gone 即时库存查询
wait "${pids[-1]}" || true

# The stock query by stock with batches: the window, its sort dialog and its print preview.
"$prog" browse --db demo.db --query stock --set ExpandByBatchNo=1 & pids+=($!)
w=$(window 即时库存查询)
shot "$w" browse-stock-by-stock.png 1.5
keys "$w" ctrl+shift+s
d=$(window 排序)
shot "$d" find-sort.png
keys "$d" Escape
gone 排序
keys "$w" ctrl+shift+p
p=$(window 打印预览)
shot "$p" print-preview.png 2
keys "$p" Escape
keys "$w" F1
h=$(window 帮助)
shot "$h" help.png
keys "$h" Escape
gone 帮助
# Esc closes the window, and the program with it.
keys "$w" Escape
gone 即时库存查询
wait "${pids[-1]}"

# A larger font later: every fitted column follows it.
sed -i 's/^CFontSize=.*/CFontSize=12/' "$XDG_CONFIG_HOME/Tarn/TarnStockQuery.ini"
"$prog" browse --db demo.db --query avail --set PerformStyle=1 & pids+=($!)
w=$(window 可用库存查询)
shot "$w" browse-avail-by-material.png 1.5
keys "$w" Escape
gone 可用库存查询

# A printed page, as the command line writes it.
"$prog" report --db demo.db --query stock --set ExpandByBatchNo=1 --format pdf --out stock.pdf >/dev/null
pdftoppm -r 70 -f 1 -l 1 -png stock.pdf page
mv page-*1.png "$out/print-page.png"
echo "desktop-trial: print-page.png"
