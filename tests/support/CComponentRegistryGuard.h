// Puts the library's registered modules and receivers back when it goes. A fixture that plugs
// in parts of its own (or clears them) holds one as its first member, so the tests after it in
// the same program find the library as it registered itself.
#pragma once
#include "base/core/CComponentRegistry.h"

class CComponentRegistryGuard
{
public:
    CComponentRegistryGuard() : m_saved(CComponentRegistry::Current()) {}
    ~CComponentRegistryGuard() { CComponentRegistry::Restore(m_saved); }
    CComponentRegistryGuard(const CComponentRegistryGuard&) = delete;
    CComponentRegistryGuard& operator=(const CComponentRegistryGuard&) = delete;

private:
    const CComponentRegistry::Registration m_saved;
};
