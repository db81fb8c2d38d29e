#pragma once
// Every action in one include.

#include "engine/core/action.h"
#include "engine/core/action_composite.h"
#include "engine/core/action_instant.h"
#include "engine/core/action_interval.h"
#include "engine/widgets/progress_timer.h"
