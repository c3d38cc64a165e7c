#pragma once
// Everything of the tween library in one include (UI and task helpers live in their own headers).

#include "tween/ease.h"
#include "tween/shortcuts.h"
#include "tween/tween.h"
