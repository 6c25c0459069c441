/*
 * Keeps the one set of batch options; a reset assigns defaults into it, so references stay good.
 */
#include "state/batch_options.h"

namespace {
BatchOptions g_options;
}

BatchOptions& batch_options() { return g_options; }

void reset_batch_options() { g_options = BatchOptions{}; }
