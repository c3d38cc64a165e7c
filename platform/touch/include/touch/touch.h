#pragma once
// Everything of the touch library in one include.

#include "touch/finger.h"
#include "touch/input.h"
#include "touch/sources.h"
