/*
 * Resets the program state and the batch options, which do not depend on each other.
 */
#include "state/state_reset.h"

#include "state/batch_options.h"
#include "state/program_state.h"

void state_reset() {
    fresh_program_state();
    reset_batch_options();
}
