#!/usr/bin/env bash
# A simulated scanner behind a COM port of the Wine prefix, for the Windows
# link tests:
#   sim-line.sh start DIR COMn SIM [SIM OPTIONS...]   serve COMn until stopped
#   sim-line.sh stop DIR COMn
# DIR holds the simulator's line link and process id; the prefix is $WINEPREFIX
# (Wine's own default when unset).
set -euo pipefail
action=$1 dir=$2 port=${3,,}
prefix=${WINEPREFIX:-$HOME/.wine}
line=$dir/$port.line pidfile=$dir/$port.pid
mkdir -p "$dir"

stop() {
  rm -f "$prefix/dosdevices/$port"
  if [[ -f $pidfile ]]; then
    kill "$(cat "$pidfile")" 2>/dev/null || true  # a simulator that hung up has ended already
    rm -f "$pidfile"
  fi
}

case $action in
  start)
    stop
    sim=$4
    shift 4
    setsid "$sim" --link "$line" "$@" >"$dir/$port.log" 2>&1 </dev/null &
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
    cat "$dir/$port.log" >&2
    stop
    exit 1
    ;;
  stop) stop ;;
  *)
    echo "usage: sim-line.sh start|stop DIR COMn [SIM OPTIONS...]" >&2
    exit 2
    ;;
esac
