#pragma once
// Where a module finds a part of the library's shared state that it uses through an interface
// of its own (`Part`): the room that implements the part builds the source, the lifecycle hands
// it to the module's constructor, a test hands one that answers with its fake. The user never
// names the class behind the interface, nor includes a room above its own.
//
// The source is asked on every use and answers null while the part does not exist (before the
// library's start, after its end: the shared state goes with the library and a later start
// makes a new one); a user treats null as "not there", as it would an absent library.

#include <functional>
#include <utility>

template <typename Part>
class CPartSource
{
public:
    // A source that never has the part.
    CPartSource() = default;
    explicit CPartSource(std::function<Part*()> get) : m_get(std::move(get)) {}

    // The part, or null while it does not exist.
    Part* Get() const { return m_get ? m_get() : nullptr; }

private:
    std::function<Part*()> m_get;
};
