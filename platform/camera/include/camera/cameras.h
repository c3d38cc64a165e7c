#pragma once
// Everything of the cameras library in one include.

#include "camera/brain.h"
#include "camera/camera.h"
#include "camera/noise.h"
#include "camera/virtual_camera.h"
