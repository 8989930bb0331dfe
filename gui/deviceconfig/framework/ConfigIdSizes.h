// The block size of every configuration id, from the page table and the list of ids without a
// page: what the window checks read replies against and pages size their blocks by.
#pragma once

namespace cfg {

struct IdSize {
    int id;
    int size;
};

// The block size of `id`, or 0 for an id whose replies pass at any size.
int blockSize(int id);

} // namespace cfg
