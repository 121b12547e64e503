#!/usr/bin/env bash
# A simulated scanner behind a COM port of the Wine prefix, for the Windows
# tests:
#   sim-line.sh start DIR COMn SIM [SIM OPTIONS...]   serve COMn until stopped
#   sim-line.sh stop DIR COMn
# DIR holds the simulator's line link, process id, log (sim-comn.log) and
# memories (sim-comn.mem, saved after each session); each start serves a blank
# unit. The files are not named comn.*, which Windows takes for the port. The
# prefix is $WINEPREFIX (Wine's own default when unset).
set -euo pipefail
action=$1 dir=$2 port=${3,,}
prefix=${WINEPREFIX:-$HOME/.wine}
files=$dir/sim-$port
line=$files.line pidfile=$files.pid memory=$files.mem log=$files.log
mkdir -p "$dir"

stop() {
  rm -f "$prefix/dosdevices/$port"
  if [[ -f $pidfile ]]; then
    local pid
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true  # a simulator that hung up has ended already
    # It saves its memories on the way out: wait for that, up to five seconds.
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$pidfile"
  fi
}

case $action in
  start)
    stop
    rm -f "$memory"
    sim=$4
    shift 4
    setsid "$sim" --link "$line" --memory "$memory" "$@" >"$log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    # The link appears once the simulator serves; give up after ten seconds.
    for _ in $(seq 100); do
      if [[ -e $line ]]; then
        ln -sfn "$line" "$prefix/dosdevices/$port"
        exit 0
      fi
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    echo "sim-line.sh: the simulator did not serve $port:" >&2
    cat "$log" >&2
    stop
    exit 1
    ;;
  stop) stop ;;
  *)
    echo "usage: sim-line.sh start|stop DIR COMn [SIM OPTIONS...]" >&2
    exit 2
    ;;
esac
