#pragma once
// Everything of the path library in one include.

#include "spline/node.h"
#include "spline/spline_attachment.h"
#include "spline/spline_computer.h"
#include "spline/spline_follower.h"
#include "spline/spline_positioner.h"
#include "spline/spline_projector.h"
