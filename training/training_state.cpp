/*
 * Defines the one record that the header's extern declaration refers to.
 */
#include "training_state.h"

TrainingState trainingState;
