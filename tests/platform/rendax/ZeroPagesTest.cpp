// Zero pages of an allocation given back: which pages go, and that every byte reads the same.
#include "ZeroPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kPages = 16;

// Sixteen pages of this process, all written (resident), zero but for one byte on a few.
class WrittenPages
{
public:
    explicit WrittenPages(const std::vector<size_t>& marked)
        : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))), m_marked(marked)
    {
        void* mapped = mmap(nullptr, kPages * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_bytes = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
        if (!m_bytes)
            return;
        std::memset(m_bytes, 0, kPages * m_page);
        for (size_t page : m_marked)
            m_bytes[page * m_page + m_page / 2] = 0x5A;
    }
    ~WrittenPages()
    {
        if (m_bytes)
            munmap(m_bytes, kPages * m_page);
    }
    unsigned char* Bytes() const { return m_bytes; }
    size_t PageSize() const { return m_page; }
    bool Resident(size_t page) const
    {
        unsigned char in = 0;
        return mincore(m_bytes + page * m_page, m_page, &in) == 0 && (in & 1) != 0;
    }
    // Every byte as it was written.
    bool Unchanged() const
    {
        for (size_t i = 0; i < kPages * m_page; ++i) {
            const bool marked =
                i % m_page == m_page / 2 && std::find(m_marked.begin(), m_marked.end(), i / m_page) != m_marked.end();
            if (m_bytes[i] != (marked ? 0x5A : 0))
                return false;
        }
        return true;
    }

private:
    size_t m_page;
    std::vector<size_t> m_marked;
    unsigned char* m_bytes = nullptr;
};

} // namespace

TEST(ZeroPages, OnlyWholeZeroPagesInsideTheRangeGoBack)
{
    struct Case {
        const char* name;
        std::vector<size_t> marked; // pages with a non-zero byte
        size_t from;                // range start, in bytes from the first page
        size_t length;
        std::vector<size_t> returned; // pages given back
    };
    const long page = sysconf(_SC_PAGESIZE);
    ASSERT_GT(page, 0);
    const auto p = static_cast<size_t>(page);
    const Case cases[] = {
        {"all zero, page aligned", {}, 0, kPages * p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"pages cut by the range stay", {}, 100, kPages * p - 200, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"written pages stay, runs between them go", {3, 9}, 0, 12 * p, {0, 1, 2, 4, 5, 6, 7, 8, 10, 11}},
        {"less than a page gives nothing", {}, 10, p - 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenPages pages(c.marked);
        ASSERT_NE(pages.Bytes(), nullptr);
        EXPECT_EQ(RendaxReturnZeroPages(pages.Bytes() + c.from, c.length), c.returned.size());
        for (size_t i = 0; i < kPages; ++i) {
            const bool given = std::find(c.returned.begin(), c.returned.end(), i) != c.returned.end();
            EXPECT_EQ(pages.Resident(i), !given) << "page " << i;
        }
        EXPECT_TRUE(pages.Unchanged());
    }
}

TEST(ZeroPages, AClearedBlockOfTheAllocatorReadsAndWritesAsBefore)
{
    const size_t size = 1 << 20;
    auto* block = static_cast<unsigned char*>(std::calloc(size, 1));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, size); // resident, as libavcodec leaves a context it cleared
    block[size / 2] = 7;
    EXPECT_GT(RendaxReturnZeroPagesOfBlock(block), 0u);
    EXPECT_EQ(block[size / 2], 7);
    size_t nonZero = 0;
    for (size_t i = 0; i < size; ++i)
        nonZero += block[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 1u);
    block[0] = 1; // a page given back is written as any other
    block[size - 1] = 2;
    EXPECT_EQ(block[0] + block[size - 1], 3);
    std::free(block);
    EXPECT_EQ(RendaxReturnZeroPagesOfBlock(nullptr), 0u);
}
