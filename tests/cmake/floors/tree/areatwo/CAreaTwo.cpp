#include "CAreaTwo.h"
#include "ground/CGround.h"
#include <vector>
