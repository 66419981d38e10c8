#ifndef KA_GS_RECORDING_FILER_H
#define KA_GS_RECORDING_FILER_H

#include "KaGsFiler.h"

#include <set>
#include <vector>

class KaStreamBuf;

// The stand-in's state filer over a caller's stream. Each section is its number, its size and its values,
// each value a type byte and its bytes (little-endian). The drawing check is the drawing's address: a state
// is read back only in the session that wrote it.
class KA_EXPORT KaGsRecordingFiler : public KaGsFiler
{
public:
  KaGsRecordingFiler(KaStreamBuf* pStream, int mode, const KaRxObject* pDatabase, std::set<std::uint32_t> declined)
      : m_pStream(pStream), m_writing(mode == kWrite), m_pDatabase(pDatabase), m_declined(std::move(declined))
  {
  }

  bool isWriting() const override { return m_writing; }
  bool wantsSection(std::uint32_t section) const override { return m_writing && !m_declined.count(section); }
  void wrSectionBegin(std::uint32_t section) override;
  void wrSectionEnd() override;
  bool rdSectionBegin(std::uint32_t& section) override;
  std::uint32_t currentSection() const override { return m_section; }
  bool rdSectionEnd() override;
  void skipSection() override;

  void wrDbCheck() override;
  bool rdDbCheck() override;
  void wrHandle(std::uint64_t handle) override { put(kHandle, handle, 8); }
  bool rdHandle(std::uint64_t& handle) override { return get(kHandle, handle, 8); }
  void wrUInt32(std::uint32_t value) override { put(kUInt32, value, 4); }
  bool rdUInt32(std::uint32_t& value) override;
  void wrInt32(std::int32_t value) override { put(kInt32, std::uint32_t(value), 4); }
  bool rdInt32(std::int32_t& value) override;
  void wrBool(bool value) override { put(kBool, value ? 1 : 0, 1); }
  bool rdBool(bool& value) override;
  void wrDouble(double value) override;
  bool rdDouble(double& value) override;

private:
  enum Tag : std::uint8_t
  {
    kDbCheck = 1,
    kHandle,
    kUInt32,
    kInt32,
    kBool,
    kDouble
  };
  void put(Tag tag, std::uint64_t value, int bytes);
  bool get(Tag tag, std::uint64_t& value, int bytes);

  KaStreamBuf* m_pStream;
  bool m_writing;
  const KaRxObject* m_pDatabase;
  std::set<std::uint32_t> m_declined;
  std::uint32_t m_section = 0;
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_read = 0;
};

#endif
