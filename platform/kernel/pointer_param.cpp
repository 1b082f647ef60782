// Native pointers do not fit a 32-bit long parameter, so a pointer handed through one
// travels as a serial number that names a slot of a small ring.
#include "platform/win16.h"

#include <array>
#include <unordered_map>

namespace {

// Serials 5 and 4101 both land in slot 5, so a pointer stops resolving once about 4096 newer ones
// have been registered.
constexpr uint32_t kSlots = 4096;

struct Slot {
    const void* pointer = nullptr;
    uint32_t serial = 0;
};

struct PointerRing {
    std::array<Slot, kSlots> slots{};
    std::unordered_map<const void*, uint32_t> serials;
    uint32_t lastSerial = 0;

    bool Holds(uint32_t serial, const void* pointer) const {
        const Slot& slot = slots[serial % kSlots];
        return serial != 0 && slot.serial == serial && slot.pointer == pointer;
    }

    uint32_t Register(const void* pointer) {
        // A pointer still in the ring keeps its serial, but asking again does not renew its age.
        if (auto found = serials.find(pointer); found != serials.end()) {
            if (Holds(found->second, pointer))
                return found->second;
        }
        // Wraps to 1, so a serial stays positive in a signed 32-bit value and 0 remains free for
        // null.
        lastSerial = lastSerial >= 0x7FFFFFFF ? 1 : lastSerial + 1;
        Slot& slot = slots[lastSerial % kSlots];
        // Dropping the evicted pointer's entry keeps the map no larger than the ring.
        if (slot.pointer)
            serials.erase(slot.pointer);
        slot = {pointer, lastSerial};
        serials[pointer] = lastSerial;
        return lastSerial;
    }
};

PointerRing& Ring() {
    static PointerRing ring;
    return ring;
}

} // namespace

LPARAM PointerParam(const void* pointer) {
    if (!pointer)
        return 0;
    return static_cast<LPARAM>(Ring().Register(pointer));
}

void* ParamPointer(LPARAM param) {
    if (param <= 0)
        return nullptr;
    const Slot& slot = Ring().slots[static_cast<uint32_t>(param) % kSlots];
    // After 4101 has taken slot 5, param 5 yields null instead of the newer pointer.
    if (slot.serial != static_cast<uint32_t>(param))
        return nullptr;
    return const_cast<void*>(slot.pointer);
}
