// The login status the facade last passed on for each device. The library retries an offline
// device for as long as it stays away and reports every attempt; with many such devices,
// passing each repeated failure on would wake the GUI thread and redraw the device rows many
// times a second while nothing changed for the operator. A success always goes through, as it
// reopens the device's windows.
//
// The library reports from several threads, and the facade forgets a device on the GUI thread
// when it builds its rows again, so the record is locked.
#pragma once

#include <mutex>
#include <unordered_map>

class CLoginStatusFilter
{
public:
    // Whether `status` (1 logged in, 0 offline, negative the failure) is news for the device:
    // a login always is, a failure when it reads otherwise than what was passed on last. It
    // becomes what was passed on either way.
    bool passes(int device, int status);
    // `status` reached the operator by another road (a lost device shows offline).
    void note(int device, int status);
    // The device's rows are new: its next status is passed on, whatever it is.
    void forget(int device);
    void clear();

private:
    std::mutex m_mutex;
    std::unordered_map<int, int> m_passed;
};
