// Host SDK, as a plugin sees it.
//
// Index
//   records.h               Vector, Vector2, Vector2F, Rotator
//   game_wrapper.h          GameWrapper: freeplay, game state, local car, drawables, Execute
//   server_wrapper.h        ServerWrapper: the ball of the current game state
//   actor_wrapper.h         ActorWrapper, VehicleWrapper, CarWrapper, BallWrapper
//   cvar_manager_wrapper.h  CVarManagerWrapper: register variables and commands, run lines, log
//   cvar_wrapper.h          CVarWrapper: read, write and watch one variable
//   canvas_wrapper.h        CanvasWrapper: colours, texts, lines, projection of world points
//   plugin.h                BakkesModPlugin, PluginSettingsWindow, PluginInfo
//   backend.h               what a host implements behind the handles
//
// Not included here, for both sides to include where they need them:
//   vector_arithmetic.h     Vector sums, differences and dot products, rounded in a fixed order
//   leading_integer.h       the integer a text begins with, read as C reads it
//
// Rules of use
//   - Every handle is a cheap value with a null test (explicit operator bool). Test a handle
//     before use: a missing car, ball, game state or variable gives a handle that tests false,
//     and operations on it do nothing.
//   - Callables handed to the host (drawables, Execute, commands, change handlers) run on the
//     host's game thread. They must not own the plugin object; the host drops them all when the
//     plugin is unloaded, before the library's code goes away.
#pragma once

#include "actor_wrapper.h"
#include "canvas_wrapper.h"
#include "cvar_manager_wrapper.h"
#include "cvar_wrapper.h"
#include "game_wrapper.h"
#include "plugin.h"
#include "records.h"
#include "server_wrapper.h"
