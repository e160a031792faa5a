# Sourced by the scripts that show the Windows windows: an Xvfb screen of their own (DISPLAY), with
# no window manager, and Wine's one desktop of 800 x 600 on it, where Wine draws the title bars
# itself and where window_driver.exe finds the windows. WINEPREFIX must be set;
# stop_wine_screen ends both. WINE_SCREEN_SIZE and WINE_DESKTOP_SIZE (WIDTHxHEIGHT) make both
# larger, for windows shown at a higher DPI.
start_wine_screen() {
  local log="$1" number
  exec {wine_screen_fd}<> <(:)
  Xvfb -displayfd "$wine_screen_fd" -screen 0 "${WINE_SCREEN_SIZE:-1024x768}x24" -nolisten tcp > "$log" 2>&1 &
  wine_screen_xvfb=$!
  read -r -t 30 number <&"$wine_screen_fd" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$number"
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f > /dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${WINE_DESKTOP_SIZE:-800x600}" /f > /dev/null 2>&1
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

# The DPI of Wine's screen from its next start on (Windows' LogPixels, as the display settings'
# scaling sets it: 96 is 100 %, 120 125 %, 144 150 %, 192 200 %): restarts the screen.
set_wine_dpi() {
  local dpi="$1" log="$2"
  stop_wine_screen
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
  wineserver -w
  start_wine_screen "$log"
}
