#pragma once
#include "api/Api.h"
