#pragma once
// Everything of the physics stand-in in one include.

#include "physics/character_controller.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "physics/world.h"
