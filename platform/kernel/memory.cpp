// Global memory blocks behind 16-bit handles.
#include "platform/kernel/lifecycle.h"
#include "platform/win16.h"

#include <memory>
#include <new>
#include <unistd.h>
#include <unordered_map>

namespace {

// The largest block the Windows 3.x enhanced-mode heap hands out; also keeps a wild
// request from zeroing gigabytes.
constexpr DWORD kLargestBlock = 0x00FF0000;

struct Block {
    std::unique_ptr<std::byte[]> bytes;
    DWORD size = 0;
    unsigned locks = 0;
};

struct Heap {
    std::unordered_map<HGLOBAL, Block> blocks;
    HGLOBAL nextHandle = 1;
};

Heap& heap() {
    static Heap instance;
    return instance;
}

HGLOBAL FreeHandle(Heap& h) {
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        HGLOBAL candidate = h.nextHandle;
        h.nextHandle = HGLOBAL(h.nextHandle == 0xFFFF ? 1 : h.nextHandle + 1);
        if (!h.blocks.count(candidate))
            return candidate;
    }
    return 0;
}

Block* Find(HGLOBAL handle) {
    auto it = heap().blocks.find(handle);
    return it == heap().blocks.end() ? nullptr : &it->second;
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
    if (bytes > kLargestBlock)
        return 0;
    Heap& h = heap();
    HGLOBAL handle = FreeHandle(h);
    if (handle == 0)
        return 0;
    Block block;
    // Every block starts zeroed, GMEM_ZEROINIT or not: no stale bytes ever leak.
    block.bytes.reset(new (std::nothrow) std::byte[bytes ? bytes : 1]());
    if (!block.bytes)
        return 0;
    block.size = bytes;
    h.blocks.emplace(handle, std::move(block));
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
    Block* block = Find(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Block* block = Find(handle);
    if (!block || block->locks == 0)
        return FALSE;
    --block->locks;
    return block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    return heap().blocks.erase(handle) ? 0 : handle;
}

DWORD GlobalSize(HGLOBAL handle) {
    Block* block = Find(handle);
    return block ? block->size : 0;
}

DWORD GlobalCompact(DWORD /*minFree*/) {
    // Nothing moves here; report what a new block could get.
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kLargestBlock;
    unsigned long long available = (unsigned long long)pages * (unsigned long long)pageSize;
    return available < kLargestBlock ? DWORD(available) : kLargestBlock;
}

} // extern "C"

namespace tolvex {

void ResetMemoryForTests() {
    heap().blocks.clear();
    heap().nextHandle = 1;
}

} // namespace tolvex
