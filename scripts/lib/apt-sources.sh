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
