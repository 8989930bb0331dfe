#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "storage/XMLWindow.h"

// A tour task: a named layout of up to 64 windows, each with its channel cycle.
class XMLTask
{
public:
    static constexpr int kMaxWindows = 64;

    XMLTask(int id, const char* name, int windows);
    virtual ~XMLTask() = default;

    int createWindows(int count);
    int resizeWindows(int count);
    XMLWindow* getWindow(int slot) const;
    int setWindow(std::unique_ptr<XMLWindow> window);
    void clearWindows();
    int assign(const XMLTask* other);
    std::unique_ptr<XMLTask> clone() const;

    const char* name() const { return m_name; }
    void setName(const char* name);

    char m_name[64] = {};
    int32_t windows = 0;
    int32_t id = 0;

private:
    std::array<std::unique_ptr<XMLWindow>, kMaxWindows> m_slots;
};
