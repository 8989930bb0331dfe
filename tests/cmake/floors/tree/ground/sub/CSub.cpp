#include "../CGround.h"
