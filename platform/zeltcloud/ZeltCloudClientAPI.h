// Cloud client: account device list, cloud device add/change/delete and the update
// check, spoken as HTTP+JSON to the cloud service named at initialisation.
//
// Every call blocks its caller for at most the time-out given to ZeltCloudClient_Init.
// Results: 1 or more (or a count) on success; a negative ZELTCLOUD_ERR_* code on failure.
// All records are plain fixed-size structs; texts are UTF-8, terminated within their field.
#pragma once

#include <stdint.h>

#if defined(ZELTCLOUD_BUILDING)
#define ZELTCLOUD_API __attribute__((visibility("default")))
#else
#define ZELTCLOUD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZELTCLOUD_ERR_GENERIC = -1,      // bad argument or a failure the service did not explain
    ZELTCLOUD_ERR_NOT_INIT = -2,     // no service address configured (Init not called or failed)
    ZELTCLOUD_ERR_RESOLVE = -3,      // the service's host name could not be resolved
    ZELTCLOUD_ERR_CONNECT = -4,      // the service refused or could not be reached
    ZELTCLOUD_ERR_IO = -5,           // the connection broke during the exchange
    ZELTCLOUD_ERR_BAD_REPLY = -6,    // the answer was not a well-formed reply
    ZELTCLOUD_ERR_TOO_LONG = -7,     // a text of the answer that must be whole does not fit its field
    ZELTCLOUD_ERR_TIMEOUT = -12,     // no complete answer within the time-out
    ZELTCLOUD_ERR_NO_USER = -21,     // the service knows no such account
    ZELTCLOUD_ERR_BAD_PASSWORD = -22 // the account's password was wrong
};

// One device of a cloud account, also the record of a device change.
typedef struct ZeltCloud_DeviceRecord {
    char serial[20];
    char name[128];
    char user[16];
    char password[16];
} ZeltCloud_DeviceRecord;

// A request to add a device to the cloud account.
typedef struct ZeltCloud_AddDeviceRequest {
    char serial[32];
    char name[64];
    char reserved[64];
    char address[32];
    char port[32];
    char user[16];
    char password[16];
} ZeltCloud_AddDeviceRequest;

// The update question and its answer.
typedef struct ZeltCloud_UpdateRecord {
    int32_t status;   // out: the service's answer (above 0: a newer version exists)
    char version[32]; // in: the running version; out: the newest version
    char url[128];    // out: where the installer can be downloaded
    char notes[1024]; // out: release notes
} ZeltCloud_UpdateRecord;

// Size of the update parameter block: text at offset 4 is the product line, text at
// offset 68 the build stamp; the rest is zero.
#define ZELTCLOUD_UPDATE_PARAM_SIZE 71936
#define ZELTCLOUD_UPDATE_PARAM_PRODUCT_OFFSET 4
#define ZELTCLOUD_UPDATE_PARAM_BUILD_OFFSET 68

// Remembers the service address ("host" or "host:port"; a port in the text wins over
// `port`) and the time-out in milliseconds, then checks that the service accepts a
// connection. 1 on success.
//
// With "https://" in front of the address every exchange is TLS: the service's certificate
// must chain to the system CA store (or the CA file set below) and name the host of the
// address, or the call fails with ZELTCLOUD_ERR_CONNECT; nothing is then sent in plain text.
// "http://" or no scheme speaks plain HTTP as before.
ZELTCLOUD_API int ZeltCloudClient_Init(const char* server, int port, int timeoutMs);

// A PEM file of CA certificates trusted in addition to the system store, for a private
// deployment of the service; NULL or "" trusts the system store only. Kept across
// Cleanup and Init, and read at each TLS connection: only a regular file of at most 8 MB,
// never waiting on a pipe. A file that is refused, cannot be read or holds no certificate
// makes every TLS connection fail with ZELTCLOUD_ERR_CONNECT, with a warning naming it.
ZELTCLOUD_API void ZeltCloudClient_SetCaFile(const char* path);

// Forgets the service address.
ZELTCLOUD_API void ZeltCloudClient_Cleanup(void);

// Fills at most `capacity` records of the account's devices; returns the number filled.
ZELTCLOUD_API int ZeltCloudClient_GetDeviceByUserName(ZeltCloud_DeviceRecord* out, int capacity, const char* user,
                                                      const char* password);

ZELTCLOUD_API int ZeltCloudClient_AddDevice(const ZeltCloud_AddDeviceRequest* request, const char* user,
                                            const char* password);

ZELTCLOUD_API int ZeltCloudClient_ChangeDevInfo(const ZeltCloud_DeviceRecord* record, const char* user,
                                                const char* password);

ZELTCLOUD_API int ZeltCloudClient_DeleteDevice(const char* serial, const char* user, const char* password);

// `params` is a block of ZELTCLOUD_UPDATE_PARAM_SIZE bytes; `kind` selects the product family.
// A negative result means the question could not be asked or answered; otherwise the
// record is filled and its status is returned. An answer whose url does not fit the record
// (127 bytes) is refused with ZELTCLOUD_ERR_TOO_LONG: a cut address names another file.
ZELTCLOUD_API int ZeltCloudClient_TestUpdate(ZeltCloud_UpdateRecord* record, const void* params, int kind);

// The same question to the update service at `server` (as for Init), without touching the
// address remembered by Init: the account's calls keep going to the account's service.
ZELTCLOUD_API int ZeltCloudClient_TestUpdateAt(const char* server, int port, int timeoutMs,
                                               ZeltCloud_UpdateRecord* record, const void* params, int kind);

#ifdef __cplusplus
}

static_assert(sizeof(ZeltCloud_DeviceRecord) == 180, "device record layout");
static_assert(sizeof(ZeltCloud_AddDeviceRequest) == 256, "add request layout");
static_assert(sizeof(ZeltCloud_UpdateRecord) == 1188, "update record layout");
#endif
