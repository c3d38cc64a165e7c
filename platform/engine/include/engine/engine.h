#pragma once
// Everything of the engine core in one include.

#include "engine/component.h"
#include "engine/event.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transform.h"
