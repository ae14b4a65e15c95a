# Progress for long scripts: each step says on one line what it does while it works; its output
# goes to a log, whose last lines are shown when the step fails. Sourced by demo, install and
# package.

QV_LOG_DIR=${QV_LOG_DIR:-$(mktemp -d /tmp/qvcte-passos-XXXXXX)}

# passo "description" command... : runs the command with its output in a log of its own.
passo() {
  local descricao=$1
  shift
  local log
  log="$QV_LOG_DIR/$(printf '%02d' "$((${QV_PASSO:-0} + 1))").log"
  QV_PASSO=$((${QV_PASSO:-0} + 1))
  printf '%s ... ' "$descricao"
  if "$@" >"$log" 2>&1; then
    echo "feito"
  else
    echo "FALHOU"
    echo "--- últimas linhas de $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

# compilar "description" build-dir targets... : the build, with "N de M" kept up to date on one
# line (a terminal) or a line at each tenth of the way (a log or a pipe).
compilar() {
  local descricao=$1 pasta=$2
  shift 2
  local log
  log="$QV_LOG_DIR/$(printf '%02d' "$((${QV_PASSO:-0} + 1))")-build.log"
  QV_PASSO=$((${QV_PASSO:-0} + 1))
  local terminal=0
  [ -t 1 ] && terminal=1
  printf '%s ...' "$descricao"
  set +e
  cmake --build "$pasta" -j"$(nproc)" --target "$@" 2>&1 | tee "$log" |
    awk -v terminal="$terminal" -v descricao="$descricao" '
      match($0, /^\[([0-9]+)\/([0-9]+)\]/) {
        split(substr($0, 2, RLENGTH - 2), nm, "/")
        if (terminal == 1) {
          printf "\r%s ... %d de %d", descricao, nm[1], nm[2]; fflush()
        } else {
          decimo = int(nm[1] * 10 / nm[2])
          if (decimo > ultimo) { printf "\n  %d de %d", nm[1], nm[2]; fflush(); ultimo = decimo }
        }
      }'
  local estado=${PIPESTATUS[0]}
  set -e
  if [ "$estado" -eq 0 ]; then
    echo " - feito"
  else
    echo " - FALHOU"
    echo "--- últimas linhas de $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}
