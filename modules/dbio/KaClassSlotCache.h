#ifndef KA_CLASS_SLOT_CACHE_H
#define KA_CLASS_SLOT_CACHE_H

#include <array>
#include <cstddef>
#include <cstdint>

class KaRxClass;

// What a whole-drawing walk asks of an object's class, asked once a class: a drawing has a few dozen
// classes, and a walk up the class tree for each question and object is most of such a walk's cost. A slot
// a class, by its address (classes live apart): a miss only asks again. A null class is asked each time.
template <class Value, std::size_t kSlots = 64>
class KaClassSlotCache
{
public:
  template <class Ask>
  Value of(const KaRxClass* pClass, Ask&& ask)
  {
    if (!pClass)
      return ask();
    Slot& slot = m_slots[(reinterpret_cast<std::uintptr_t>(pClass) >> 4) % kSlots];
    if (slot.pClass != pClass)
      slot = {pClass, ask()};
    return slot.value;
  }

private:
  struct Slot
  {
    const KaRxClass* pClass = nullptr;
    Value value{};
  };
  std::array<Slot, kSlots> m_slots{};
};

#endif
