#ifndef KA_DWG_R21_STREAM_H
#define KA_DWG_R21_STREAM_H

#include "KaDwgStream.h"

// The bit stream of the later file versions: text is a count of 16-bit units, one unit per
// character. A character above the 16-bit range keeps only its low 16 bits; surrogate pairs are
// neither formed nor joined. Answers isA with the bit stream's class.
class KaDwgR21Stream : public KaDwgStream
{
public:
  // A caller's array that grows by 4096 bytes grows by 5 percent instead.
  void openW(KaBinaryData* pData) override;

  KaString rdString() override;
  void wrString(const KaString& value) override;
};

#endif
