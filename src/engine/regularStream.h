#pragma once

#include "sdlHandles.h"

// An SDL stream over the regular file at path, opened as openRegularFile opens it (never
// blocking) and read through the C library's buffered stream, as SDL's own file streams are;
// null when openRegularFile gives no descriptor or the stream cannot be made. Engine sources only.
RWopsPtr openRegularStream(const char* path);
