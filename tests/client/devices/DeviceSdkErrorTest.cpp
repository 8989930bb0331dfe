#include "devices/DeviceSdkError.h"

#include "Quoril.h"
#include "api/PelkClient.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

int Dh(uint32_t n)
{
    return static_cast<int32_t>(0x80000000u + n);
}

struct Case {
    int code;
    int kind;
    int expected;
};

} // namespace

TEST(DeviceSdkError, QuorilTable)
{
    const Case cases[] = {
        // clang-format off
        {0, 0, 1},       {5, 0, 1},        {-10000, 0, -25}, {-10001, 0, -11}, {-10002, 0, -1},
        {-10005, 0, -4}, {-10007, 0, -2},  {-11000, 0, -25}, {-11001, 0, -25}, {-11200, 0, -10},
        {-11202, 0, -10}, {-11201, 0, -21}, {-11300, 0, -15}, {-11301, 0, -7},  {-11314, 0, -7},
        {-11315, 0, -7}, {-11302, 0, -8},  {-11303, 0, -27}, {-11304, 0, -28}, {-11307, 0, -3},
        {-11400, 0, -100}, {-11401, 0, -100}, {-11404, 0, -40}, {-11405, 0, -41}, {-11613, 0, -4},
        {-11700, 0, -42}, {-12345, 0, 0},
        // A malformed or oversized answer is a plain failure, never "applies after a restart".
        {QUORIL_ERR_PROTOCOL, 0, -1}, {QUORIL_ERR_MESSAGE_TOO_LONG, 0, -1}, {QUORIL_ERR_BUFFER_TOO_SMALL, 0, -1},
        // An account refusal keeps the device's reason for the operator.
        {QUORIL_ERR_ACCOUNT_USER_EXISTS, 0, -1006}, {QUORIL_ERR_ACCOUNT_GROUP_EXISTS, 0, -1007},
        {QUORIL_ERR_ACCOUNT_NO_SUCH_USER, 0, -1008}, {QUORIL_ERR_ACCOUNT_WRONG_PASSWORD, 0, -1009},
        {QUORIL_ERR_ACCOUNT_NO_SUCH_GROUP, 0, -1010}, {QUORIL_ERR_ACCOUNT_RESERVED_USER, 0, -1011},
        {QUORIL_ERR_ACCOUNT_GROUP_HAS_USERS, 0, -1013},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapDeviceSdkError(c.code, c.kind), c.expected) << "code " << c.code;
}

// Every account rule a device enforces reaches the operator as its own reason, not as a plain
// failure of the request.
TEST(DeviceSdkError, EveryAccountRefusalKeepsItsReason)
{
    const Case cases[] = {
        {QUORIL_ERR_ACCOUNT_RIGHT_NOT_ALLOWED, 0, PELK_ERR_ACCOUNT_RIGHT_NOT_ALLOWED},
        {QUORIL_ERR_ACCOUNT_TOO_MANY_USERS, 0, PELK_ERR_ACCOUNT_TOO_MANY_USERS},
        {QUORIL_ERR_ACCOUNT_TOO_MANY_GROUPS, 0, PELK_ERR_ACCOUNT_TOO_MANY_GROUPS},
        {QUORIL_ERR_ACCOUNT_TOO_MANY_RIGHTS, 0, PELK_ERR_ACCOUNT_TOO_MANY_RIGHTS},
        {QUORIL_ERR_ACCOUNT_BAD_NAME, 0, PELK_ERR_ACCOUNT_BAD_NAME},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapDeviceSdkError(c.code, c.kind), c.expected) << "code " << c.code;
        EXPECT_EQ(MapDeviceSdkFailure(c.code, c.kind), c.expected) << "code " << c.code;
    }
}

TEST(DeviceSdkError, DhTable)
{
    const Case cases[] = {
        {0, 3, 1},         {Dh(1), 3, 1},     {-1, 3, 0},       {Dh(3), 3, -25},  {Dh(79), 3, -25}, {Dh(4), 3, -1},
        {Dh(7), 3, -1},    {Dh(5), 3, -10},   {Dh(8), 3, -11},  {Dh(29), 3, -11}, {Dh(25), 3, -15}, {Dh(148), 3, -15},
        {Dh(379), 3, -15}, {Dh(100), 3, -7},  {Dh(150), 3, -7}, {Dh(151), 3, -7}, {Dh(101), 3, -8}, {Dh(147), 3, -8},
        {Dh(104), 3, -27}, {Dh(105), 3, -28}, {Dh(107), 3, -3}, {Dh(108), 3, -3}, {Dh(9999), 3, 0}, {42, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapDeviceSdkError(c.code, c.kind), c.expected) << "code " << c.code;
}

TEST(DeviceSdkError, OtherKindsHaveNoTable)
{
    for (int code : {0, 1, -1, -11301})
        EXPECT_EQ(MapDeviceSdkError(code, 2), 0);
}

// An SDK that fails but leaves its last error at 0 (or a success code) must not report success.
TEST(DeviceSdkError, FailureNeverMapsToSuccess)
{
    const Case cases[] = {{0, 0, -1}, {7, 0, -1}, {0, 3, -1}, {Dh(1), 3, -1}, {-11301, 0, -7}, {-12345, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MapDeviceSdkFailure(c.code, c.kind), c.expected) << "code " << c.code << " kind " << c.kind;
}
