#pragma once

// Everything needed to build and run actions.
#include "engine/core/actions/Action.h"
#include "engine/core/actions/CompositeActions.h"
#include "engine/core/actions/Ease.h"
#include "engine/core/actions/InstantActions.h"
#include "engine/core/actions/IntervalActions.h"
