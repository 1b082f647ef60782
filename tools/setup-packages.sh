# Sourced by test.sh and run.sh: installs the Debian packages the build and tests need.
TOLVEX_PACKAGES=(
  cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libxi-dev libxtst-dev libx11-dev libxrandr-dev libinih-dev
  xvfb xdotool x11-apps x11-utils x11-xserver-utils x11-xkb-utils imagemagick sxhkd xbindkeys
  desktop-file-utils groff man-db dpkg-dev lintian openbox wmctrl socat
  libfontconfig-dev fonts-dejavu-core fonts-ipafont-gothic fonts-symbola
  clang libclang-rt-14-dev llvm
  util-linux
  nlohmann-json3-dev sway xwayland wtype foot
  libsystemd-dev dbus-daemon dbus-bin dunst libstartup-notification0-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  kwin-wayland xdg-desktop-portal xdg-desktop-portal-kde plasma-wayland-protocols
  libglib2.0-dev librsvg2-dev xsettingsd
)

ensure_packages() {
  local missing=()
  for p in "${TOLVEX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}
