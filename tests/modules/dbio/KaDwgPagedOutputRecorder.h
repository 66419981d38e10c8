#ifndef KA_DWG_PAGED_OUTPUT_RECORDER_H
#define KA_DWG_PAGED_OUTPUT_RECORDER_H

#include "KaDwgPagedContainer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Stands where a paged writer puts its file: keeps the file, the largest piece put and each address gone back
// to; and hands the writer a section's data a piece at a time as it asks, noting each size asked.
class KaDwgPagedOutputRecorder
{
public:
  std::string file;
  std::size_t largest = 0;
  std::vector<KaUInt64> putAt;
  std::vector<std::size_t> asked;

  KaDwgPagedContainer::Output output()
  {
    return {[this](const char* p, std::size_t n) {
              file.append(p, n);
              largest = std::max(largest, n);
            },
            [this](KaUInt64 to, const char* p, std::size_t n) {
              putAt.push_back(to);
              file.replace(static_cast<std::size_t>(to), n, p, n);
            }};
  }

  // The section's data taken out of it, given back as asked.
  template <class Section> void feed(Section& section)
  {
    m_data = std::move(section.data);
    section.data.clear();
    section.nextSize = m_data.size();
    section.next = [this](KaUInt8* p, std::size_t n) {
      asked.push_back(n);
      std::copy(m_data.begin() + static_cast<std::ptrdiff_t>(m_at), m_data.begin() + static_cast<std::ptrdiff_t>(m_at + n), p);
      m_at += n;
    };
  }

private:
  std::vector<KaUInt8> m_data;
  std::size_t m_at = 0;
};

#endif
