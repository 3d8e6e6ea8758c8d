# Shared by the desktop tests (sourced): a failure message, a private X server on the first
# free display number, and the clean-up of the X server, the program and the test's folder.
# Set `work` to the test's temporary folder and `program_pid` to the started program.
xvfb_pid=""
program_pid=""
fail() { echo "FAILED: $*" >&2; exit 1; }
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb and exports its DISPLAY; the program's Qt then uses it rather than offscreen.
start_x_server() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}
