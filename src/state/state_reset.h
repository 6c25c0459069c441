// The state layer as a fresh process has it: a freshly started ProgramState and no
// batch option given. The state layer's one reset.
#pragma once

void state_reset();
