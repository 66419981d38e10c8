#ifndef KA_DB_DXF_MARKER_BYTES_H
#define KA_DB_DXF_MARKER_BYTES_H

#include "KaDbClassDescription.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// A class's marker names as bytes, worked out when the class is compiled, so that a marker read is compared
// where it lies with names of known length. ascii is false when a name is empty, longer than kLongest or not
// ASCII without a zero: the markers are then compared as the text reading takes them.
template <class Object>
struct KaDbDxfMarkerBytes
{
  static constexpr std::size_t kLongest = 64;
  static constexpr std::size_t kCount = std::apply(
      [](const auto&... step) {
        return (std::size_t(0) + ... + std::size_t(kIsKaDbMarkerStep<std::remove_cvref_t<decltype(step)>>));
      },
      KaDbClassDescription<Object>::kSteps);
  struct Name
  {
    char bytes[kLongest];
    std::size_t size;
  };
  struct Table
  {
    Name names[kCount ? kCount : 1];
    bool ascii;
  };
  static constexpr Table kTable = [] {
    Table table{};
    table.ascii = true;
    std::size_t at = 0;
    const auto take = [&](const auto& step) {
      if constexpr (kIsKaDbMarkerStep<std::remove_cvref_t<decltype(step)>>)
      {
        Name& name = table.names[at++];
        std::size_t n = 0;
        for (const wchar_t* p = step.name; p && *p && table.ascii; ++p, ++n)
          if (n == kLongest || *p < 1 || *p > 127)
            table.ascii = false;
          else
            name.bytes[n] = static_cast<char>(*p);
        name.size = n;
        if (n == 0)
          table.ascii = false;
      }
    };
    std::apply([&](const auto&... step) { (take(step), ...); }, KaDbClassDescription<Object>::kSteps);
    return table;
  }();

  // The index of the first name the bytes spell, or -1: each name's length is known, so its comparison is
  // made in place.
  static int find(std::string_view bytes)
  {
    int found = -1;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((is<I>(bytes) ? (found = static_cast<int>(I), true) : false) || ...);
    }(std::make_index_sequence<kCount>{});
    return found;
  }

private:
  template <std::size_t I>
  static bool is(std::string_view bytes)
  {
    constexpr std::size_t size = kTable.names[I].size;
    return bytes.size() == size && std::memcmp(bytes.data(), kTable.names[I].bytes, size) == 0;
  }
};

#endif
