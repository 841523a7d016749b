#!/usr/bin/env bash
# Installs what is missing, builds, generates the demo month (the 30 days that
# end today), starts three demo stores (qv71-storesim on loopback ports with
# that month), prepares the demo folder and opens QV71SQ in it. The demo stores
# stop when QV71SQ ends.
#
#   ./run.sh                 # pick a store on page 設定, then 連線 (or any store page)
#   QV_DEMO_DIR=/tmp/d ./run.sh
#   QV71SQ_QUIT_WHEN_SHOWN=1 ./run.sh   # ends once the window is drawn (to time the start)
# It ends with QV71SQ's exit status. A second ./run.sh on a demo folder in use
# says so and ends with status 1 before it touches the folder.
set -euo pipefail
# The signals this script was started with ignored (as under nohup), before it
# sets traps of its own: QV71SQ is started with the same (see below).
ENTRY_IGNORED="$(trap -p INT QUIT)"
ROOT="$(cd "$(dirname "$0")" && pwd)"
DEMO="${QV_DEMO_DIR:-$ROOT/demo}"
# One run at a time on a demo folder: the folder itself is locked (flock on
# descriptor 9) before anything in it is written. QV71SQ and the keeper that
# stops its stores inherit the descriptor, so the lock lasts as long as QV71SQ
# runs, even when this script is killed; the stores do not hold it (9<&-), nor
# does a program QV71SQ starts (it keeps what it was given to itself).
mkdir -p "$DEMO"
exec 9<"$DEMO"
if ! flock -n 9; then
  echo "run.sh: the demo folder $DEMO is in use by another ./run.sh; end that one first (or give another folder in QV_DEMO_DIR)" >&2
  exit 1
fi
# Only what the demo runs; ./test.sh builds the tests and benchmarks as well.
source "$ROOT/scripts/setup.sh" QV71SQ qv71-storesim qv71-reportdemo qv71-receiptdemo
SIM="$BUILD/tools/storesim/qv71-storesim"
# Copied with its time, so an unchanged program is not copied again.
if [ ! -f "$DEMO/QV71SQ" ] || [ "$BUILD/src/app/QV71SQ" -nt "$DEMO/QV71SQ" ] || [ "$BUILD/src/app/QV71SQ" -ot "$DEMO/QV71SQ" ]; then
  cp -p "$BUILD/src/app/QV71SQ" "$DEMO/QV71SQ"
fi

PIDS=()
STORE_PID=()
KEEPER=()
# QV71SQ first, and its stores once it has ended: what it finishes before it
# ends (a 變更連線密碼 under way) still needs them.
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  for pid in "${STORE_PID[@]}" "${KEEPER[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${STORE_PID[@]}" "${KEEPER[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
trap 'exit 129' HUP

