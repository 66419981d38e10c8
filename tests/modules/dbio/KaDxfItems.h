#ifndef KA_DXF_ITEMS_H
#define KA_DXF_ITEMS_H

#include <cstdio>
#include <string>

// A file from groups given as "code|value" items separated by ';'.
inline std::string kaDxfItems(const std::string& items)
{
  std::string out;
  std::size_t at = 0;
  while (at < items.size())
  {
    std::size_t end = items.find(';', at);
    if (end == std::string::npos)
      end = items.size();
    const std::string item = items.substr(at, end - at);
    const std::size_t bar = item.find('|');
    char code[8];
    std::snprintf(code, sizeof code, "%3d", std::stoi(item.substr(0, bar)));
    out += std::string(code) + "\n" + item.substr(bar + 1) + "\n";
    at = end + 1;
  }
  return out;
}

inline bool kaContains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

#endif
