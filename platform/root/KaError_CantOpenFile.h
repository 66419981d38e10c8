#ifndef KA_ERROR_CANT_OPEN_FILE_H
#define KA_ERROR_CANT_OPEN_FILE_H

#include "KaError.h"

// A file that could not be opened as asked; the detail is its path.
class KA_EXPORT KaError_CantOpenFile : public KaError
{
public:
  explicit KaError_CantOpenFile(const KaString& fileName) : KaError(eCantOpenFile, fileName) {}
  const KaString& fileName() const { return detail(); }
};

#endif
