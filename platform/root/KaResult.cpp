#include "KaResult.h"

// Build-time checks of the message table; nothing here runs.
namespace
{
constexpr unsigned kNumbers[] = {
#define KA_MESSAGE(number, name, text) number,
#define KA_MESSAGE_TEXT(number, text) number,
#include "KaMessageTable.inc"
};

constexpr unsigned kRows = sizeof(kNumbers) / sizeof(kNumbers[0]);

// Strictly increasing from 0 with no gap: each row's number is its position, so the catalogue can
// be indexed by number. The position of the first row out of place shows in the compiler's message.
constexpr unsigned firstRowOutOfPlace()
{
  for (unsigned i = 0; i < kRows; ++i)
    if (kNumbers[i] != i)
      return i;
  return kRows;
}
static_assert(firstRowOutOfPlace() == kRows, "KaMessageTable.inc: a row's number is not its position");

#define KA_MESSAGE(number, name, text) \
  static_assert(static_cast<int>(name) == (number), "KaMessageTable.inc: " #name " differs from its row's number");
#define KA_MESSAGE_TEXT(number, text)
#include "KaMessageTable.inc"
} // namespace
