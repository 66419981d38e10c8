#ifndef KA_DB_RARE_PART_H
#define KA_DB_RARE_PART_H

#include <bit>
#include <cstdint>
#include <memory>

// Values that few records set, kept apart from the record while one of them is off its default: made by the
// first such value, dropped once all are back at theirs (Part::isDefault), so that most records pay a null
// pointer for them.
template <class Part>
class KaDbRarePart
{
public:
  // Null while every value is the default.
  const Part* get() const { return m_pPart.get(); }
  explicit operator bool() const { return m_pPart != nullptr; }

  // One change, write(Part&): left out while there is no part and the change leaves every value at its
  // default (offDefault false); the part is dropped when the change brings it back to the defaults.
  template <class Write>
  void change(bool offDefault, Write write)
  {
    if (m_pPart || offDefault)
    {
      write(made());
      if (m_pPart->isDefault())
        drop();
    }
  }
  // The part made if need be, for a value that cannot be the default (no drop follows).
  Part& made()
  {
    if (!m_pPart)
      make();
    return *m_pPart;
  }
  // Another record's values.
  void copyFrom(const KaDbRarePart& other)
  {
    if (other.m_pPart)
      m_pPart = std::make_unique<Part>(*other.m_pPart);
    else
      m_pPart.reset();
  }

private:
  // Out of line, as the rare paths they are: the setters that inline change stay short.
  [[gnu::noinline]] void make() { m_pPart = std::make_unique<Part>(); }
  [[gnu::noinline]] void drop() { m_pPart.reset(); }

  std::unique_ptr<Part> m_pPart;
};

// Defaults are compared by bits: a -0.0 or a NaN given is not the default, and is kept as given.
inline bool kaSameBits(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

#endif
