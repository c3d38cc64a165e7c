#pragma once
// Everything of the injection library in one include.

#include "inject/container.h"
#include "inject/installer.h"
#include "inject/scene_context.h"
#include "inject/signal_bus.h"
#include "inject/types.h"
