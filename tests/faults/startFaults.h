#pragma once

// Faults injected into the start of the font and picture libraries, which no real machine refuses
// on demand. Every start goes to the real library unless a fault is armed.
namespace startfaults {

enum class Library { FONTS, PICTURES };

// The next start of that library fails, as a library that cannot start fails, with an SDL error
// text of its own; any earlier fault is disarmed.
void arm(Library library);
// No fault from now on.
void disarm();

}  // namespace startfaults
