// The renderers' own state as a fresh process has it: no first-pass limit learnt yet,
// the thread count left to the environment, no deep view asked for. The engine layer's
// one reset.
#pragma once

void engine_reset();
