// libFuzzer target of the DXF reader: any bytes read through the core must end in a drawing or a
// KaError, never a crash, a hang or an unbounded allocation. Built only with -DKA_FUZZ=ON and clang.
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaError.h"
#include "KaRxDynamicLinker.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"
#include "KaStreamBuf.h"
#include "KaMemoryStreamImpl.h"
#include "KaViVezaModule.h"

#include <cstddef>
#include <cstdint>

namespace
{
using MemoryStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>;

class Host : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  void warning(const char*, const KaString&) override {}
};

Host& host()
{
  static KaRxSystemServices s_system;
  static bool s_started = [] {
    kaInitializeViVeza(&s_system);
    return true;
  }();
  (void)s_started;
  static KaStaticRxObject<Host> s_host;
  return s_host;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Host& h = host();
  KaSmartPtr<KaStreamBuf> in = MemoryStream::createObject(65536u);
  if (size)
    in->putBytes(data, static_cast<KaUInt32>(size));
  in->seek(0, KaDb::kSeekFromStart);
  try
  {
    KaDbDatabasePtr pDb = h.createDatabase(false);
    pDb->readFile(in.get());
    // What was read must also write.
    KaSmartPtr<KaStreamBuf> out = MemoryStream::createObject(65536u);
    pDb->writeFile(out.get(), KaDb::kDxf, KaDb::kDHL_2018, false, 16);
  }
  catch (const KaError&)
  {
  }
  return 0;
}
