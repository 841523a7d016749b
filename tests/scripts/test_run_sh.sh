#!/usr/bin/env bash
# run.sh on stand-in programs (no build, no network): it ends with QV71SQ's own
# exit status, a crash included, with its demo stores stopped; and a second
# run.sh on a demo folder in use says so and ends non-zero without touching the
# folder, while a run on another folder goes ahead.
#   test_run_sh.sh <source root>
set -euo pipefail
SRC="$1"
WORK="$(mktemp -d)"
BG=()
finish() {
  local pid
  for pid in "${BG[@]}"; do kill "$pid" 2>/dev/null || true; done
  touch "$WORK/release" 2>/dev/null || true
  rm -rf "$WORK"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Milliseconds on the clock: waits end at a deadline, not after a count of tries.
now_ms() { local t="${EPOCHREALTIME/[.,]/}"; echo $((t / 1000)); }

# A source tree holding the real run.sh; the build, the generator and the
# programs it starts are stand-ins.
ROOT="$WORK/root"
FAKE="$WORK/build"
mkdir -p "$ROOT/scripts" "$ROOT/db" "$FAKE/src/app" "$FAKE/tools/storesim"
cp "$SRC/run.sh" "$ROOT/run.sh"
printf 'BUILD=%q\n' "$FAKE" >"$ROOT/scripts/setup.sh"
touch "$ROOT/db/schema_sqlite.sql" "$ROOT/db/seed_base.sql"
cat >"$ROOT/db/gen_demo.py" <<'PY'
import os, sys
out = sys.argv[sys.argv.index("--out") + 1]
os.makedirs(out, exist_ok=True)
for code in ("S01", "S02", "S03"):
    open(os.path.join(out, "demo_%s.sql" % code), "w").close()
PY
# The store: says its port and waits to be stopped; its process id is noted.
cat >"$FAKE/tools/storesim/qv71-storesim" <<'SH'
#!/usr/bin/env bash
echo $$ >>"$FAKE_PIDS"
echo "PORT $2"
exec sleep 300
SH
# QV71SQ: FAKE_APP says how it ends: "exit N", "segv", "wait" (until the
# file release exists, noting first that it runs), "traps" (noting the
# signals it was started with ignored, as `trap -p` lists them, then exit 0),
# or "finish" (running until SIGTERM or SIGINT, then, as work the program
# finishes first, a while later noting how many demo stores still run).
cat >"$FAKE/src/app/QV71SQ" <<'SH'
#!/usr/bin/env bash
case "$FAKE_APP" in
  exit*) exit "${FAKE_APP#exit }" ;;
  traps) trap -p INT QUIT HUP TERM >"$FAKE_WORK/traps" ;;
  finish)
    trap 'sleep 0.5; n=0; for p in $(cat "$FAKE_PIDS"); do ! kill -0 "$p" 2>/dev/null || n=$((n + 1)); done
          echo "$n" >"$FAKE_WORK/stores-left"; exit 0' TERM INT
    touch "$FAKE_WORK/running"
    while :; do sleep 0.1; done ;;
  segv) kill -SEGV $$ ;;
  wait) touch "$FAKE_WORK/running"; while [ ! -e "$FAKE_WORK/release" ]; do sleep 0.1; done ;;
esac
SH
chmod +x "$FAKE/tools/storesim/qv71-storesim" "$FAKE/src/app/QV71SQ"
export FAKE_WORK="$WORK" XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=offscreen
unset QV71SQ_QUIT_WHEN_SHOWN

# run <demo folder> <app behaviour> <pid file>: run.sh's exit status.
run() {
  local rc=0
  QV_DEMO_DIR="$1" FAKE_APP="$2" FAKE_PIDS="$3" bash "$ROOT/run.sh" >"$WORK/out" 2>"$WORK/err" || rc=$?
  return "$rc"
}
stores_stopped() {
  local pid
  for pid in $(cat "$1"); do
    ! kill -0 "$pid" 2>/dev/null || fail "$2: demo store $pid still runs"
  done
}
# until_running <pid> <its output> <what>: waits for the stand-in QV71SQ of a
# run started in the background; fails when the run ends first or never starts it.
until_running() {
  local end=$(($(now_ms) + 30000))
  while [ ! -e "$WORK/running" ] && [ "$(now_ms)" -lt "$end" ]; do
    kill -0 "$1" 2>/dev/null || fail "$3 ended early: $(cat "$2")"
    sleep 0.05
  done
  [ -e "$WORK/running" ] || fail "$3 did not start QV71SQ"
}

