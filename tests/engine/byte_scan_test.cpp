#include "simd/find_byte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quildor {
namespace {

// The scan finds what memchr finds: the first of the byte, at every place
// and length, on either side of the sixteen-byte steps, or nothing.
TEST(ByteScan, FindsTheFirstOfTheByteAsMemchrDoes) {
    std::string block(80, 'a');
    for (std::size_t length = 0; length <= 70; ++length) {
        for (std::size_t start = 0; start < 8; ++start) {
            const char* begin = block.data() + start;
            EXPECT_EQ(FindByte(begin, begin + length, '\n'), nullptr);
            for (std::size_t at = 0; at < length; ++at) {
                block[start + at] = '\n';
                if (at + 3 < length) block[start + at + 3] = '\n';
                EXPECT_EQ(FindByte(begin, begin + length, '\n'), std::memchr(begin, '\n', length))
                    << length << " " << start << " " << at;
                block.assign(80, 'a');
            }
        }
    }
    const std::string high = "\x80\xff\x1a";
    EXPECT_EQ(FindByte(high.data(), high.data() + 3, '\x1a'), high.data() + 2);
    EXPECT_EQ(FindByte(high.data(), high.data() + 3, '\xff'), high.data() + 1);
}

}  // namespace
}  // namespace quildor
