#ifndef KA_DXF_ITEMS_H
#define KA_DXF_ITEMS_H

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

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

// The groups of an ASCII file, line ends of either kind; the read stops at a code that is no number.
inline std::vector<std::pair<int, std::string>> kaDxfGroups(const std::string& text)
{
  std::vector<std::pair<int, std::string>> groups;
  std::size_t at = 0;
  const auto line = [&] {
    const std::size_t end = text.find('\n', at);
    std::string s = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!s.empty() && s.back() == '\r')
      s.pop_back();
    return s;
  };
  while (at < text.size())
  {
    const std::string code = line();
    const std::string value = line();
    try
    {
      groups.emplace_back(std::stoi(code), value);
    }
    catch (const std::exception&)
    {
      break;
    }
  }
  return groups;
}

#endif
