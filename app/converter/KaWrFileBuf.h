#ifndef KA_WR_FILE_BUF_H
#define KA_WR_FILE_BUF_H

#include "KaBaseFileBuf.h"

// The stream of an output file: refuses a read-only access mode.
class KaWrFileBuf : public KaBaseFileBuf
{
public:
  void open(const KaString& path, KaUInt32 shareMode, KaUInt32 accessMode, KaUInt32 creationDisposition) override;
};

#endif
