#!/usr/bin/env bash
# Starts or stops a private PulseAudio server with a null sink: a real,
# clocked sound card for the playback and recording tests on machines
# without one. The server lives in its own runtime directory, so it touches
# no user session.
#
#   scripts/null-sink.sh start DIR   # runtime directory DIR (created)
#   scripts/null-sink.sh stop DIR
#
# Tests reach it with XDG_RUNTIME_DIR=DIR and PULSE_SERVER=unix:DIR/pulse/native.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?runtime directory}

case "$action" in
start)
  mkdir -p "$dir"
  chmod 700 "$dir"
  export XDG_RUNTIME_DIR="$dir"
  export HOME="$dir"
  export PULSE_STATE_PATH="$dir/state"
  if ! command -v pulseaudio >/dev/null; then
    echo "null-sink: pulseaudio is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  # Root needs --system=no explicitly being allowed; -n skips the default script.
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix" >"$dir/pulseaudio.log" 2>&1 || true
  for _ in $(seq 50); do
    if [ -S "$dir/pulse/native" ]; then
      echo "null-sink: running in $dir"
      exit 0
    fi
    sleep 0.1
  done
  echo "null-sink: the PulseAudio null sink did not start; its log:" >&2
  cat "$dir/pulseaudio.log" >&2 || true
  exit 1
  ;;
stop)
  if [ -f "$dir/pulse/pid" ]; then
    pid=$(cat "$dir/pulse/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "null-sink: unknown action $action" >&2
  exit 2
  ;;
esac
