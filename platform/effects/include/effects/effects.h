#pragma once
// Everything of the effects stand-ins in one include.

#include "effects/animator.h"
#include "effects/audio.h"
#include "effects/constraints.h"
#include "effects/debug_console.h"
#include "effects/gradient.h"
#include "effects/hair_bones.h"
#include "effects/haptics.h"
#include "effects/material.h"
#include "effects/mesh.h"
#include "effects/paint.h"
#include "effects/particles.h"
#include "effects/pool.h"
#include "effects/renderer.h"
#include "effects/sprite_renderer.h"
#include "effects/text_mesh.h"
#include "effects/tweens.h"
