// Must not build with the module's include paths: the module cannot reach the stand-in.
#include "standin/session.h"
