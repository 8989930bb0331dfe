// The block size of every configuration id: the one list the window checks read replies
// against and pages size their blocks by.
#pragma once

namespace cfg {

struct IdSize {
    int id;
    int size;
};

// Every id whose replies are held to a size, in id order.
const IdSize* idSizes(int& count);
// The block size of `id`, or 0 for an id whose replies pass at any size.
int blockSize(int id);

} // namespace cfg
