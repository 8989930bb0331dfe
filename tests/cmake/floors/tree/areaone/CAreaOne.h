#pragma once
// Areas of one floor show each other's pieces.
#include "areatwo/CAreaTwo.h"
#include "ground/CGround.h"
