# Sourced by the scripts that run the Windows programs under Wine.
#
# new_wine_prefix DIR SERVER-LOG: a fresh Wine prefix in DIR, so that no COM
# mapping or setting of an earlier run is in the way, served by one persistent
# server whose output goes to SERVER-LOG. The caller stops the server
# (`wineserver -k`) when it is done.
new_wine_prefix() {
  # No Mono or Gecko: nothing here needs them, and their installers would ask on a display.
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  # A server left by an interrupted run would hold the old prefix.
  [[ -d $WINEPREFIX ]] && { wineserver -k 2>/dev/null || true; }
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # One server for the whole run: without it every program started under Wine
  # starts its own, which makes each test take seconds. It comes first, as it
  # refuses to start beside the short-lived one that setting up the prefix
  # would leave behind. It opens the simulator's pseudo-terminals for the
  # programs and so takes their hang-ups, on which it lists all its objects:
  # that goes to the log.
  wineserver -p >"$2" 2>&1
  wine wineboot -i >/dev/null 2>&1
  # The dialogs' face (SimSun, 宋体) comes out as Debian's CJK font.
  local face
  for face in SimSun 宋体; do
    LANG=C.UTF-8 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null
  done
}
