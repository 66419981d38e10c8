#ifndef KA_GS_RECORDING_FILER_CREATOR_H
#define KA_GS_RECORDING_FILER_CREATOR_H

#include "KaGsFilerCreatorPE.h"

#include <set>

// The stand-in's maker of state filers. Installed on the device class, it lets layout helpers keep their
// state; the sections it is told to decline are declined by every filer it makes.
class KA_EXPORT KaGsRecordingFilerCreator : public KaGsFilerCreatorPE
{
public:
  KaGsFilerPtr createFiler(KaStreamBuf* pStream, int mode, KaRxObject* pDatabase) override;
  void declineSection(std::uint32_t section) { m_declined.insert(section); }

  // Attaches a new creator to the device class, or takes the one attached away; answers the one attached.
  static KaGsRecordingFilerCreator* install();
  static void uninstall();

private:
  std::set<std::uint32_t> m_declined;
};

#endif
