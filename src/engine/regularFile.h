#pragma once

// Opening the files the program reads by name (settings, word lists, pictures, the font), so
// that none of them can hang it: a FIFO without a writer, a terminal or a device would block a
// plain open, or every read after it, for good.

// A descriptor open for reading on the regular file at path, following links; -1, with nothing
// left open, when the path cannot be opened or names anything else. Never blocks; the caller
// closes it.
int openRegularFile(const char* path);
