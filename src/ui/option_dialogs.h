// The dialogs of the Options menu that edit the state: the output size, the window of
// the plane and the iteration limit. They work on copies and write the state only when
// the user confirms.
#pragma once

void resolution_dialog();
void location_dialog();
void iterations_dialog();
