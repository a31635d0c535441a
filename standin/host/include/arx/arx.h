// Everything a module sees of the host.
#pragma once

#include "arx/ads.h"
#include "arx/db.h"
#include "arx/ed.h"
#include "arx/ge.h"
#include "arx/mfc.h"
#include "arx/platform.h"
#include "arx/rx.h"
