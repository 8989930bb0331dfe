#pragma once
// The slot of a library-wide object that is created on first use and released at shut-down.
// Reading an existing object takes no lock; creating and taking it out are serialised, so two
// threads that ask at once get one object.

#include <QMutex>

#include <atomic>

template <typename T>
class CLazyInstance
{
public:
    CLazyInstance() = default;
    CLazyInstance(const CLazyInstance&) = delete;
    CLazyInstance& operator=(const CLazyInstance&) = delete;

    // The object, made by `make` (returning a new T*) when there is none yet.
    template <typename Make>
    T* Get(Make make)
    {
        T* object = m_object.load(std::memory_order_acquire);
        if (object)
            return object;
        QMutexLocker lock(&m_mutex);
        object = m_object.load(std::memory_order_acquire);
        if (!object) {
            object = make();
            m_object.store(object, std::memory_order_release);
        }
        return object;
    }

    // The object when it exists, else null; never creates one.
    T* Existing() const { return m_object.load(std::memory_order_acquire); }

    // Empties the slot and hands the object (or null) to the caller, who deletes it.
    T* Take()
    {
        QMutexLocker lock(&m_mutex);
        return m_object.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    QMutex m_mutex;
    std::atomic<T*> m_object{nullptr};
};
