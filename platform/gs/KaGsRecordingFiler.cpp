/*
 * Carries a graphics state over a stream as numbered sections. When writing, values gather in
 * m_bytes until wrSectionEnd sends the section's number, size and bytes together, because the size
 * has to come before the values. When reading, rdSectionBegin loads one whole section into m_bytes
 * and get steps through it with m_read. Both directions share m_section, where 0 means that no
 * section is open and that put and get refuse to work.
 */
#include "KaGsRecordingFiler.h"

#include "KaError.h"
#include "KaStreamBuf.h"

#include <cstring>

namespace
{
// Shifts fix the byte order whatever the host's is: 0x01020304 goes out as 04 03 02 01.
void putUInt32(KaStreamBuf* pStream, std::uint32_t value)
{
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = std::uint8_t(value >> (8 * i));
  pStream->putBytes(bytes, 4);
}

std::uint32_t getUInt32(KaStreamBuf* pStream)
{
  std::uint8_t bytes[4];
  pStream->getBytes(bytes, 4);
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t(bytes[i]) << (8 * i);
  return value;
}
} // namespace

void KaGsRecordingFiler::wrSectionBegin(std::uint32_t section)
{
  m_section = section;
  m_bytes.clear();
}

void KaGsRecordingFiler::wrSectionEnd()
{
  if (!m_writing || !m_pStream || m_section == 0)
    return;
  putUInt32(m_pStream, m_section);
  putUInt32(m_pStream, std::uint32_t(m_bytes.size()));
  if (!m_bytes.empty())
    m_pStream->putBytes(m_bytes.data(), std::uint32_t(m_bytes.size()));
  m_section = 0;
  m_bytes.clear();
}

bool KaGsRecordingFiler::rdSectionBegin(std::uint32_t& section)
{
  m_section = 0;
  m_bytes.clear();
  m_read = 0;
  if (m_writing || !m_pStream)
    return false;
  try
  {
    // The section header takes 8 bytes, two 32-bit words, so fewer than that means there is no
    // further section.
    if (m_pStream->length() - m_pStream->tell() < 8)
      return false;
    const std::uint32_t number = getUInt32(m_pStream);
    const std::uint32_t size = getUInt32(m_pStream);
    // Tested before the resize, so that a size larger than the rest of the stream neither
    // allocates nor reads.
    if (number == 0 || m_pStream->length() - m_pStream->tell() < size)
      return false;
    m_bytes.resize(size);
    if (size)
      m_pStream->getBytes(m_bytes.data(), size);
    // Set last: after any failure above no section is open and the caller's number is unchanged.
    m_section = section = number;
    return true;
  }
  catch (const KaError&)
  {
    return false;
  }
}

bool KaGsRecordingFiler::rdSectionEnd()
{
  // True only when the values read used up the section exactly. The stream already stands past the
  // section, so values left unread do not disturb the next one.
  const bool whole = m_section != 0 && m_read == m_bytes.size();
  skipSection();
  return whole;
}

void KaGsRecordingFiler::skipSection()
{
  m_section = 0;
  m_bytes.clear();
  m_read = 0;
}

void KaGsRecordingFiler::wrDbCheck()
{
  put(kDbCheck, reinterpret_cast<std::uintptr_t>(m_pDatabase), 8);
}

bool KaGsRecordingFiler::rdDbCheck()
{
  std::uint64_t value = 0;
  return m_pDatabase && get(kDbCheck, value, 8) && value == reinterpret_cast<std::uintptr_t>(m_pDatabase);
}

bool KaGsRecordingFiler::rdUInt32(std::uint32_t& value)
{
  std::uint64_t v = 0;
  if (!get(kUInt32, v, 4))
    return false;
  value = std::uint32_t(v);
  return true;
}

bool KaGsRecordingFiler::rdInt32(std::int32_t& value)
{
  std::uint64_t v = 0;
  if (!get(kInt32, v, 4))
    return false;
  // Going through 32 unsigned bits brings the sign back: -1 is stored as 0xFFFFFFFF.
  value = std::int32_t(std::uint32_t(v));
  return true;
}

bool KaGsRecordingFiler::rdBool(bool& value)
{
  std::uint64_t v = 0;
  if (!get(kBool, v, 1))
    return false;
  value = v != 0;
  return true;
}

void KaGsRecordingFiler::wrDouble(double value)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  put(kDouble, bits, 8);
}

bool KaGsRecordingFiler::rdDouble(double& value)
{
  std::uint64_t bits = 0;
  if (!get(kDouble, bits, 8))
    return false;
  std::memcpy(&value, &bits, 8);
  return true;
}

void KaGsRecordingFiler::put(Tag tag, std::uint64_t value, int bytes)
{
  if (!m_writing || m_section == 0)
    return;
  m_bytes.push_back(tag);
  for (int i = 0; i < bytes; ++i)
    m_bytes.push_back(std::uint8_t(value >> (8 * i)));
}

bool KaGsRecordingFiler::get(Tag tag, std::uint64_t& value, int bytes)
{
  // A value needs its tag as well, so a double takes 9 bytes. On a mismatch m_read stays put, and
  // the same value can still be read as another type.
  if (m_writing || m_section == 0 || m_bytes.size() - m_read < std::size_t(bytes) + 1 || m_bytes[m_read] != tag)
    return false;
  value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= std::uint64_t(m_bytes[m_read + 1 + std::size_t(i)]) << (8 * i);
  m_read += std::size_t(bytes) + 1;
  return true;
}
