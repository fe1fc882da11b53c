# The environment emscripten's tools need on any machine. Source it from a script before running
# cmake or emcc:  . "$(dirname "$0")/lib/emscripten-env.sh"
#
# Debian's emscripten runs its optimizer with node and finds its acorn module where Debian keeps
# node modules; a node that is not Debian's does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# emcc is a Python program that needs Debian's Python modules: a Python of another installation
# first on the PATH (pyenv, a virtual environment) breaks some of its steps.
export EMSDK_PYTHON=/usr/bin/python3
