#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and ./run.sh need, when any is missing.
# Run by ./test.sh and ./run.sh. Works as root, or through sudo as a normal user.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6core5compat6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk python3 unicode-data
  tzdata
  openssl libssl-dev
  dovecot-core dovecot-pop3d dovecot-imapd
  postfix
  fetchmail isync grep
  xdg-utils desktop-file-utils libglib2.0-bin
  qtkeychain-qt6-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  # Postfix's package would ask for a mail setup and start a system mailer; the tests and the demo
  # run their own throw-away instances and need neither, so the package is left unconfigured.
  if printf '%s\n' "${missing[@]}" | grep -qx postfix; then
    printf '%s\n' "postfix postfix/main_mailer_type select No configuration" \
      "postfix postfix/mailname string localhost" | $sudo debconf-set-selections
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
