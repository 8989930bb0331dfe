// Puts the program's skin back as it was when the guard was made. A test that loads a skin of
// its own shares the process with tests whose environment loaded theirs once for the program.
#pragma once
#include "ground/CSkin.h"

class CSkinGuard
{
public:
    CSkinGuard() : m_saved(CSkin::global()) {}
    ~CSkinGuard() { CSkin::global() = m_saved; }
    CSkinGuard(const CSkinGuard&) = delete;
    CSkinGuard& operator=(const CSkinGuard&) = delete;

private:
    const CSkin m_saved;
};
