# Work that scripts/test and the scripts it runs share, done once per run: a script that runs
# another exports what it has done, and the other does not do it again. Run alone, each script
# does all of it. Source it from a script in the repository's root:  . scripts/lib/once-per-run.sh
#
#   install_deps [--windows] [--web] [--package]
#       scripts/install-deps, unless this run has installed each of those sets (and the Linux
#       build's own) already.
#   build_preset PRESET [TARGET...]
#       cmake --preset PRESET and cmake --build --preset PRESET (only the targets, where given),
#       unless this run has built the whole preset already. Without targets, it counts as built.
#   preset_built PRESET
#       whether this run has built the whole preset already.

install_deps() {
  local set needed=0
  for set in linux "$@"; do
    case " ${QUELMARA_DEPS_INSTALLED:-} " in
      *" $set "*) ;;
      *) needed=1 ;;
    esac
  done
  if [ "$needed" -eq 0 ]; then return 0; fi
  scripts/install-deps "$@"
  for set in linux "$@"; do QUELMARA_DEPS_INSTALLED="${QUELMARA_DEPS_INSTALLED:-} $set"; done
  export QUELMARA_DEPS_INSTALLED
}

preset_built() {
  case " ${QUELMARA_PRESETS_BUILT:-} " in
    *" $1 "*) return 0 ;;
    *) return 1 ;;
  esac
}

build_preset() {
  local preset="$1"
  shift
  if preset_built "$preset"; then return 0; fi
  cmake --preset "$preset"
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
    export QUELMARA_PRESETS_BUILT="${QUELMARA_PRESETS_BUILT:-} $preset"
  fi
}
