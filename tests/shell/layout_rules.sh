#!/usr/bin/env bash
# House rules a machine can check: SDL, curses and Xlib stay in their backends; includes point
# down (nothing below driver/ includes a driver/ header); the display family is tested in
# display/ and driver/ only; render modes go by their names; no flag that changes pixel
# results; and every source file is small enough to have one job (tables of data excepted).
set -uo pipefail
top=$2
cd "$top"
status=0
leaks=$(grep -rlE '#include *[<"](SDL|curses|ncurses)' src | grep -vE '^src/platform/(sdl|term)/' || true)
if [ -n "$leaks" ]; then
  echo "SDL or curses included outside src/platform/sdl and src/platform/term:"; echo "$leaks"; status=1
fi
xlib=$(grep -rlE '#include *<X11/' src | grep -vE '^src/platform/x11/' || true)
if [ -n "$xlib" ]; then
  echo "Xlib included outside src/platform/x11:"; echo "$xlib"; status=1
fi
# driver/ is the top: the layers below it never reach up into it.
upward=$(grep -rlE '#include *"driver/' src | grep -v '^src/driver/' || true)
if [ -n "$upward" ]; then
  echo "driver/ headers included below driver/ (includes point down only):"; echo "$upward"; status=1
fi
# The display family is decided in display/ (and chosen by the driver's start-up): the
# rest asks display_ops' mode_x() or draws through its operations.
family=$(grep -rnE 'video_type *([!=]=|[)?&|])|[!=]= *[a-z.]*video_type' src | grep -vE '^src/(display|driver)/' || true)
if [ -n "$family" ]; then
  echo "video_type tested outside display/ and driver/ (use display_ops):"; echo "$family"; status=1
fi
# The render modes have names (state/render_modes.h); a bare number hides which is meant.
bare=$(grep -rnE 'render_mode *([!=]=|[<>]=?) *[0-9]|render_mode = [0-9]' src || true)
if [ -n "$bare" ]; then
  echo "render_mode against a bare number (use the RENDER_MODE_ names):"; echo "$bare"; status=1
fi
fma=$(grep -rn -- '-march=native\|-ffast-math\|-ffp-contract=fast' CMakeLists.txt src tests bench 2>/dev/null | grep -v '^[^:]*:[0-9]*: *#' | grep -v layout_rules || true)
if [ -n "$fma" ]; then
  echo "flags that change pixel results:"; echo "$fma"; status=1
fi
most_lines=800
long=$(find src tests bench -name '*.cpp' -o -name '*.h' -o -name '*.inc' | grep -v '_data\.cpp$' |
  while read -r file; do lines=$(wc -l < "$file"); [ "$lines" -gt $most_lines ] && echo "$file: $lines lines"; done || true)
if [ -n "$long" ]; then
  echo "source files over $most_lines lines (split them by job):"; echo "$long"; status=1
fi
exit $status
