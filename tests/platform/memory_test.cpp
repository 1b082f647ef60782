/*
 * Exercises the global memory calls: allocating, locking, sizing and freeing blocks, and the
 * results for freed handles and oversized requests. The fixture resets the platform's memory
 * before and after every test, so no block carries over. Within a test a handle goes from
 * GlobalAlloc through GlobalLock to GlobalFree, whose 0 means success.
 */
#include "platform/kernel/lifecycle.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

class Memory : public ::testing::Test {
  protected:
    void SetUp() override { tolvex::ResetMemoryForTests(); }
    void TearDown() override { tolvex::ResetMemoryForTests(); }
};

TEST_F(Memory, BlocksAreZeroedAndKeepTheirBytesAcrossLocks) {
    // Zeroed bytes are expected even without GMEM_ZEROINIT, for all three flag sets.
    for (UINT flags :
         {UINT(GMEM_MOVEABLE | GMEM_ZEROINIT), UINT(GMEM_MOVEABLE), UINT(GMEM_FIXED)}) {
        HGLOBAL block = GlobalAlloc(flags, 1024);
        ASSERT_NE(block, 0);
        EXPECT_EQ(GlobalSize(block), 1024u);
        auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
        std::memcpy(bytes, "kept", 5);
        EXPECT_FALSE(GlobalUnlock(block));
        auto* again = static_cast<char*>(GlobalLock(block));
        EXPECT_STREQ(again, "kept");
        // The second lock is still held here, and the free must succeed all the same.
        EXPECT_EQ(GlobalFree(block), 0);
    }
}

TEST_F(Memory, LockCountAndFreedHandles) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(GlobalLock(block), nullptr);
    ASSERT_NE(GlobalLock(block), nullptr);
    EXPECT_TRUE(GlobalUnlock(block)); // still locked once
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)); // not locked at all
    EXPECT_EQ(GlobalFree(block), 0);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block); // a second free fails
    EXPECT_EQ(GlobalFree(0x7777), 0x7777);
}

TEST_F(Memory, HandlesAreDistinctAndNeverZero) {
    std::set<HGLOBAL> seen;
    for (int i = 0; i < 500; ++i) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        ASSERT_NE(block, 0);
        // Nothing is freed until all 500 blocks exist, so a handle given out twice shows up as a
        // failed insert.
        EXPECT_TRUE(seen.insert(block).second);
    }
    for (HGLOBAL block : seen)
        EXPECT_EQ(GlobalFree(block), 0);
}

TEST_F(Memory, OversizedRequestFailsAndCompactReportsRoom) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0);
    EXPECT_GT(GlobalCompact(0xFFFFFFFFu), 65536u);
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, 0);
    // A live empty block and a freed handle both report size 0.
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_EQ(GlobalFree(empty), 0);
}

} // namespace
