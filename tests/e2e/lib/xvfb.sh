# Sourced by the window runs: `start_xvfb` starts a private Xvfb (1280x720) on the first free
# display from 900 up, sets `n` (the display number) and `xpid`, and waits up to 5 s for its
# socket. The caller's cleanup kills `xpid`.
start_xvfb() {
  n=$(( 900 + $$ % 90 ))
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}
