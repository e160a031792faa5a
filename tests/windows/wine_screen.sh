# Sourced by the scripts that show the Windows windows: an Xvfb screen of their own (DISPLAY), with
# no window manager, and Wine's one desktop of 800 x 600 on it, where Wine draws the title bars
# itself and where window_driver.exe finds the windows. WINEPREFIX must be set;
# stop_wine_screen ends both.
start_wine_screen() {
  local log="$1" number
  exec {wine_screen_fd}<> <(:)
  Xvfb -displayfd "$wine_screen_fd" -screen 0 1024x768x24 -nolisten tcp > "$log" 2>&1 &
  wine_screen_xvfb=$!
  read -r -t 30 number <&"$wine_screen_fd" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$number"
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f > /dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f > /dev/null 2>&1
  # The caption buttons need Wine's Marlett, which Debian installs outside the prefix's fonts.
  cp /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/ms_sans_serif.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  # Started anew, so that Wine's desktop comes up on this screen.
  wineserver -k 2> /dev/null || true
  wineserver -p
}

stop_wine_screen() {
  wineserver -k 2> /dev/null || true
  if [ -n "${wine_screen_xvfb:-}" ]; then kill "$wine_screen_xvfb" 2> /dev/null || true; fi
}
