// The viewer's snapshot: the current view as a parameter file, "snapshot.txt", and the
// DAC's current colours as a palette file, "snapshot.map" (only the palette while a
// picture file is shown).
#pragma once

constexpr const char* SNAPSHOT_PARAMETERS = "snapshot.txt";
constexpr const char* SNAPSHOT_PALETTE = "snapshot.map";

// Writes both files whole (each replaces an older one only once it is complete);
// false when one could not be created or written.
bool write_snapshot();
