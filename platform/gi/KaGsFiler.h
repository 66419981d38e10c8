#ifndef KA_GS_FILER_H
#define KA_GS_FILER_H

#include "KaRxClassList.h"
#include "KaSmartPtr.h"

#include <cstdint>

// Where a device keeps its state between sessions: numbered sections of typed values, and a check that
// the state read back belongs to the drawing it was written for. Reads answer false when the value is
// not there (the end of the section, another type); nothing is read then.
class KA_EXPORT KaGsFiler : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGsFiler);

public:
  enum Mode
  {
    kRead = 0,
    kWrite = 1
  };

  virtual bool isWriting() const = 0;
  // Writing: whether the filer takes the section; sections it declines are not written.
  virtual bool wantsSection(std::uint32_t section) const = 0;
  virtual void wrSectionBegin(std::uint32_t section) = 0;
  virtual void wrSectionEnd() = 0;
  // Reading: the next section becomes current; false at the end of the state.
  virtual bool rdSectionBegin(std::uint32_t& section) = 0;
  // The section being read, 0 when none is.
  virtual std::uint32_t currentSection() const = 0;
  // True when all of the current section was read; the section is left either way.
  virtual bool rdSectionEnd() = 0;
  // The rest of the current section is passed over.
  virtual void skipSection() = 0;

  // The filer's own check of the drawing it was made for.
  virtual void wrDbCheck() = 0;
  virtual bool rdDbCheck() = 0;
  virtual void wrHandle(std::uint64_t handle) = 0;
  virtual bool rdHandle(std::uint64_t& handle) = 0;
  virtual void wrUInt32(std::uint32_t value) = 0;
  virtual bool rdUInt32(std::uint32_t& value) = 0;
  virtual void wrInt32(std::int32_t value) = 0;
  virtual bool rdInt32(std::int32_t& value) = 0;
  virtual void wrBool(bool value) = 0;
  virtual bool rdBool(bool& value) = 0;
  virtual void wrDouble(double value) = 0;
  virtual bool rdDouble(double& value) = 0;
};

using KaGsFilerPtr = KaSmartPtr<KaGsFiler>;

#endif
