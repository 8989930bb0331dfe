// Precompiled for the library's tests and the stand-ins' and codecs' tests: GoogleTest and the
// standard headers (no Qt, which some of them do not use).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
