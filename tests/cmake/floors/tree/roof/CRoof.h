#pragma once
#include "areaone/CAreaOne.h"
#include "ground/CGround.h"