# The program's exit status is run.sh's; the stores are stopped either way.
for c in "exit 0:0" "exit 3:3" "segv:139"; do
  app="${c%%:*}" want="${c##*:}" rc=0
  run "$WORK/demo-status" "$app" "$WORK/pids-status" || rc=$?
  [ "$rc" = "$want" ] || fail "QV71SQ '$app': run.sh ended with $rc, not $want: $(cat "$WORK/err")"
  [ "$(wc -l <"$WORK/pids-status")" = 3 ] || fail "QV71SQ '$app': not three demo stores started"
  stores_stopped "$WORK/pids-status" "QV71SQ '$app'"
  rm -f "$WORK/pids-status"
done

# QV71SQ gets the signals as run.sh was given them: started from a terminal,
# SIGINT and SIGQUIT are not ignored (as they are in a script's background
# job), so Ctrl+C or kill -INT ends it; one ignored as under nohup stays ignored.
for c in "--default-signal=INT,QUIT,HUP:" "--ignore-signal=INT:SIGINT" "--ignore-signal=HUP:SIGHUP"; do
  rc=0
  QV_DEMO_DIR="$WORK/demo-signals" FAKE_APP=traps FAKE_PIDS="$WORK/pids-signals" \
    env "${c%%:*}" bash "$ROOT/run.sh" >"$WORK/out" 2>"$WORK/err" || rc=$?
  [ "$rc" = 0 ] || fail "run.sh $c ended with $rc: $(cat "$WORK/err")"
  got="$(sed -n "s/^trap -- '' //p" "$WORK/traps" | sort | paste -sd' ')"
  [ "$got" = "${c##*:}" ] || fail "run.sh started with env ${c%%:*}: QV71SQ started with '$got' ignored, not '${c##*:}'"
  rm -f "$WORK/traps" "$WORK/pids-signals"
done

# run.sh ended by a signal while QV71SQ runs: QV71SQ ends first, its demo
# stores only after it (what it finishes at its end may still need them).
rm -f "$WORK/running"
QV_DEMO_DIR="$WORK/demo-end" FAKE_APP=finish FAKE_PIDS="$WORK/pids-end" bash "$ROOT/run.sh" >"$WORK/out-end" 2>&1 &
ending=$!
BG+=("$ending")
until_running "$ending" "$WORK/out-end" "the run to be ended"
kill -TERM "$ending"
rc=0
wait "$ending" || rc=$?
[ "$rc" = 130 ] || fail "run.sh ended by SIGTERM with $rc, not 130: $(cat "$WORK/out-end")"
[ "$(cat "$WORK/stores-left" 2>/dev/null)" = 3 ] || fail "the demo stores were stopped before QV71SQ ended ($(cat "$WORK/stores-left" 2>/dev/null) left)"
stores_stopped "$WORK/pids-end" "run.sh ended by SIGTERM"
rm -f "$WORK/running"

# The settings file names the company the demo database names (InvHead0), in a
# new demo folder and in one an earlier demo made; a name of the operator's stays.
company() { iconv -f CP950 -t UTF-8 "$1/QV71SQ.INI" | tr -d '\r' | sed -n 's/^CustName=//p'; }
SEED_COMPANY="$(sed -n "s/^('InvHead0', '\([^']\+\)'.*/\1/p" "$SRC"/db/*.sql | sort -u)"
[ -n "$SEED_COMPANY" ] && [ "$(printf '%s\n' "$SEED_COMPANY" | wc -l)" = 1 ] || fail "not one InvHead0 in db/*.sql: $SEED_COMPANY"
[ "$(stat -c %a "$WORK/demo-status/QV71SQ.INI")" = 600 ] || fail "a new settings file is readable by others"
[ "$(company "$WORK/demo-status")" = "$SEED_COMPANY" ] || fail "a new settings file names $(company "$WORK/demo-status"), the database $SEED_COMPANY"
for c in "示範餐飲股份有限公司:$SEED_COMPANY" "自家小吃店:自家小吃店"; do
  mkdir -p "$WORK/demo-name"
  printf '[PARAM]\r\nCustName=%s\r\nAPID=QV71\r\n' "${c%%:*}" | iconv -f UTF-8 -t CP950 >"$WORK/demo-name/QV71SQ.INI"
  run "$WORK/demo-name" "exit 0" "$WORK/pids-name" || fail "a run on an earlier demo folder failed: $(cat "$WORK/err")"
  [ "$(company "$WORK/demo-name")" = "${c##*:}" ] || fail "settings file naming ${c%%:*}: now $(company "$WORK/demo-name"), not ${c##*:}"
  [ "$(stat -c %a "$WORK/demo-name/QV71SQ.INI")" = 600 ] || fail "an earlier settings file is readable by others"
  rm -rf "$WORK/demo-name" "$WORK/pids-name"
