// The hardware wrappers as a fresh process has them: no mouse driver answered yet. The
// hw layer's one reset.
#pragma once

void hw_reset();
