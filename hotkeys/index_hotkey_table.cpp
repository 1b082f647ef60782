// The hook's index of the hotkey table: for each key, only the entries that can ever win,
// in match order, so that a keystroke costs the same however many hotkeys there are.
#include "hotkeys/hotkeys.h"
#include "settings/hotkey_table_shape.h"

namespace {

int BucketOf(uint16_t key) {
    return key % HOTKEY_BUCKETS;
}

const HotkeyEntry& EntryAt(uint16_t slot) {
    return g_state.HotkeyTable[slot / HOTKEY_BUTTONS][slot % HOTKEY_BUTTONS];
}

// The entries indexed so far of the bucket come earlier in match order.
bool IsShadowed(const HotkeyEntry& entry, int bucketBegin, int bucketEnd) {
    for (int i = bucketBegin; i < bucketEnd; ++i) {
        if (Shadows(EntryAt(g_state.hotkeyIndex[i]), entry)) {
            return true;
        }
    }
    return false;
}

void CountEnabledEntries(int counts[HOTKEY_BUCKETS]) {
    for (int panel = 1; panel <= MAX_PANELS; ++panel) {
        for (int button = 0; button < HOTKEY_BUTTONS; ++button) {
            const HotkeyEntry& entry = g_state.HotkeyTable[panel][button];
            if (entry.enabled != 0) {
                ++counts[BucketOf(entry.key)];
            }
        }
    }
}

} // namespace

// Every panel row is indexed; the hook stops at panelCount, which may change on its own.
void IndexHotkeyTable(void) {
    int counts[HOTKEY_BUCKETS] = {};
    CountEnabledEntries(counts);
    int bucketBegin[HOTKEY_BUCKETS];
    int fill[HOTKEY_BUCKETS];
    int begin = 0;
    for (int bucket = 0; bucket < HOTKEY_BUCKETS; ++bucket) {
        bucketBegin[bucket] = fill[bucket] = begin;
        begin += counts[bucket];
    }
    for (int panel = 1; panel <= MAX_PANELS; ++panel) {
        for (int button = 0; button < HOTKEY_BUTTONS; ++button) {
            const HotkeyEntry& entry = g_state.HotkeyTable[panel][button];
            const int bucket = BucketOf(entry.key);
            if (entry.enabled != 0 && !IsShadowed(entry, bucketBegin[bucket], fill[bucket])) {
                g_state.hotkeyIndex[fill[bucket]++] = uint16_t(panel * HOTKEY_BUTTONS + button);
            }
        }
    }
    // Close the gaps the shadowed entries left.
    int kept = 0;
    for (int bucket = 0; bucket < HOTKEY_BUCKETS; ++bucket) {
        g_state.hotkeyBucketStart[bucket] = uint16_t(kept);
        for (int i = bucketBegin[bucket]; i < fill[bucket]; ++i) {
            g_state.hotkeyIndex[kept++] = g_state.hotkeyIndex[i];
        }
    }
    g_state.hotkeyBucketStart[HOTKEY_BUCKETS] = uint16_t(kept);
    g_state.hotkeyIndexStale = 0;
}
