#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and ./run.sh need, when any is missing.
# Run by ./test.sh and ./run.sh. Works as root, or through sudo as a normal user.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config lld clang-format
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk python3 unicode-data
  poppler-utils
  tzdata
  openssl libssl-dev
  dovecot-core dovecot-pop3d dovecot-imapd
  postfix
  fetchmail isync grep
  inn2 suck
  xdg-utils desktop-file-utils libglib2.0-bin
  qtkeychain-qt6-dev
  libhunspell-dev hunspell-en-us hunspell-en-gb hunspell
  qt6-multimedia-dev
)

missing_packages() {
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
}

missing_packages
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  # Another apt or dpkg (an unattended upgrade, say) may hold the package manager's lock: wait for it
  # rather than fail at once.
  lock_wait=(-o DPkg::Lock::Timeout=600)
  if $sudo fuser /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock >/dev/null 2>&1; then
    echo "The package manager is busy; waiting up to 10 minutes for its lock."
  fi
  $sudo apt-get "${lock_wait[@]}" update -qq
  # Postfix's package would ask for a mail setup and start a system mailer; the tests and the demo
  # run their own throw-away instances and need neither, so the package is left unconfigured.
  if printf '%s\n' "${missing[@]}" | grep -qx postfix; then
    printf '%s\n' "postfix postfix/main_mailer_type select No configuration" \
      "postfix postfix/mailname string localhost" | $sudo debconf-set-selections
  fi
  # INN's package would start the machine's own news server; the tests start throw-away ones, so
  # its start scripts are told not to run while it installs. Its set-up also wants a mail alias
  # (whose rebuild fails while the mailer is unconfigured) and a host name with a domain: the
  # alias is put in place first, and a machine without a domain gets "localdomain" in inn.conf.
  policy=""
  if printf '%s\n' "${missing[@]}" | grep -qx inn2; then
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      policy=/usr/sbin/policy-rc.d
      printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
      $sudo chmod 755 "$policy"
    fi
    if [ -f /etc/aliases ] && ! grep -q '^usenet:' /etc/aliases; then
      echo "usenet: root" | $sudo tee -a /etc/aliases >/dev/null
    fi
  fi
  if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}"; then
    if [ -f /etc/news/inn.conf ] && ! grep -q '^domain:' /etc/news/inn.conf; then
      echo "domain: localdomain" | $sudo tee -a /etc/news/inn.conf >/dev/null
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive dpkg --configure -a || $sudo env DEBIAN_FRONTEND=noninteractive dpkg --configure -a
  fi
  [ -z "$policy" ] || $sudo rm -f "$policy"
  # apt can end without an error and without a package (one with no install candidate, say).
  missing_packages
  if [ ${#missing[@]} -gt 0 ]; then
    echo "install_packages: could not install: ${missing[*]}" >&2
    exit 1
  fi
fi
