#pragma once
// The runner's worn-cosmetics manager lives beside the character upgrade service.
#include "economy/CharacterUpgradeService.h"
