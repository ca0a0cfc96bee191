# Sourced by the panel benchmarks: the programs they need, a scratch folder, the simulated head
# on a pseudo-terminal and the panel's settings pointing at it (offscreen platform).
#   bench_require PROGRAM...        ends the script when one is not built
#   bench_start_head [HEAD OPTION]... starts korva-headsim in "$work", sets head_pid, waits for
#                                   its link, and points the panel's settings at it
# The script's EXIT trap should call bench_cleanup, which stops head and panel ($panel_pid).

build=${BUILD:-build}
panel="$build/app/korva-control"
headsim="$build/tools/headsim/korva-headsim"
work=$(mktemp -d)
head_pid=""
panel_pid=""

bench_require() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
  done
}

bench_cleanup() {
  [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null
  [ -n "$head_pid" ] && kill "$head_pid" 2>/dev/null
  rm -rf "$work"
}

bench_start_head() {
  "$headsim" --link "$work/head" --log "$work/head.log" "$@" >/dev/null &
  head_pid=$!
  for _ in $(seq 50); do [ -e "$work/head" ] && break; sleep 0.1; done
  export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/Lumivex"
  printf '[Settings]\nCOM-Port=%s\n' "$work/head" >"$XDG_CONFIG_HOME/Lumivex/KORVA Control Deluxe.ini"
}
