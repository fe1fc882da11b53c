# Reads apt's own package sources on this machine, so that no archive address is ever kept in the
# project. Source it from a script:  . "$(dirname "$0")/lib/apt-sources.sh"

# Prints the path of each file apt reads its sources from: the one-line list and the files of the
# parts folder in either format (*.list one-line, *.sources deb822).
apt_source_files() {
  local list parts file
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  if [ -f "$list" ]; then echo "$list"; fi
  for file in "$parts"*.list "$parts"*.sources; do
    if [ -f "$file" ]; then echo "$file"; fi
  done
}

# Prints every binary-package ('deb') entry as a source-package ('deb-src') entry, one-line
# entries from *.list files when FORMAT is "list", deb822 stanzas from *.sources files when it is
# "sources".
apt_deb_entries_as_deb_src() {
  local format="$1" file
  apt_source_files | while read -r file; do
    case "$format:$file" in
      list:*.list)
        sed -n 's/^[[:space:]]*deb[[:space:]]\{1,\}/deb-src /p' "$file" ;;
      sources:*.sources)
        awk 'BEGIN { RS = ""; FS = "\n" }
             { out = ""; binary = 0
               for (i = 1; i <= NF; i++) {
                 line = $i
                 if (tolower(line) ~ /^types:/) {
                   if (line ~ /[: \t]deb([ \t]|$)/) binary = 1
                   line = "Types: deb-src"
                 }
                 out = out line "\n"
               }
               if (binary) printf "%s\n", out }' "$file" ;;
    esac
  done
}

# Prints the address of the first archive apt takes a release's main packages from (a 'deb' entry
# whose suite is a release name, not -updates or -security).
apt_release_mirror() {
  local file
  apt_source_files | while read -r file; do
    case "$file" in
      *.list)
        awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                           if ($(i + 1) !~ /[-\/]/) print $i }' "$file" ;;
      *.sources)
        awk 'BEGIN { RS = ""; FS = "\n" }
             { binary = 0; uri = ""; release = 0
               for (i = 1; i <= NF; i++) {
                 if (tolower($i) ~ /^types:/ && $i ~ /[: \t]deb([ \t]|$)/) binary = 1
                 if (tolower($i) ~ /^uris:/) { split($i, f, /[ \t]+/); uri = f[2] }
                 if (tolower($i) ~ /^suites:/) {
                   n = split($i, f, /[ \t]+/)
                   for (j = 2; j <= n; j++) if (f[j] != "" && f[j] !~ /[-\/]/) release = 1
                 }
                 if (tolower($i) ~ /^enabled:[ \t]*no/) binary = 0
               }
               if (binary && release && uri != "") print uri }' "$file" ;;
    esac
  done | head -n 1
}

# Makes sure apt knows the source package PACKAGE at VERSION: where it does not yet, adds a source
# entry ('deb-src') for each archive apt already takes binary packages from, and updates apt's lists.
apt_ensure_source_package() {
  local package="$1" version="$2" format entries parts
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  if apt-cache showsrc "$package" 2>/dev/null | grep -qxF "Version: $version"; then return 0; fi
  eval "$(apt-config shell parts Dir::Etc::sourceparts/d)"
  for format in list sources; do
    entries="$(apt_deb_entries_as_deb_src "$format")"
    if [ -n "$entries" ]; then
      printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "${parts}quelmara-deb-src.$format" > /dev/null
    fi
  done
  "${sudo_cmd[@]}" apt-get update
}

# Downloads the source package PACKAGE at VERSION into the folder TARGET and unpacks it there with
# dpkg-source (into TARGET/<package>-<upstream version>).
apt_unpack_source_package() {
  local package="$1" version="$2" target="$3"
  apt_ensure_source_package "$package" "$version"
  mkdir -p "$target"
  (cd "$target" && apt-get source --download-only "$package=$version" &&
    dpkg-source --no-check -x "${package}_${version#*:}.dsc")
}