done

# Two runs on one demo folder.
DEMO="$WORK/demo"
QV_DEMO_DIR="$DEMO" FAKE_APP=wait FAKE_PIDS="$WORK/pids-first" bash "$ROOT/run.sh" >"$WORK/out-first" 2>&1 &
first=$!
BG+=("$first")
until_running "$first" "$WORK/out-first" "the first run"
listing() { (cd "$DEMO" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha1sum {} + | sort); }
before="$(listing)"
rc=0
run "$DEMO" "exit 0" "$WORK/pids-second" || rc=$?
[ "$rc" != 0 ] || fail "a second run.sh on a folder in use ended with 0"
grep -q "in use" "$WORK/err" || fail "the second run did not say the folder is in use: $(cat "$WORK/err")"
[ ! -e "$WORK/pids-second" ] || fail "the second run started demo stores"
[ "$(listing)" = "$before" ] || fail "the second run touched the demo folder"
# Another folder is not held up.
run "$WORK/demo-other" "exit 0" "$WORK/pids-other" || fail "a run on another folder failed: $(cat "$WORK/err")"

# The first run goes on undisturbed and, once ended, frees the folder.
touch "$WORK/release"
rc=0
wait "$first" || rc=$?
[ "$rc" = 0 ] || fail "the first run ended with $rc: $(cat "$WORK/out-first")"
stores_stopped "$WORK/pids-first" "the first run"
rm -f "$WORK/release"
run "$DEMO" "exit 0" "$WORK/pids-third" || fail "a run after the first ended failed: $(cat "$WORK/err")"

# run.sh killed outright while QV71SQ runs: the folder stays locked as long as
# QV71SQ runs, and once it has ended its stores are stopped and the folder is free.
rm -f "$WORK/running" "$WORK/release"
QV_DEMO_DIR="$DEMO" FAKE_APP=wait FAKE_PIDS="$WORK/pids-killed" bash "$ROOT/run.sh" >"$WORK/out-killed" 2>&1 &
killed=$!
BG+=("$killed")
until_running "$killed" "$WORK/out-killed" "the run to be killed"
kill -KILL "$killed"
wait "$killed" 2>/dev/null || true
rc=0
run "$DEMO" "exit 0" "$WORK/pids-over" || rc=$?
[ "$rc" != 0 ] || fail "a second run.sh took over the folder while QV71SQ of a killed run.sh still ran"
grep -q "in use" "$WORK/err" || fail "the run after the killed one did not say the folder is in use: $(cat "$WORK/err")"
[ ! -e "$WORK/pids-over" ] || fail "the run after the killed one started demo stores"
touch "$WORK/release"
end=$(($(now_ms) + 30000))
until run "$DEMO" "exit 0" "$WORK/pids-after"; do
  [ "$(now_ms)" -lt "$end" ] || fail "the folder stayed locked after QV71SQ of the killed run.sh ended: $(cat "$WORK/err")"
  rm -f "$WORK/pids-after"
  sleep 0.2
done
# Orphans of the killed script: their stop is seen once the system has reaped them.
end=$(($(now_ms) + 10000))
for pid in $(cat "$WORK/pids-killed"); do
  while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt "$end" ]; do sleep 0.1; done
done
stores_stopped "$WORK/pids-killed" "the killed run, once QV71SQ ended"
echo "run.sh: exit status and demo folder lock as expected"
