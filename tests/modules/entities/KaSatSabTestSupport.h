#ifndef KA_SAT_SAB_TEST_SUPPORT_H
#define KA_SAT_SAB_TEST_SUPPORT_H

#include "KaDbModelerGeometryImpl.h"
#include "KaSatSabConverter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The text lines enciphered as DXF gives them.
inline std::vector<std::pair<KaInt16, KaString>> kaSatDxfLines(const std::string& sat)
{
  std::string enciphered;
  std::istringstream in(sat);
  for (std::string line; std::getline(in, line);)
    enciphered += KaSatSabConverter::encipher(line) + '\n';
  return KaDbModelerGeometryImpl::textOfBytes(enciphered);
}

// Each group of a DXF file in turn: its code and its value, without a carriage return.
inline void kaForEachDxfGroup(const std::filesystem::path& path,
                              const std::function<void(int code, const std::string& value)>& onGroup)
{
  std::ifstream in(path, std::ios::binary);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value))
  {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    onGroup(std::atoi(code.c_str()), value);
  }
}

// Two hex digits a byte, as DXF gives binary data.
inline std::vector<KaUInt8> kaBytesOfHex(const std::string& hex)
{
  std::vector<KaUInt8> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<KaUInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

#endif
