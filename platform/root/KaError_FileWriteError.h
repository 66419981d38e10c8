#ifndef KA_ERROR_FILE_WRITE_ERROR_H
#define KA_ERROR_FILE_WRITE_ERROR_H

#include "KaError.h"

// A write that did not reach the file in full; the detail is the file's name.
class KA_EXPORT KaError_FileWriteError : public KaError
{
public:
  explicit KaError_FileWriteError(const KaString& fileName) : KaError(eFileWriteError, fileName) {}
  const KaString& fileName() const { return detail(); }
};

#endif