# The demo stores start side by side, each on a four-digit port of its own (a
# store's port stands in the Remark column of ip.txt and must be four digits);
# a store whose port is taken tries the next free one.
STORE_PORT=()
launch_store() {
  local i="$1" port="$2" code="${CODES[$1]}"
  "$SIM" --port "$port" --password 8527 --password-file "$DEMO/store_$code.pwd" --tag "$code" \
    --init-sql "$SCHEMA" --init-sql "$ROOT/db/seed_base.sql" \
    --init-sql "$DATA/demo_$code.sql" --init-sql "$OPDATE" </dev/null >"$DEMO/storesim_$code.out" 2>"$DEMO/storesim_$code.err" 9<&- &
  STORE_PID[$i]=$!
  STORE_PORT[$i]="$port"
}
# Waits until store $1 listens (0), or has ended or stays silent for 10 s (1).
await_store() {
  local i="$1" t
  for ((t = 0; t < 200; t++)); do
    grep -q '^PORT ' "$DEMO/storesim_${CODES[$i]}.out" 2>/dev/null && return 0
    kill -0 "${STORE_PID[$i]}" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# The demo month ends today, so every store page shows records on the date
# the program opens with. The shared database's demo month is the same one:
# it is rebuilt when the demo day or the generator changed (it holds nothing
# but demo data).
TODAY="$(date +%Y/%m/%d)"
DATA="$DEMO/data"
STAMP="$TODAY $(sha1sum "$ROOT/db/gen_demo.py" | cut -c1-12)"
if [ "$(cat "$DATA/END" 2>/dev/null || true)" != "$STAMP" ]; then
  python3 "$ROOT/db/gen_demo.py" --end "$TODAY" --out "$DATA"
  rm -f "$DEMO/QV71HQ.DB"
  printf '%s' "$STAMP" >"$DATA/END"
fi
export QV71SQ_DEMO_DATA="$DATA"

# The store service registers the date collation (a day equals that day at
# 00:00:00), so the schema is used as it is. The demo stores' business day is
# the last day of their month of records (today), so the live-status page has figures.
SCHEMA="$ROOT/db/schema_sqlite.sql"
OPDATE="$DEMO/store_opdate.sql"
printf "INSERT OR REPLACE INTO xxPARAM (ParamID, ParamValue) VALUES ('OPDate', '%s');\n" "$TODAY" >"$OPDATE"

NAMES=("台北信義店" "台中公益店" "高雄夢時代店")
TELS=("02-2722-8801" "04-2322-5566" "07-812-3388")
CODES=(S01 S02 S03)
LIST="店名,IP Address,密碼,TEL,ADSL,Remark"$'\r\n'
next=3601
for i in 0 1 2; do
  launch_store "$i" "$next"
  next=$((next + 1))
done
for i in 0 1 2; do
  tries=0
  until await_store "$i"; do
    kill "${STORE_PID[$i]}" 2>/dev/null || true
    wait "${STORE_PID[$i]}" 2>/dev/null || true
    tries=$((tries + 1))
    if [ "$tries" -gt 40 ] || [ "$next" -gt 9999 ]; then
      echo "run.sh: no free port for demo store ${CODES[$i]}" >&2
      cat "$DEMO/storesim_${CODES[$i]}.err" >&2 || true
      exit 1
    fi
    launch_store "$i" "$next"
    next=$((next + 1))
  done
done
for i in 0 1 2; do
  echo "demo store ${CODES[$i]} ${NAMES[$i]} on 127.0.0.1:${STORE_PORT[$i]}"
  LIST+="${NAMES[$i]},127.0.0.1,8527,${TELS[$i]},,${STORE_PORT[$i]}"$'\r\n'
done

# Both files are Big5, as the program expects. The store list follows the
# ports of this run; the settings file is the operator's once it exists.
printf '%s' "$LIST" | iconv -f UTF-8 -t CP950 >"$DEMO/ip.txt.new" && mv "$DEMO/ip.txt.new" "$DEMO/ip.txt"
# The company is the one the demo database names (xxPARAM InvHead0), so every
# report of the demo prints one name.
COMPANY="鼎味小館股份有限公司"
if [ ! -f "$DEMO/QV71SQ.INI" ]; then
  printf '[PARAM]\r\nCustName=%s\r\nAPID=QV71\r\nPORTNO=3501\r\nTAB_INV=Y\r\nFontSize=11\r\nConnectTimeOut=10\r\nBroadcastAddr=127.0.0.1\r\n' \
    "$COMPANY" | (umask 077; iconv -f UTF-8 -t CP950 >"$DEMO/QV71SQ.INI")
else
  # A settings file of an earlier demo still names the company the demo used
  # to have; any other name is the operator's and stays.
  python3 - "$DEMO/QV71SQ.INI" "示範餐飲股份有限公司" "$COMPANY" <<'PY'
import os, re, sys
path, old, new = sys.argv[1], sys.argv[2].encode("cp950"), sys.argv[3].encode("cp950")
text = open(path, "rb").read()
mended = re.sub(rb"(?im)^(custname[ \t]*=[ \t]*)" + re.escape(old) + rb"([ \t]*\r?)$", lambda m: m.group(1) + new + m.group(2), text)
if mended != text:
    with open(path + ".new", "wb") as f:
        f.write(mended)
    os.chmod(path + ".new", os.stat(path).st_mode & 0o7777)
    os.replace(path + ".new", path)
PY
fi
# The connection password (also the administrator password of 管理設定): 8527,
# enciphered, unless the operator has changed it. Each demo store keeps its own
# password in store_<code>.pwd, so a change made with 變更連線密碼 stays.
if ! grep -qi '^TCP_VNC_PWD=' "$DEMO/QV71SQ.INI"; then
  printf 'TCP_VNC_PWD=ibmm\r\n' >>"$DEMO/QV71SQ.INI"
fi
# The message broadcast of the demo stays on loopback, also in an older settings file.
if ! grep -qi '^BroadcastAddr=' "$DEMO/QV71SQ.INI"; then
  printf 'BroadcastAddr=127.0.0.1\r\n' >>"$DEMO/QV71SQ.INI"
fi
# It holds the enciphered passwords: its user's alone, as the program keeps it.
chmod 600 "$DEMO/QV71SQ.INI"

# The invoice window's blank-invoice ranges of the first demo store, in the DAT
# folder beside the program folder (kept once the operator saved his own).
DAT="$(dirname "$DEMO")/DAT"
BLANK="$DAT/fgBlankInv鼎味小館台北信義店.txt"
if [ ! -f "$BLANK" ]; then
  mkdir -p "$DAT"
  { printf 'AB10009001,AB10009050\r\n'; for ((i = 1; i < 29; i++)); do printf ',\r\n'; done; } >"$BLANK"
fi

# The e-invoice test jobs of the invoice window (page 電子發票轉檔測試), in the
# program folder: two periods of the demo month, written at each start so they
# follow the demo month (the program only reads this file).
printf '%s,%s,InvETest01.txt\r\n%s,%s,InvETest02.txt\r\n' \
  "$(date -d '-7 day' +%Y/%m/%d)" "$(date -d '-1 day' +%Y/%m/%d)" \
  "$(date -d '-20 day' +%Y/%m/%d)" "$(date -d '-14 day' +%Y/%m/%d)" >"$DEMO/InvELogTest.txt"

# The bill printer of the invoice window's bill-printer reports (per-user
# setting QV3/KP/CPrinter): the default CUPS queue when none is named yet.
DEFAULT_QUEUE="$(LC_ALL=C lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p' || true)"
if [ -n "$DEFAULT_QUEUE" ]; then
  python3 - "${XDG_CONFIG_HOME:-$HOME/.config}/QV71SQ/registry.ini" "$DEFAULT_QUEUE" <<'PY'
import os, sys
path, queue = sys.argv[1], sys.argv[2]
lines = open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
section, at = None, None
for i, line in enumerate(lines):
    t = line.strip()
    if t.startswith("[") and t.endswith("]"):
        section = t[1:-1].lower()
        if section == "qv3/kp":
            at = i + 1
    elif section == "qv3/kp":
        if "=" in t and t.split("=", 1)[0].strip().lower() == "cprinter":
            sys.exit(0)
        at = i + 1
if at is None:
    lines += ["[QV3/KP]", "CPrinter=" + queue]
else:
    lines.insert(at, "CPrinter=" + queue)
os.makedirs(os.path.dirname(path), exist_ok=True)
with open(path + ".new", "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
os.replace(path + ".new", path)
PY
fi

cd "$DEMO"
# A script's background job has SIGINT and SIGQUIT ignored, and QV71SQ keeps a
# signal it was started with ignored; so they are given back their default
# unless this script itself was started with them ignored. Ctrl+C or kill -INT
# then ends QV71SQ as its 結束 does.
RESTORE=()
for sig in INT QUIT; do
  [[ "$ENTRY_IGNORED" == *"SIG$sig"* ]] || RESTORE+=("--default-signal=$sig")
done
env "${RESTORE[@]}" ./QV71SQ &
app=$!
PIDS+=("$app")
# The keeper stops the demo stores once QV71SQ has ended, also when this script
# was killed before it; till then it holds the folder's lock as well.
# This script, when it ends, stops the keeper too, so the folder is free at once.
(
  while kill -0 "$app" 2>/dev/null; do sleep 0.2 9<&-; done
  kill "${STORE_PID[@]}" 2>/dev/null || true
) </dev/null >/dev/null 2>&1 &
KEEPER=("$!")
# QV71SQ's exit status is the script's (a crash included); the trap still stops the stores.
status=0
wait "$app" || status=$?
exit "$status"
