// The heap check that runs before each key of the menus: a damaged heap beeps twice and
// says so on the menu bar, naming a slot buffer that is itself bad. It never stops the
// program.
#pragma once

void check_heap();
