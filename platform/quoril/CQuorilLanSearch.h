// LAN search and the address change without login, both over UDP.
#ifndef QUORIL_CQUORILLANSEARCH_H
#define QUORIL_CQUORILLANSEARCH_H

#include "Quoril.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quoril {

class CQuorilLanSearch
{
public:
    explicit CQuorilLanSearch(std::vector<std::pair<std::string, int>> targets) : m_targets(std::move(targets)) {}

    // Asks every target and calls onRecord once per device that answers within waitMs.
    // 0, or an error when no datagram could be sent.
    int Search(int waitMs, const std::function<void(const QuorilLanRecord&)>& onRecord) const;
    // The same question under another vendor's magic: every successful answer's fields (after
    // the result), as they came, in the order they came.
    int SearchAnswers(int waitMs, uint32_t magic,
                      const std::function<void(const unsigned char*, size_t)>& onAnswer) const;
    // Changes a device's network settings, proving the password with the device's nonce.
    // 0 or the device's (or a local) error.
    int ChangeNetConfig(const QuorilNetConfig& block, int waitMs) const;

private:
    std::vector<std::pair<std::string, int>> m_targets;
};

} // namespace quoril

#endif
